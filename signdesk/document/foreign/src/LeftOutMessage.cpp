#include "foreign/LeftOutMessage.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <utility>
#include <vector>

#include <mfc/FrameworkStrings.h>

#include "foreign/ForeignResourceIds.h"

namespace {

struct Kind {
    const char* names; // the names of this kind, each followed by a blank
    const char* one;
    const char* many;
};

// DXF entities, then HP-GL instructions.
const Kind kKinds[] = {
    {"INSERT ", "block", "blocks"},
    {"HATCH ", "hatch", "hatches"},
    {"ELLIPSE ", "ellipse", "ellipses"},
    {"SPLINE ", "spline", "splines"},
    {"TEXT MTEXT ATTDEF ATTRIB ", "text", "texts"},
    {"DIMENSION ", "dimension", "dimensions"},
    {"POINT ", "point", "points"},
    {"SOLID 3DFACE TRACE ", "filled area", "filled areas"},
    {"LEADER MLEADER ", "leader", "leaders"},
    {"IMAGE ", "image", "images"},
    {"CI ", "circle (CI)", "circles (CI)"},
    {"AA AR AT RT ", "arc (AA, AR, AT, RT)", "arcs (AA, AR, AT, RT)"},
    {"EA ER RA RR ", "rectangle (EA, ER, RA, RR)", "rectangles (EA, ER, RA, RR)"},
    {"EW WG ", "wedge (EW, WG)", "wedges (EW, WG)"},
    {"PM FP EP PE ", "polygon (PM, FP, EP, PE)", "polygons (PM, FP, EP, PE)"},
    {"BZ BR ", "Bezier curve (BZ, BR)", "Bezier curves (BZ, BR)"},
    {"LB ", "label (LB)", "labels (LB)"},
    {"SC IP IR ", "scaling instruction (SC, IP, IR)", "scaling instructions (SC, IP, IR)"},
};

const Kind* KindOf(const std::string& name) {
    const std::string key = name + " ";
    for (const Kind& k : kKinds) {
        const std::string names = k.names;
        for (std::size_t at = 0; (at = names.find(key, at)) != std::string::npos; ++at)
            if (at == 0 || names[at - 1] == ' ') return &k;
    }
    return nullptr;
}

} // namespace

CString LeftOutList(const std::string& leftOut, long* items) {
    // (kind, (name, count)); names of no kind each on their own.
    std::vector<std::pair<const Kind*, std::pair<std::string, long>>> parts;
    long total = 0;
    std::istringstream lines(leftOut);
    std::string name;
    long count = 0;
    while (lines >> name >> count) {
        if (count <= 0) continue;
        total += count;
        const Kind* kind = KindOf(name);
        bool merged = false;
        for (auto& part : parts)
            if ((kind && part.first == kind) ||
                (!kind && !part.first && part.second.first == name)) {
                part.second.second += count;
                merged = true;
            }
        if (!merged) parts.push_back({kind, {name, count}});
    }
    if (items) *items = total;
    // In the table's order, names of no kind after them.
    auto rank = [](const Kind* k) { return k ? k - kKinds : std::ptrdiff_t(std::size(kKinds)); };
    std::stable_sort(parts.begin(), parts.end(),
                     [&](const auto& a, const auto& b) { return rank(a.first) < rank(b.first); });
    CString list;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto& [kind, what] = parts[i];
        const long n = what.second;
        std::string words;
        if (kind)
            words = n == 1 ? kind->one : kind->many;
        else if (what.first.size() == 2)
            words = what.first + (n == 1 ? " instruction" : " instructions");
        else
            words = what.first + (n == 1 ? " entity" : " entities");
        CString part;
        part.Format("%ld %s", n, words.c_str());
        if (i > 0) list += i + 1 == parts.size() ? " and " : ", ";
        list += part;
    }
    return list;
}

CString LeftOutMessage(const std::string& leftOut) {
    long items = 0;
    const CString list = LeftOutList(leftOut, &items);
    if (list.IsEmpty()) return list;
    CString text;
    AfxFormatString1(text, items == 1 ? IDS_IMPORT_LEFT_OUT_ONE : IDS_IMPORT_LEFT_OUT, list);
    if (text.IsEmpty()) text = list + (items == 1 ? " was not imported." : " were not imported.");
    return text;
}
