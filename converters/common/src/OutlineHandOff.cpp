/*
 * Runs a source through an outline stage: a SourceReader fills points from the source,
 * OutlineRecords packs them into a temporary file, and the Convert entry of FOT2BEZ.dll turns that
 * file into the target. The temporary file and the module live only for one ConvertThroughOutline
 * call, and locals are destroyed in reverse order, so the module is freed before the file is
 * deleted.
 */
#include "converters/OutlineHandOff.h"

#include <cmath>

#include "converters/ConverterEntries.h"
#include "pathkit/FileStreams.h"
#include "win32/kernel.h"
#include "win32/module.h"

namespace preconv {

namespace {

constexpr DWORD TempPathLength = 144;

// The temporary file, deleted with this object.
class TempOutlineFile {
public:
    TempOutlineFile() {
        char folder[TempPathLength];
        DWORD length = GetTempPathA(TempPathLength, folder);
        // GetTempPathA returns the size it needs, not a length, when the folder does not fit, so
        // only a length below the buffer means the whole folder was copied; GetTempFileNameA with
        // 0 creates the file, which the destructor then deletes.
        made_ = length > 0 && length < TempPathLength && GetTempFileNameA(folder, "FOT", 0, name_);
    }
    ~TempOutlineFile() {
        if (made_) DeleteFileA(name_);
    }
    TempOutlineFile(const TempOutlineFile&) = delete;
    TempOutlineFile& operator=(const TempOutlineFile&) = delete;

    bool Made() const { return made_; }
    const char* Name() const { return name_; }

private:
    char name_[MAX_PATH] = {};
    bool made_ = false;
};

class OutlineConverterModule {
public:
    OutlineConverterModule() : module_(LoadLibraryA("FOT2BEZ.dll")) {
        if (module_)
            convert_ = reinterpret_cast<ConvertEntry*>(
                reinterpret_cast<void (*)()>(GetProcAddress(module_, "Convert")));
    }
    ~OutlineConverterModule() {
        if (module_) FreeLibrary(module_);
    }
    OutlineConverterModule(const OutlineConverterModule&) = delete;
    OutlineConverterModule& operator=(const OutlineConverterModule&) = delete;

    ConvertEntry* Entry() const { return convert_; }

private:
    HMODULE module_;
    ConvertEntry* convert_ = nullptr;
};

} // namespace

void ScaleDown(Points& points, std::uint32_t limit) {
    std::uint32_t largest = 0;
    for (const Point& p : points)
        if (!p.IsBreak()) largest = std::max({largest, p.x, p.y});
    int shift = 0;
    // The smallest shift bringing the largest coordinate to at most limit: largest 100000 and
    // limit 32767 give 50000 after one shift and 25000 after two, so shift 2.
    while ((largest >> shift) > limit)
        ++shift;
    if (shift == 0) return;
    for (Point& p : points)
        if (!p.IsBreak()) {
            p.x >>= shift;
            p.y >>= shift;
        }
}

std::string OutlineRecords(const Points& points) {
    std::string out;
    out.reserve(points.size() * 5 + 1);
    // Five bytes per point, flags first, then x and y high byte first, each keeping only its low
    // 16 bits; one 0x80 byte ends the records.
    for (const Point& p : points) {
        out.push_back(char(p.flags));
        out.push_back(char((p.x >> 8) & 0xFF));
        out.push_back(char(p.x & 0xFF));
        out.push_back(char((p.y >> 8) & 0xFF));
        out.push_back(char(p.y & 0xFF));
    }
    out.push_back(char(0x80));
    return out;
}

int ConvertThroughOutline(const char* source, const char* target, AbortHandler* progress,
                          const SourceReader& read) {
    TempOutlineFile temp;
    if (!temp.Made()) return -1;
    {
        Points points;
        {
            FileInStream in(source);
            if (!in.IsOpen() || !read(in, in.Size(), points)) return -1;
        }
        std::string bytes = OutlineRecords(points);
        FileOutStream out(temp.Name());
        // The temporary file is closed, and its Close checked, before the plug-in opens it.
        if (!out.IsOpen() || out.Write(bytes.data(), int(bytes.size())) != int(bytes.size()) ||
            out.Close() != 0)
            return -1;
    }
    OutlineConverterModule fot;
    if (!fot.Entry()) return -1;
    return fot.Entry()(temp.Name(), target, progress);
}

} // namespace preconv
