// The import dispatcher's own cost: a DXF drawing of 1,000 entities imported through
// ImportForeignFile beside its converter alone, and a large enhanced metafile imported and
// converted into objects beside the path library's reader alone. Least of five runs each,
// and the ratios (the dispatcher should add at most a fifth).
//
//   foreign_import_bench [folder for the drawings]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <doc/CSignDoc.h>
#include <mfc/CWinApp.h>
#include <model/CSignObj.h>
#include <pathkit/EMFReader.h>
#include <win32/wingdi.h>

#include "foreign/CEMFObj.h"
#include "foreign/ConverterBinding.h"
#include "foreign/ForeignImport.h"
#include "foreign/MetafileToObjects.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The reader alone: every record read and turned into figures that go nowhere.
class PlainReader : public EMFReader {
public:
    using EMFReader::EMFReader;
    int PreProcess(HDC, HANDLETABLE*, const ENHMETARECORD*, int) override { return 1; }
};

class BenchApp : public CWinApp {
public:
    BenchApp() : CWinApp("Foreign Import Bench") {}
};

// Seconds of the fastest of five runs.
double Least(const std::function<void()>& run) {
    double best = 1e300;
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

// 1,000 entities: lines, arcs and circles in a grid, in millimetres.
void WriteDxf(const fs::path& file) {
    std::ofstream out(file);
    out << "0\nSECTION\n2\nHEADER\n9\n$LUNITS\n70\n2\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < 1000; ++i) {
        const double x = (i % 40) * 10.0, y = (i / 40) * 10.0;
        switch (i % 3) {
        case 0:
            out << "0\nLINE\n8\n0\n10\n" << x << "\n20\n" << y << "\n30\n0\n11\n" << x + 8
                << "\n21\n" << y + 6 << "\n31\n0\n";
            break;
        case 1:
            out << "0\nARC\n8\n0\n10\n" << x + 4 << "\n20\n" << y + 4 << "\n30\n0\n40\n3\n50\n0\n51\n"
                << "270\n";
            break;
        default:
            out << "0\nCIRCLE\n8\n0\n10\n" << x + 4 << "\n20\n" << y + 4 << "\n30\n0\n40\n3\n";
        }
    }
    out << "0\nENDSEC\n0\nEOF\n";
}

// An enhanced metafile of about 5 MB: 18,000 polygons of 64 points (the recorder keeps them
// as 16-bit points, 284 bytes a record).
void WriteEmf(const fs::path& file) {
    HDC dc = ::CreateEnhMetaFileA(nullptr, file.c_str(), nullptr, nullptr);
    POINT points[64];
    for (int i = 0; i < 18000; ++i) {
        const int x = (i % 100) * 20, y = (i / 100) * 20;
        for (int k = 0; k < 64; ++k)
            points[k] = POINT{x + (k * 7) % 19, y + (k * 11) % 17};
        ::Polygon(dc, points, 64);
    }
    ::DeleteEnhMetaFile(::CloseEnhMetaFile(dc));
}

} // namespace

int main(int argc, char** argv) {
    BenchApp app;
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "foreign-bench";
    fs::create_directories(folder);
    const fs::path dxf = folder / "grid.dxf", emf = folder / "polygons.emf",
                   temp = folder / "converted.bez";
    WriteDxf(dxf);
    WriteEmf(emf);
    std::printf("EMF: %.1f MB\n", double(fs::file_size(emf)) / 1e6);

    const double converter = Least([&] { RunBezConverter(dxf.c_str(), temp.c_str()); });
    const double dispatcher = Least([&] {
        CSignDoc doc;
        doc.m_bAutoDelete = FALSE;
        ImportForeignFile(doc, dxf.c_str(), ForeignImportSettings{});
    });
    std::printf("DXF, 1,000 entities: converter %.4f s, ImportFile %.4f s, ratio %.2f\n",
                converter, dispatcher, dispatcher / converter);

    HENHMETAFILE metafile = ::GetEnhMetaFileA(emf.c_str());
    const double reader = Least([&] {
        PlainReader plain(metafile, 0.2f);
        plain.Process();
    });
    const double imported = Least([&] {
        CEMFObj obj(emf.c_str());
        std::unique_ptr<CSignObj> made(
            MetafileToObjects(obj.GetContainer()->metafile, &obj.m_bbClip, 0.2f, 0));
    });
    ::DeleteEnhMetaFile(metafile);
    std::printf("EMF: reader %.4f s, import and conversion %.4f s, ratio %.2f\n", reader,
                imported, imported / reader);
    return 0;
}
