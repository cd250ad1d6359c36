#pragma once
// Test hook of the profile functions: a log of what reads keys and what changes files.
// Process-wide, shared by every module loaded in the process.

#include <string>
#include <vector>

#include "win32/export.h"

// One access: a read of one key (GetPrivateProfileString or GetPrivateProfileInt with a
// section and a key), or one change that reached a file (one WritePrivateProfileString, one
// committed ProfileTransaction) with every key it names. Keys are "section/key"; a removed
// section is "section/".
struct SdProfileAccess {
    bool write = false;
    std::vector<std::string> keys;
};

// Starts a fresh log; every access from now on is recorded until the log is stopped.
WIN32_API void SdStartProfileLog();
// Stops recording and hands over what was recorded.
WIN32_API std::vector<SdProfileAccess> SdStopProfileLog();

// How many times a profile file has been read (and parsed) in the process: once per
// GetPrivateProfile* call, once per ProfileSnapshot.
WIN32_API long long SdProfileFileReads();
