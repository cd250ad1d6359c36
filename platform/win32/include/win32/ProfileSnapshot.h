#pragma once
// One read of a profile file, answering any number of lookups as GetPrivateProfileString and
// GetPrivateProfileInt would (they are made of it): for a batch of reads that must not read
// and parse the whole file once per key. It sees the file as it was when made; a caller that
// writes to the file makes a new one to see the write.

#include <memory>

#include "win32/base.h"
#include "win32/export.h"

class IniDocument;

class WIN32_API ProfileSnapshot {
public:
    explicit ProfileSnapshot(LPCSTR fileName);
    ~ProfileSnapshot();
    ProfileSnapshot(const ProfileSnapshot&) = delete;
    ProfileSnapshot& operator=(const ProfileSnapshot&) = delete;

    // Whether the file could be read (a missing file reads as empty).
    bool Found() const { return found_; }
    // As GetPrivateProfileStringA, last error included.
    DWORD GetString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR returned,
                    DWORD size) const;
    // As GetPrivateProfileIntA.
    UINT GetInt(LPCSTR section, LPCSTR key, INT defaultValue) const;
    // As GetPrivateProfileSectionNamesA.
    DWORD GetSectionNames(LPSTR returned, DWORD size) const;

private:
    std::unique_ptr<IniDocument> document_;
    bool found_ = false;
};
