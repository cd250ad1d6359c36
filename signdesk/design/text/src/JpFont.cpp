/*
 * Reads glyph outlines for an ISF font family split over several member files. Load reads the
 * kerning and baseline tables and checks which member files can be read. Member reads a member's
 * bytes on first use, and GetCharPath maps a code to a glyph index and takes the first member
 * whose index holds a usable entry. EnumIsfFonts lists the families in a folder for FontRegistry.
 */
#include "text/JpFont.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "text/FontRegistry.h"
#include "text/IsfFormat.h"
#include "text/TarvelFont.h"
#include "win32/findfile.h"
#include "win32/nls.h"

IMPLEMENT_SERIAL(JpFont, GeneralFont, 1)

namespace {

bool endsWithNoCase(const char* s, const char* tail) {
    std::size_t n = std::strlen(s), m = std::strlen(tail);
    if (n < m) return false;
    for (std::size_t i = 0; i < m; ++i)
        if (std::tolower(static_cast<unsigned char>(s[n - m + i])) !=
            std::tolower(static_cast<unsigned char>(tail[i])))
            return false;
    return true;
}

void appendUnitSquare(Path& path) {
    path.Append(PC_MOVETO, 0, 0);
    path.Append(PC_LINETO, 1, 0);
    path.Append(PC_LINETO, 1, 1);
    path.Append(PC_LINETO, 0, 1);
    path.Close();
    path.ClosePath();
}

} // namespace

JpFont::~JpFont() = default;

int JpFont::Load() {
    // Files are checked only on the first call; later calls return at once.
    if (open) return 1;
    ReadKerningFile();
    ReadBaselineShiftFile();
    open = true;
    std::string path = SdFilePathToNative(familyPath);
    for (int i = 0; i < MemberCount; ++i) {
        readable[i] = false;
        if (path.size() < 5) continue;
        // Each member path replaces the fifth character from the end, the one before the
        // four-character extension, with '1' + i. Paths under five characters leave the member
        // unreadable.
        path[path.size() - 5] = char('1' + i);
        readable[i] = ::access(path.c_str(), R_OK) == 0;
    }
    return 1;
}

const std::vector<std::uint8_t>* JpFont::Member(int i) {
    if (!readable[i]) return nullptr;
    // Read at most once: a failed attempt is not retried, and failing to get the size also marks
    // the member unreadable.
    if (!tried[i]) {
        tried[i] = true;
        std::string path = SdFilePathToNative(familyPath);
        path[path.size() - 5] = char('1' + i);
        // No entry reaches past the last 24-bit offset and a glyph's record limit: bytes
        // beyond that are never read.
        constexpr std::size_t Reachable = IsfMaxOffset + 4 * IsfMaxRecords + 4;
        std::vector<std::uint8_t>& image = images[i];
        std::FILE* f = std::fopen(path.c_str(), "rb");
        long size = -1;
        if (f != nullptr && std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
        if (size >= 0 && std::fseek(f, 0, SEEK_SET) == 0) {
            image.resize(std::min(std::size_t(size), Reachable));
            // A short read shrinks the image to the bytes actually read.
            image.resize(std::fread(image.data(), 1, image.size(), f));
        }
        if (f != nullptr) std::fclose(f);
        if (size < 0) {
            readable[i] = false;
            return nullptr;
        }
    }
    return &images[i];
}

int JpFont::GetCharPath(std::uint16_t code, Path& path) {
    std::uint16_t jis = CodeToJis(code);
    int index = jis != 0 ? JisToGlyphIndex(jis) : -1;
    bool valid = (jis >> 8) >= 33 && (jis >> 8) <= 126 && (jis & 0xFF) >= 33 && (jis & 0xFF) <= 126;
    if (open && valid && index >= 0) {
        for (int i = 0; i < MemberCount; ++i) {
            const std::vector<std::uint8_t>* image = Member(i);
            if (image == nullptr) continue;
            const std::uint32_t offset = IsfIndexEntry(image->data(), image->size(), index);
            // An entry points behind the index; one inside it is damage, not a glyph. The
            // records start inside the file.
            if (offset == IsfNoGlyph || offset < IsfIndexSize || offset >= image->size()) continue;
            // Only families whose path ends in isf are decoded; others report a found glyph with
            // the path left as it was.
            if (familyPath.GetLength() >= 3 && endsWithNoCase(familyPath, "isf"))
                DecodeIsfGlyph(image->data() + offset, image->size() - offset,
                               code > 0xFF ? 1.0 : 0.5, path);
            return 1;
        }
    }
    // No member had the glyph, so a unit square stands in and 0 is returned.
    appendUnitSquare(path);
    return 0;
}

float JpFont::GetCharWidth(std::uint16_t code) {
    // Double-byte codes advance one em. Single-byte codes report 0, which KernPair treats as no
    // advance.
    return code > 0xFF ? 1.0f : 0.0f;
}

void EnumIsfFonts(FontRegistry& fonts, const char* directory) {
    std::string dir = directory != nullptr ? directory : "";
    std::vector<std::string> files;
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA((dir + "\\*.isf").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        // Only the first member file of each family, ending in 1.isf, is listed, and directories
        // are skipped.
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
            endsWithNoCase(data.cFileName, "1.isf"))
            files.push_back(data.cFileName);
    } while (FindNextFileA(h, &data));
    FindClose(h);
    // Sorting fixes the order, so among families with the same stored name the first file name
    // wins.
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        std::string path = dir + "\\" + file;
        CString name = ReadFontFileName(path.c_str(), long(IsfNameOffset), 55);
        if (name.IsEmpty() || FindFontName(fonts.IsfFontNames, name) >= 0) continue;
        // Path and name are appended together so they share an index, which CreateFontByName
        // relies on.
        fonts.IsfFontPaths.Add(path.c_str());
        fonts.IsfFontNames.Add(name);
    }
}
