#include "foreign/LeftOutMessage.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

#include <converters/LeftOutText.h>
#include <mfc/FrameworkStrings.h>

#include "foreign/ForeignResourceIds.h"

namespace {

struct Kind {
    const char* names; // the names of this kind, each followed by a blank
    const char* one;
    const char* many;
};

const Kind kDxfKinds[] = {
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
};

const Kind kHpglKinds[] = {
    {"CI ", "circle (CI)", "circles (CI)"},
    {"AA AR AT RT ", "arc (AA, AR, AT, RT)", "arcs (AA, AR, AT, RT)"},
    {"EA ER RA RR ", "rectangle (EA, ER, RA, RR)", "rectangles (EA, ER, RA, RR)"},
    {"EW WG ", "wedge (EW, WG)", "wedges (EW, WG)"},
    {"PM FP EP PE ", "polygon (PM, FP, EP, PE)", "polygons (PM, FP, EP, PE)"},
    {"BZ BR ", "Bezier curve (BZ, BR)", "Bezier curves (BZ, BR)"},
    {"LB ", "label (LB)", "labels (LB)"},
    {"SC IP IR ", "scaling instruction (SC, IP, IR)", "scaling instructions (SC, IP, IR)"},
};

// What the names of a text are: its kinds, and the words for a name of none of them.
struct Vocabulary {
    const Kind* kinds = nullptr;
    std::size_t count = 0;
    const char* one = "item";
    const char* many = "items";
};

Vocabulary VocabularyOf(const std::string& line) {
    if (line == LeftOutDxf) return {kDxfKinds, std::size(kDxfKinds), "entity", "entities"};
    if (line == LeftOutHpgl)
        return {kHpglKinds, std::size(kHpglKinds), "instruction", "instructions"};
    return {};
}

// The kind's index in the vocabulary, or its count for a name of no kind.
std::size_t KindOf(const Vocabulary& words, const std::string& name) {
    const std::string key = name + " ";
    for (std::size_t k = 0; k < words.count; ++k) {
        const std::string names = words.kinds[k].names;
        for (std::size_t at = 0; (at = names.find(key, at)) != std::string::npos; ++at)
            if (at == 0 || names[at - 1] == ' ') return k;
    }
    return words.count;
}

// Names of no kind told one by one; more are told as others.
constexpr std::size_t MaxNamed = 8;

// A "NAME count" line: the count a whole positive number after the last blank.
bool ReadLine(const std::string& line, std::string& name, long& count) {
    const std::size_t blank = line.rfind(' ');
    if (blank == std::string::npos || blank + 1 == line.size()) return false;
    count = 0;
    for (std::size_t i = blank + 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c < '0' || c > '9' || count > (LONG_MAX - (c - '0')) / 10) return false;
        count = count * 10 + (c - '0');
    }
    name = line.substr(0, blank);
    return count > 0;
}

} // namespace

CString LeftOutList(const std::string& leftOut, long* items) {
    std::vector<std::string> lines;
    std::istringstream text(leftOut);
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    const Vocabulary words = lines.empty() ? Vocabulary{} : VocabularyOf(lines.front());
    const bool known = words.kinds != nullptr;
    // (kind, name, count), a kind's names added up; a name of no kind on its own, other names
    // (unreadable ones too) together.
    struct Part {
        std::size_t kind;
        std::string name;
        long count;
    };
    std::vector<Part> parts;
    std::map<std::pair<std::size_t, std::string>, std::size_t> at; // where a part is
    std::size_t named = 0; // names of no kind, told one by one up to MaxNamed
    long total = 0;
    for (std::size_t i = known ? 1 : 0; i < lines.size(); ++i) {
        std::string name;
        long count = 0;
        if (!ReadLine(lines[i], name, count)) continue;
        if (!IsLeftOutName(name)) name = LeftOutOther;
        std::size_t kind = name == LeftOutOther ? words.count + 1 : KindOf(words, name);
        if (kind == words.count && at.count({kind, name}) == 0 && named == MaxNamed)
            kind = words.count + 1;
        total = count > LONG_MAX - total ? LONG_MAX : total + count;
        const std::string key = kind == words.count ? name : std::string();
        const auto [where, added] = at.try_emplace({kind, key}, parts.size());
        if (added) {
            parts.push_back({kind, name, count});
            named += kind == words.count;
        } else {
            long& sum = parts[where->second].count;
            sum = count > LONG_MAX - sum ? LONG_MAX : sum + count;
        }
    }
    if (items) *items = total;
    // Kinds in the table's order, then names of no kind, then the others.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const Part& a, const Part& b) { return a.kind < b.kind; });
    CString list;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const Part& part = parts[i];
        const bool one = part.count == 1;
        std::string said;
        if (part.kind < words.count)
            said = one ? words.kinds[part.kind].one : words.kinds[part.kind].many;
        else if (part.kind == words.count)
            said = part.name + " " + (one ? words.one : words.many);
        else
            said = std::string("other ") + (one ? words.one : words.many);
        CString piece;
        piece.Format("%ld %s", part.count, said.c_str());
        if (i > 0) list += i + 1 == parts.size() ? " and " : ", ";
        list += piece;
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
