#pragma once
// One object through which a profile (INI) file is read and written. Callers keep
// it on the stack around a group of reads or writes; the destructor flushes. The file is read
// once for the reads of a group (until a write through this object), however many keys it
// looks up.

#include <memory>
#include <vector>

#include <mfc/CString.h>
#include <mfc/CStringArray.h>

class ProfileSnapshot;

class CIniFile {
public:
    CIniFile(const char* path, unsigned char clearReadOnly = 0);
    ~CIniFile();
    CIniFile(const CIniFile&) = delete;
    CIniFile& operator=(const CIniFile&) = delete;

    int Flush();
    unsigned GetString(const char* section, const char* key, const char* def, char* buffer,
                       unsigned size);
    unsigned GetInt(const char* section, const char* key, unsigned def);
    int WriteString(const char* section, const char* key, const char* value);
    int WriteInt(const char* section, const char* key, int value);
    CString GetCString(const char* section, const char* key, const char* def);
    double GetFloat(const char* section, const char* key, double def);
    void WriteFloat(const char* section, const char* key, double value);
    void GetSectionNames(CStringArray& names);
    // The numbers n (1 to 65535) of the section's keys "<prefix><n>", ascending, each once:
    // a numbered list has entries at these and nowhere else, whatever its count says.
    std::vector<unsigned> IndexedKeys(const char* section, const char* prefix);

private:
    const ProfileSnapshot& Read();

    char* path;
    std::unique_ptr<ProfileSnapshot> snapshot;
};
