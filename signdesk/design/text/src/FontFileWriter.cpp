/*
 * Writes glyph outlines, in strictly rising code order, over an existing font: either one native
 * file whose name ends in wft, or a family of three member files whose names differ in one digit.
 * Opening reads the old font; each glyph written first copies the old glyphs between the last one
 * written and itself, and closing copies the rest, so untouched glyphs survive. Each file is
 * written to a temporary file beside it, synced, and renamed over it after the old content is
 * saved as a backup. FontFileCreate makes fresh fonts the same way.
 */
#include "text/FontFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "pathkit/Path.h"
#include "text/IsfFormat.h"
#include "text/TarvelFont.h"
#include "win32/nls.h"

namespace {

bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool readWhole(const std::string& path, std::vector<std::uint8_t>& data) {
    data.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    std::uint8_t buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        data.insert(data.end(), buffer, buffer + n);
    bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

// A new file beside `path`, named after it; null when the folder takes no new file.
std::FILE* makeTemp(const std::string& path, std::string& tempPath, mode_t mode) {
    std::vector<char> name(path.begin(), path.end());
    const char suffix[] = ".XXXXXX";
    // sizeof suffix counts its terminating NUL, so the name ends in the NUL that mkstemp needs.
    name.insert(name.end(), suffix, suffix + sizeof suffix);
    int fd = ::mkstemp(name.data());
    if (fd < 0) return nullptr;
    tempPath = name.data();
    ::fchmod(fd, mode);
    std::FILE* f = ::fdopen(fd, "wb");
    if (f == nullptr) {
        ::close(fd);
        ::unlink(tempPath.c_str());
        tempPath.clear();
    }
    return f;
}

// Writes, flushes to disk and closes; the file is closed in every case.
bool finishFile(std::FILE* f, const std::vector<std::uint8_t>& data) {
    bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // Each call comes before `&& ok`, so flush, sync and close still run after an earlier step
    // failed.
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(::fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

mode_t fileMode(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
    return 0644;
}

// Writes the bytes as the file through a temporary file renamed over it.
bool replaceFile(const std::string& path, const std::vector<std::uint8_t>& data) {
    std::string temp;
    std::FILE* f = makeTemp(path, temp, fileMode(path));
    if (f == nullptr) return false;
    // The temporary file lies in the target's folder, so rename replaces the target in one step;
    // on failure the target is left as it was.
    if (!finishFile(f, data) || std::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

// The path with its last four characters replaced.
bool replaceExtension(const std::string& path, const char* extension, std::string& out) {
    if (path.size() < 4) return false;
    // "FONT.WFT" with ".BAK" gives "FONT.BAK".
    out = path.substr(0, path.size() - 4) + extension;
    return true;
}

std::vector<std::uint8_t> newFamilyFile(const std::uint8_t* header, std::size_t headerSize) {
    // The index area starts as all 0xFF with the given header copied over its start; headerSize
    // must not exceed IsfIndexSize.
    std::vector<std::uint8_t> data(IsfIndexSize, 0xFF);
    std::memcpy(data.data(), header, headerSize);
    return data;
}

} // namespace

bool IsNativeFontPath(const char* path) {
    if (path == nullptr) return false;
    std::size_t n = std::strlen(path);
    // Setting bit 0x20 makes the match case-insensitive, so "A.WFT" and "a.wft" both count.
    return n >= 3 && (path[n - 3] | 0x20) == 'w' && (path[n - 2] | 0x20) == 'f' &&
           (path[n - 1] | 0x20) == 't';
}

FontFileWriter::FontFileWriter() {
    // No font matrix is known before a font is created or opened.
    const float identity[6] = {1, 0, 0, 1, 0, 0};
    std::memcpy(oldHeader.fontMatrix, identity, sizeof identity);
    std::memcpy(newHeader.fontMatrix, identity, sizeof identity);
}

FontFileWriter::~FontFileWriter() {
    // An unclosed writer discards its temporary file, leaving the file being rewritten as it was.
    Abandon(file);
}

std::string FontFileWriter::MemberPath(int member) const {
    std::string p = fontPath;
    // The character just before a four-character extension takes the member digit, as the 1 in
    // "NAME1.EXT".
    if (p.size() >= 5) p[p.size() - 5] = IsfMemberDigit(member);
    return p;
}

int FontFileWriter::FontFileCreate(const char* path, const char* fontName) {
    if (path == nullptr || open) return 0;
    std::string target = SdFilePathToNative(path);
    if (IsNativeFontPath(path)) {
        newHeader = WftHeader::New(fontName);
        std::vector<std::uint8_t> data(WftHeaderSize);
        newHeader.Write(data.data());
        return replaceFile(target, data) ? 1 : 0;
    }
    if (target.size() < 5) return 0;
    std::vector<std::uint8_t> data = newFamilyFile(IsfHeaderTemplate(), IsfTemplateSize);
    if (fontName != nullptr) {
        std::size_t n = std::strlen(fontName);
        // The name is cut to IsfNameSize - 1 bytes so a NUL always follows it.
        if (n > IsfNameSize - 1) n = IsfNameSize - 1;
        std::memcpy(data.data() + IsfNameOffset, fontName, n);
        data[IsfNameOffset + n] = 0;
    } else {
        data[IsfNameOffset] = 0;
    }
    // All three members are made before any replaces an old file.
    std::string temps[3];
    std::string members[3];
    bool ok = true;
    for (int m = 0; m < 3 && ok; ++m) {
        members[m] = target;
        members[m][target.size() - 5] = IsfMemberDigit(m);
        std::FILE* f = makeTemp(members[m], temps[m], fileMode(members[m]));
        ok = f != nullptr && finishFile(f, data);
    }
    for (int m = 0; m < 3 && ok; ++m)
        ok = std::rename(temps[m].c_str(), members[m].c_str()) == 0;
    for (const std::string& t : temps)
        if (!t.empty()) ::unlink(t.c_str()); // a renamed one is gone already
    return ok ? 1 : 0;
}

bool FontFileWriter::Begin(Rewrite& r, const std::string& path, const char* backupExtension) {
    // Any earlier rewrite is discarded; the file, and an existing backup, must be writable regular
    // files, and the old content is read whole before the temporary file is made.
    Abandon(r);
    r.path = path;
    if (!isRegularFile(path) || ::access(path.c_str(), W_OK) != 0) return false;
    if (!replaceExtension(path, backupExtension, r.backupPath)) return false;
    // An old backup is replaced only when it is a file the user may change.
    if (::access(r.backupPath.c_str(), F_OK) == 0 &&
        (!isRegularFile(r.backupPath) || ::access(r.backupPath.c_str(), W_OK) != 0))
        return false;
    if (!readWhole(path, r.old)) return false;
    r.temp = makeTemp(path, r.tempPath, fileMode(path));
    return r.temp != nullptr;
}

bool FontFileWriter::Commit(Rewrite& r) {
    if (r.temp == nullptr) return false;
    std::FILE* f = r.temp;
    // The handle leaves r before finishing, so a later Abandon cannot close it a second time.
    r.temp = nullptr;
    bool ok = finishFile(f, r.out);
    // The old content becomes the backup before the new file takes the font's name, so one
    // of the two names holds it at every moment.
    if (ok && !r.backupPath.empty()) ok = replaceFile(r.backupPath, r.old);
    if (ok) ok = std::rename(r.tempPath.c_str(), r.path.c_str()) == 0;
    // On failure the temporary file is removed; a backup already written stays.
    if (!ok) ::unlink(r.tempPath.c_str());
    r.tempPath.clear();
    r.old.clear();
    r.out.clear();
    return ok;
}

void FontFileWriter::Abandon(Rewrite& r) {
    if (r.temp != nullptr) {
        std::fclose(r.temp);
        r.temp = nullptr;
    }
    if (!r.tempPath.empty()) ::unlink(r.tempPath.c_str());
    r.tempPath.clear();
    r.old.clear();
    r.out.clear();
}

int FontFileWriter::FontFileOpen(const char* path) {
    if (path == nullptr || open) return 0;
    fontPath = SdFilePathToNative(path);
    native = IsNativeFontPath(path);
    lastCode = -1;
    clampedPoints = 0;
    failed = false;
    // No member is opened here: the member of the first glyph is opened when that glyph is
    // written.
    if (!native) {
        if (fontPath.size() < 5) return 0;
        openMember = -1;
        nextSlot = IsfFirstIndex;
        open = true;
        return 1;
    }
    if (!Begin(file, fontPath, ".BAK")) {
        Abandon(file);
        return 0;
    }
    if (!oldHeader.Read(file.old.data(), file.old.size())) {
        Abandon(file);
        return 0;
    }
    newHeader = oldHeader;
    // Glyph programs are appended after this reserved space, so their offsets start past the
    // header.
    file.out.assign(WftHeaderSize, 0); // the header is written at the close
    nextSlot = 0;
    open = true;
    return 1;
}

int FontFileWriter::FontFileWriteGlyph(std::uint16_t code, const Path& outline) {
    // lastCode starts at -1, so code 0 is accepted first; writing 0x41 after 0x41 returns 0.
    if (!open || int(code) <= lastCode) return 0;
    return native ? WriteNativeGlyph(code, outline) : WriteFamilyGlyph(code, outline);
}

void FontFileWriter::CopyNativeSlot(int slot) {
    const WftGlyphEntry& from = oldHeader.glyphs[slot];
    WftGlyphEntry& to = newHeader.glyphs[slot];
    // The entry is emptied first, so a slot without a usable old program ends up empty.
    to = WftGlyphEntry{0, 0};
    // A program outside the old file is dropped, never copied in part.
    if (from.length == 0 || from.offset < WftHeaderSize || from.offset > file.old.size() ||
        from.length > file.old.size() - from.offset)
        return;
    to = WftGlyphEntry{from.length, std::uint32_t(file.out.size())};
    file.out.insert(file.out.end(), file.old.begin() + from.offset,
                    file.old.begin() + from.offset + from.length);
}

int FontFileWriter::WriteNativeGlyph(std::uint16_t code, const Path& outline) {
    int slot = code;
    if (oldHeader.magic == WftMagicOem) slot = TarvelFont::MapToOemCode(code);
    // Slots are filled in ascending order: a slot at or before the last one is refused.
    if (slot >= WftSlotCount || slot < nextSlot) return 0;
    // Skipped slots keep their old programs: with nextSlot 0x41 and slot 0x44, slots 0x41 to 0x43
    // are copied first.
    while (nextSlot < slot)
        CopyNativeSlot(nextSlot++);
    std::vector<std::uint8_t> program;
    WftGlyphEntry& entry = newHeader.glyphs[slot];
    entry = WftGlyphEntry{0, 0};
    // When encoding fails the slot stays empty, yet the glyph counts as written and the order
    // moves past it.
    if (EncodeWftGlyph(outline, newHeader.unitsPerEm, program)) {
        entry = WftGlyphEntry{std::uint16_t(program.size()), std::uint32_t(file.out.size())};
        file.out.insert(file.out.end(), program.begin(), program.end());
    }
    nextSlot = slot + 1;
    lastCode = code;
    return 1;
}

bool FontFileWriter::OpenMember(int member) {
    std::string path = MemberPath(member);
    if (isRegularFile(path)) {
        if (!Begin(file, path, ".bak") || file.old.size() < IsfHeaderSize) {
            Abandon(file);
            return false;
        }
    } else {
        // A missing member is made from member 1's header; there is nothing to back up.
        std::vector<std::uint8_t> first;
        if (member == 0 || !readWhole(MemberPath(0), first) || first.size() < IsfHeaderSize)
            return false;
        Abandon(file);
        file.path = path;
        file.backupPath.clear();
        file.old = newFamilyFile(first.data(), IsfHeaderSize);
        file.temp = makeTemp(path, file.tempPath, fileMode(MemberPath(0)));
        if (file.temp == nullptr) {
            Abandon(file);
            return false;
        }
    }
    // The output starts as the old header over an all-0xFF index, stamped with IsfRewriteText;
    // entries fill in as glyphs are copied or written.
    file.out = newFamilyFile(file.old.data(), IsfHeaderSize);
    std::memcpy(file.out.data() + IsfRewriteOffset, IsfRewriteText, sizeof IsfRewriteText);
    openMember = member;
    nextSlot = IsfFirstIndex;
    return true;
}

bool FontFileWriter::FinishMember() {
    if (openMember < 0) return true;
    int end = IsfMemberEnd(openMember);
    // Entries from the last one written to the member's end are copied from the old file before
    // the commit.
    while (nextSlot < end)
        CopyFamilyIndex(nextSlot++);
    openMember = -1;
    return Commit(file);
}

void FontFileWriter::SetFamilyEntry(int index, std::uint32_t offset) {
    // Each entry is three bytes, low byte first, at 3 × index from the start of the output: offset
    // 0x012345 is stored as 45 23 01.
    std::uint8_t* p = file.out.data() + 3 * std::size_t(index);
    p[0] = std::uint8_t(offset);
    p[1] = std::uint8_t(offset >> 8);
    p[2] = std::uint8_t(offset >> 16);
}

void FontFileWriter::CopyFamilyIndex(int index) {
    const std::vector<std::uint8_t>& old = file.old;
    std::uint32_t from = IsfIndexEntry(old.data(), old.size(), index);
    SetFamilyEntry(index, IsfNoGlyph);
    if (from == IsfNoGlyph || from < IsfIndexSize || from >= old.size()) return;
    // The glyph is copied only whole, with its end marker; a damaged one is dropped.
    std::size_t end = from;
    std::size_t records = 0;
    // Records are four bytes; a glyph is copied, marker included, only when its end marker lies
    // within the old file and within IsfMaxRecords records.
    while (end + 4 <= old.size() && records <= IsfMaxRecords && !IsfIsEndMarker(&old[end])) {
        end += 4;
        ++records;
    }
    if (end + 4 > old.size() || records > IsfMaxRecords) return;
    end += 4;
    std::size_t to = file.out.size();
    if (to + (end - from) > IsfMaxOffset) return;
    SetFamilyEntry(index, std::uint32_t(to));
    file.out.insert(file.out.end(), old.begin() + from, old.begin() + end);
}

int FontFileWriter::WriteFamilyGlyph(std::uint16_t code, const Path& outline) {
    std::uint16_t jis;
    // Single-byte codes map through IsfSingleByteJis, where results 0 and 0x80 refuse the code;
    // two-byte codes go through ShiftJisToJis.
    if (code < 0x100) {
        jis = IsfSingleByteJis(std::uint8_t(code));
        if (jis == 0 || jis == 0x80) return 0;
    } else {
        jis = ShiftJisToJis(code);
    }
    int index = jis != 0 ? JisToGlyphIndex(jis) : -1;
    int member = IsfMemberOf(index);
    // A code without a glyph index is accepted and skipped, and still advances lastCode.
    if (member < 0) {
        lastCode = code;
        return 1;
    }
    // A finished member is not opened again: its backup already holds the old font.
    if (openMember >= 0 && member < openMember) return 0;
    if (member != openMember) {
        // A failed commit of the previous member is kept in `failed` for close to report, while
        // writing goes on in the next member.
        if (!FinishMember()) failed = true;
        if (!OpenMember(member)) {
            failed = true;
            return 0;
        }
    }
    while (nextSlot < index)
        CopyFamilyIndex(nextSlot++);
    std::vector<std::uint8_t> records;
    int clamped = EncodeIsfGlyph(outline, records);
    std::size_t offset = file.out.size();
    // A glyph that would pass IsfMaxOffset is refused without advancing lastCode.
    if (offset + records.size() > IsfMaxOffset) return 0;
    clampedPoints += clamped;
    SetFamilyEntry(index, std::uint32_t(offset));
    file.out.insert(file.out.end(), records.begin(), records.end());
    // Single-byte codes reach the full-width rows out of order; a glyph written there
    // replaces the entry and leaves the order of the rest alone.
    if (index >= nextSlot) nextSlot = index + 1;
    lastCode = code;
    return 1;
}

int FontFileWriter::FontFileClose() {
    if (!open) return 0;
    open = false;
    bool ok;
    if (native) {
        // Slots after the last glyph written are copied, then the header fills the space reserved
        // at the front.
        while (nextSlot < WftSlotCount)
            CopyNativeSlot(nextSlot++);
        newHeader.Write(file.out.data());
        ok = Commit(file);
    } else {
        // Close fails when an earlier member commit or open failed, even if the last member
        // commits.
        ok = FinishMember() && !failed;
    }
    Abandon(file);
    return ok ? 1 : 0;
}
