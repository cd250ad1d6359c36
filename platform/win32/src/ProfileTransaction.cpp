/*
 * Collects profile edits in a list and applies them all in one read-modify-write cycle when Commit
 * runs. WriteString, CopySection and RequireSection only check their arguments and append an edit.
 * One bad argument marks the whole transaction invalid, and Commit then fails with
 * ERROR_INVALID_PARAMETER without touching the file. Commit passes the edits, in order, to
 * updateProfile's callback on the freshly read document. A failing Copy or Require check ends the
 * cycle with nothing written, and only a successful commit logs its keys as a write.
 */
#include "win32/ProfileTransaction.h"

#include <cstring>

#include "IniDocument.h"
#include "KernelFiles.h"
#include "ProfileStore.h"
#include "win32/kernel.h"

ProfileTransaction::ProfileTransaction(const char* fileName) : path_(nativePath(fileName)) {
    // An empty native path makes every later Commit fail with ERROR_INVALID_PARAMETER.
    invalid_ = path_.empty();
}

ProfileTransaction::~ProfileTransaction() = default;

void ProfileTransaction::WriteString(const char* section, const char* key, const char* value) {
    if (!section || !IniDocument::isSafeName(section) || (key && !IniDocument::isSafeName(key)) ||
        (value && std::strpbrk(value, "\r\n"))) {
        invalid_ = true;
        return;
    }
    // A null key queues removal of the whole section, a null value removal of the key, and
    // anything else a write; for example WriteString("A", "k", nullptr) queues RemoveKey.
    if (!key)
        edits_.push_back({Edit::RemoveSection, section, {}, {}});
    else if (!value)
        edits_.push_back({Edit::RemoveKey, section, key, {}});
    else
        edits_.push_back({Edit::Write, section, key, value});
}

void ProfileTransaction::CopySection(const char* from, const char* to) {
    if (!from || !to || !*to || !IniDocument::isSafeName(to)) {
        invalid_ = true;
        return;
    }
    // A Copy edit keeps the destination section's name in its key field.
    edits_.push_back({Edit::Copy, from, to, {}});
}

void ProfileTransaction::RequireSection(const char* section) {
    if (!section) {
        invalid_ = true;
        return;
    }
    edits_.push_back({Edit::Require, section, {}, {}});
}

BOOL ProfileTransaction::Commit(DWORD lockTimeout) {
    if (invalid_) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // With no edits the file is neither locked nor read.
    if (edits_.empty()) return TRUE;
    DWORD error = updateProfile(path_, lockTimeout, [&](IniDocument& document, bool found) {
        for (const Edit& edit : edits_) {
            switch (edit.kind) {
            case Edit::Write:
                document.setValue(edit.section, edit.key, edit.value);
                break;
            case Edit::RemoveKey:
                document.removeKey(edit.section, edit.key);
                break;
            case Edit::RemoveSection:
                document.removeSection(edit.section);
                break;
            case Edit::Copy:
                // Checks see the document as the earlier edits of this transaction left it, so a
                // section written before a Copy already counts as present.
                if (!document.hasSection(edit.section)) return ERROR_NOT_FOUND;
                if (!document.copySection(edit.section, edit.key)) return ERROR_ALREADY_EXISTS;
                break;
            case Edit::Require:
                // found is false when the file did not exist before this cycle, so Require fails
                // on a missing file even if earlier edits added the section.
                if (!found) return ERROR_FILE_NOT_FOUND;
                if (!document.hasSection(edit.section)) return ERROR_NOT_FOUND;
                break;
            }
        }
        return DWORD(0);
    });
    if (error != 0) {
        SetLastError(error);
        return FALSE;
    }
    std::vector<std::string> keys;
    for (const Edit& edit : edits_)
        keys.push_back(edit.section + "/" + edit.key);
    logProfileAccess(true, std::move(keys));
    return TRUE;
}
