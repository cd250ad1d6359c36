#pragma once
// The names of autosave copies, made and read back by one pair of functions: every name
// CopyName makes, ParseCopyName reads as a copy of the number it was made for, and a name is
// read only when it is one that CopyName makes (or an earlier version made).
//
// "AutoSave.wtp", "AutoSave-2.wtp", ... for an untitled design (read in any case); else the
// design's file name with ".autosave" and the number before its last dot: "plan.autosave.wtp",
// "plan.autosave-2.wtp", ".autosave.wtp" for ".wtp". A design without a dot gets "." after
// them ("plan.autosave."), one ending in a dot ".." ("plan." gets "plan.autosave.."; earlier
// versions wrote "." there too, so that name stands for "plan" or "plan."). A character the
// index cannot key is '_' in the name. Where the name would be longer than MaxCopyName, the
// part before the marker is cut, never inside a UTF-8 sequence, so that the copy, its lock and
// the temporary file a save writes it through fit in a directory entry; the extension is never
// cut. The lock and the temporary file of a copy are never read as copies: a name that would be
// one ("x.autosave.autosave.lock" of "x.autosave.lock", the lock of "x.autosave"'s copy) has '_'
// for the last dot before its marker ("x_autosave.autosave.lock").

#include <algorithm>
#include <climits>
#include <cstddef>
#include <optional>
#include <string>

#include "doc/AutoSaveLock.h"

namespace AutoSaveNames {

// The document's save writes a file through a temporary one beside it, "<name>.XXXXXX".
constexpr std::size_t SaveTemporarySuffix = 7;
// A name's bytes at most: the names of its lock and of the save's temporary file are within
// NAME_MAX too.
constexpr std::size_t MaxCopyName =
    NAME_MAX - std::max(sizeof AutoSaveLock::Suffix - 1, SaveTemporarySuffix);
// Copies of one design are numbered up to this.
constexpr int MaxNumber = 999;

// The design's n-th copy (n from 1) for its file name (empty: untitled); empty when no name of
// at most MaxCopyName bytes keeps the design's extension.
std::string CopyName(const std::string& designName, int n);
// The name uncut, for telling which name did not fit.
std::string WholeCopyName(const std::string& designName, int n);

struct ParsedName {
    // The design's file name as the copy's name holds it (cut, '_' for what the index cannot
    // key); empty for an untitled design.
    std::string designName;
    int number = 1;
};
// What a copy's name stands for; none for any other name (a lock, a copy moved aside).
std::optional<ParsedName> ParseCopyName(const std::string& name);
// Whether the name is one of a copy of a design of this file name (empty: untitled).
bool IsCopyNameOf(const std::string& name, const std::string& designName);

} // namespace AutoSaveNames
