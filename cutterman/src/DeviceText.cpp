/*
 * Parses a device list into DeviceLine records and edits it by whole sections, so that Text()
 * gives back every byte it did not touch. The constructor sets a leading byte-order mark apart in
 * byteOrderMark_, splits the rest with SplitTextLines and classifies each line through parseLine.
 * The queries (ListedNames, HasSection, SectionLines) and the edits (RemoveSections,
 * AppendSection) then work only on lines_. Text() joins the mark with each raw line and its own
 * line end, so a file read and written back without edits comes out unchanged.
 */
#include "DeviceText.h"

#include <algorithm>
#include <unordered_set>

namespace {

// The blanks that trim removes; NUL is not among them, because meaning() cuts the line there
// first.
constexpr std::string_view kBlanks = " \t\r\v\f";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// An all-blank view gives an empty result; otherwise the slice from the first to the last
// non-blank is returned, so "  a b " gives "a b" (first 2, last 4, length 3).
std::string_view trim(std::string_view s) {
    std::size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    std::size_t last = s.find_last_not_of(kBlanks);
    return s.substr(first, last - first + 1);
}

// Folds ASCII only, so names match without case only for A-Z; every other byte must match exactly.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The meaningful text of a line: up to a NUL, blanks trimmed.
std::string_view meaning(std::string_view raw) {
    return trim(raw.substr(0, raw.find('\0')));
}

// The name runs from after the '[' to the first ']', or to the end when there is none: "[ Cutter A
// ] x" gives "Cutter A", and "[Cutter" gives "Cutter". Lines that are not headers keep an empty
// name.
DeviceLine parseLine(std::string raw, std::string eol) {
    DeviceLine line{std::move(raw), std::move(eol), false, {}};
    std::string_view text = meaning(line.raw);
    if (!text.empty() && text.front() == '[') {
        line.header = true;
        std::string_view inner = text.substr(1);
        line.name = std::string(trim(inner.substr(0, inner.find(']'))));
    }
    return line;
}

} // namespace

// Each line is paired with its own end, and CR LF counts as one end only when both bytes are
// present: "a\r\nb\rc" gives ("a","\r\n"), ("b","\r") and ("c",""). A final line end adds no empty
// trailing line, and empty input gives no lines.
std::vector<std::pair<std::string, std::string>> SplitTextLines(std::string_view bytes) {
    std::vector<std::pair<std::string, std::string>> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(std::string(bytes.substr(start)), std::string());
            break;
        }
        std::size_t eolSize =
            bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1;
        lines.emplace_back(std::string(bytes.substr(start, end - start)),
                           std::string(bytes.substr(end, eolSize)));
        start = end + eolSize;
    }
    return lines;
}

DeviceText::DeviceText(std::string_view bytes) {
    if (bytes.starts_with(kByteOrderMark)) {
        byteOrderMark_ = kByteOrderMark;
        bytes.remove_prefix(kByteOrderMark.size());
    }
    for (auto& [raw, eol] : SplitTextLines(bytes))
        lines_.push_back(parseLine(std::move(raw), std::move(eol)));
}

// Both sides are trimmed before the case-blind compare, so " Cutter" matches "cutter ". Trimmed
// lengths that differ fail before any character is compared.
bool DeviceText::SameName(std::string_view a, std::string_view b) {
    a = trim(a);
    b = trim(b);
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

// Searches the whole meaningful text of the line, not only the name, and the search keeps case:
// "[X] Universal" is protected, "[universal]" is not.
bool DeviceText::IsProtected(const DeviceLine& header) {
    const std::string_view text = meaning(header.raw);
    return text.find("Universal") != std::string_view::npos ||
           text.find("Readable") != std::string_view::npos;
}

// Comment lines (';'), headers and lines without '=' give an empty key. The key is trimmed, so "
// MaxX  = 10" gives "MaxX".
std::string DeviceText::KeyName(std::string_view raw) {
    std::string_view text = meaning(raw);
    if (text.empty() || text.front() == ';' || text.front() == '[') return {};
    std::size_t eq = text.find('=');
    return eq == std::string_view::npos ? std::string() : std::string(trim(text.substr(0, eq)));
}

// Duplicates are found on an ASCII-lowercased copy and the first spelling is kept: "[Cut A]"
// followed by "[cut a]" lists only "Cut A". With cutAtComma, "[Cut A, fast]" lists "Cut A", and a
// name that is empty after the cut is skipped.
std::vector<std::string> DeviceText::ListedNames(bool cutAtComma) const {
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    for (const DeviceLine& line : lines_) {
        if (!line.header || IsProtected(line)) continue;
        std::string name = line.name;
        if (cutAtComma) name = std::string(trim(std::string_view(name).substr(0, name.find(','))));
        if (name.empty()) continue;
        std::string key = name;
        for (char& c : key)
            c = lower(c);
        if (seen.insert(key).second) names.push_back(name);
    }
    return names;
}

bool DeviceText::HasSection(std::string_view name) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const DeviceLine& line) {
        return line.header && SameName(line.name, name);
    });
}

std::vector<DeviceLine> DeviceText::SectionLines(std::string_view name) const {
    std::vector<DeviceLine> section;
    // Takes the first header that has a name, is not protected and matches; a protected section of
    // the same name earlier in the file is passed over.
    auto header = std::find_if(lines_.begin(), lines_.end(), [&](const DeviceLine& line) {
        return line.header && !line.name.empty() && !IsProtected(line) && SameName(line.name, name);
    });
    if (header == lines_.end()) return section;
    section.push_back(*header);
    // Copying stops at the next header of any kind, protected ones included. Only lines whose raw
    // text is empty are dropped, so blank-only lines stay.
    for (auto it = header + 1; it != lines_.end() && !it->header; ++it)
        if (!it->raw.empty()) section.push_back(*it);
    return section;
}

int DeviceText::RemoveSections(const std::vector<std::string>& names) {
    int removed = 0;
    std::vector<DeviceLine> kept;
    kept.reserve(lines_.size());
    bool dropping = false;
    // dropping changes only at headers. The lines before the first header are therefore always
    // kept, and a dropped header takes every line up to the next header with it.
    for (DeviceLine& line : lines_) {
        if (line.header) {
            // The printer's own sections go too when they bear a removed name.
            dropping = !line.name.empty() &&
                       std::any_of(names.begin(), names.end(), [&](const std::string& name) {
                           return SameName(name, line.name);
                       });
            // Counts headers, not names: two sections that bear one removed name count 2.
            removed += dropping;
        }
        if (!dropping) kept.push_back(std::move(line));
    }
    lines_ = std::move(kept);
    return removed;
}

void DeviceText::AppendSection(std::vector<DeviceLine> lines) {
    // The line end is read once, before anything is appended, so every added end matches the
    // file's first.
    const std::string newline = NewLine();
    // An unterminated last line is ended first, so that the blank separator line does not join it.
    if (!lines_.empty() && lines_.back().eol.empty()) lines_.back().eol = newline;
    lines_.push_back(DeviceLine{"", newline, false, {}});
    for (DeviceLine& line : lines) {
        if (line.eol.empty()) line.eol = newline;
        lines_.push_back(std::move(line));
    }
}

// An empty file, or one made of a single unterminated line, gets CR LF.
std::string DeviceText::NewLine() const {
    for (const DeviceLine& line : lines_)
        if (!line.eol.empty()) return line.eol;
    return "\r\n";
}

std::string DeviceText::Text() const {
    std::string text = byteOrderMark_;
    for (const DeviceLine& line : lines_) {
        text += line.raw;
        text += line.eol;
    }
    return text;
}
