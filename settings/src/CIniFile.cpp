/*
 * Reads of the profile go through a ProfileSnapshot that Read() builds on first use and keeps
 * until a write or Flush() drops it, so a group of lookups reads the file once. Each write first
 * drops the snapshot and then passes the value to WritePrivateProfileStringA with the stored path,
 * so the next read sees what was written. Integer values are parsed by ParseUnsigned, and
 * GetSectionNames scans the raw file itself rather than the snapshot.
 */
#include "settings/CIniFile.h"

#include "settings/NumericText.h"

#include <win32/ProfileSnapshot.h>
#include <win32/kernel.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Each '\' becomes '/' so a path written with Windows separators opens here, and a null path
// becomes empty.
std::string NativePath(const char* path) {
    std::string p = path ? path : "";
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

// Parses digits of the given base after optional blanks (and "0x" for base 16);
// returns the end of the digits, or null when there are none. Values wrap to
// 32 bits like the platform's unsigned conversion on a 32-bit long.
const char* ParseUnsigned(const char* s, int base, uint32_t& value) {
    while (std::isspace(static_cast<unsigned char>(*s)))
        ++s;
    bool negative = false;
    // A '-' gives the 32-bit two's complement of the digits, so "-1" reads as 0xFFFFFFFF.
    if (*s == '-' || *s == '+') negative = *s++ == '-';
    if (base == 16 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') &&
        std::isxdigit(static_cast<unsigned char>(s[2])))
        s += 2;
    uint64_t v = 0;
    bool overflow = false;
    const char* start = s;
    for (;; ++s) {
        int c = static_cast<unsigned char>(*s);
        int digit = std::isdigit(c)                  ? c - '0'
                    : base == 16 && std::isxdigit(c) ? std::tolower(c) - 'a' + 10
                                                     : -1;
        if (digit < 0) break;
        v = v * base + digit;
        if (v > 0xFFFFFFFFu) overflow = true, v = 0xFFFFFFFFu;
    }
    if (s == start) return nullptr;
    value = overflow ? 0xFFFFFFFFu : static_cast<uint32_t>(negative ? 0u - v : v);
    return s;
}

} // namespace

// The object keeps its own copy of the path in native form. The owner write bit is added only to
// an existing file that has no write bit at all.
CIniFile::CIniFile(const char* p, unsigned char clearReadOnly) {
    std::string native = NativePath(p);
    path = new char[native.size() + 1];
    std::memcpy(path, native.c_str(), native.size() + 1);
    struct stat st;
    if (clearReadOnly && ::stat(path, &st) == 0 && !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        ::chmod(path, st.st_mode | S_IWUSR);
    Flush();
}

CIniFile::~CIniFile() {
    Flush();
    delete[] path;
}

const ProfileSnapshot& CIniFile::Read() {
    if (!snapshot) snapshot = std::make_unique<ProfileSnapshot>(path);
    return *snapshot;
}

std::vector<unsigned> CIniFile::IndexedKeys(const char* section, const char* prefix) {
    std::vector<char> keys(4096);
    for (;;) {
        const unsigned n = GetString(section, nullptr, "", keys.data(), unsigned(keys.size()));
        // With a null key, GetString fills the buffer with the section's key names, each ending in
        // a NUL. A count within 2 of the size may mean the list was cut off, so the buffer grows
        // 4096, 16384 and so on, stopping at 16M. For example, 4094 of 4096 grows.
        if (n + 2 < keys.size() || keys.size() >= (1u << 24)) break;
        keys.resize(keys.size() * 4);
    }
    const std::size_t length = std::strlen(prefix);
    std::vector<unsigned> indices;
    for (const char* key = keys.data(); *key != '\0'; key += std::strlen(key) + 1) {
        if (strncasecmp(key, prefix, length) != 0) continue;
        const char* digits = key + length;
        if (!std::isdigit(static_cast<unsigned char>(*digits))) continue;
        char* end = nullptr;
        const unsigned long index = std::strtoul(digits, &end, 10);
        if (*end == '\0' && index >= 1 && index <= 0xFFFF) indices.push_back(unsigned(index));
    }
    // The prefix match ignores case, so "item2" and "ITEM2" both give 2; sorting and then unique
    // leave one of each.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    return indices;
}

// Also starts a new group of reads: the next read sees the file as it is then.
int CIniFile::Flush() {
    snapshot.reset();
    return WritePrivateProfileStringA(nullptr, nullptr, nullptr, path);
}

unsigned CIniFile::GetString(const char* section, const char* key, const char* def, char* buffer,
                             unsigned size) {
    return Read().GetString(section, key, def, buffer, size);
}

unsigned CIniFile::GetInt(const char* section, const char* key, unsigned def) {
    char text[80];
    Read().GetString(section, key, "", text, sizeof text);
    if (!text[0]) return def;
    uint32_t value = 0;
    // Hex counts only when an 'h' follows the digits ("1Fh" gives 31). Otherwise the text is read
    // as decimal: "1F" gives 1, and "abc" gives 0, not def.
    const char* end = ParseUnsigned(text, 16, value);
    if (end && (*end == 'h' || *end == 'H')) return value;
    value = 0;
    ParseUnsigned(text, 10, value);
    return value;
}

int CIniFile::WriteString(const char* section, const char* key, const char* value) {
    snapshot.reset();
    return WritePrivateProfileStringA(section, key, value, path);
}

int CIniFile::WriteInt(const char* section, const char* key, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    snapshot.reset();
    return WritePrivateProfileStringA(section, key, text, path);
}

CString CIniFile::GetCString(const char* section, const char* key, const char* def) {
    char text[512];
    Read().GetString(section, key, def, text, sizeof text);
    return CString(text);
}

double CIniFile::GetFloat(const char* section, const char* key, double def) {
    char text[20];
    Read().GetString(section, key, "", text, sizeof text);
    return text[0] ? ParseProfileDouble(text) : def;
}

void CIniFile::WriteFloat(const char* section, const char* key, double value) {
    snapshot.reset();
    WritePrivateProfileStringA(section, key, FormatProfileDouble(value).c_str(), path);
}

// Any line that starts with '[' and is at least 3 characters long adds the text up to the first
// ']', or to the end of the line ("[ab" gives "ab"). Lines are first cut to 1023 characters.
void CIniFile::GetSectionNames(CStringArray& names) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return;
    std::string line;
    auto take = [&] {
        if (line.size() > 1023) line.resize(1023);
        if (line.size() >= 3 && line[0] == '[') {
            std::string::size_type close = line.find(']', 1);
            names.Add(
                CString(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)
                            .c_str()));
        }
        line.clear();
    };
    // Lines end at LF, CR LF or a lone CR; a leading UTF-8 byte-order mark is no part of the
    // first line.
    char mark[3];
    // With fewer than 3 bytes, or no mark, reading restarts at the first byte.
    if (std::fread(mark, 1, 3, file) != 3 || std::memcmp(mark, "\xEF\xBB\xBF", 3) != 0)
        std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;) {
        if (c == '\n' || c == '\r')
            take();
        else
            line.push_back(static_cast<char>(c));
    }
    take();
    std::fclose(file);
}
