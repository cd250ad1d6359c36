#pragma once
// What a converter passed over, as text: the first line names what the names are, "DXF"
// (entity names) or "HP-GL" (instructions); then one "NAME count" line per name, in name order.
// A name is 1 to MaxLeftOutName printable ASCII characters without a blank, so that a line
// splits one way only; every other name (empty, with a blank, a control byte, NUL or a byte
// past ASCII, or longer) is counted under LeftOutOther, and so are the names after the first
// MaxLeftOutNames, which keeps the text short whatever a file holds. Counts are positive.

#include <map>
#include <string>
#include <string_view>

inline constexpr char LeftOutDxf[] = "DXF";
inline constexpr char LeftOutHpgl[] = "HP-GL";
inline constexpr char LeftOutOther[] = "?";
inline constexpr std::size_t MaxLeftOutName = 64;
inline constexpr std::size_t MaxLeftOutNames = 64;

inline bool IsLeftOutName(std::string_view name) {
    if (name.empty() || name.size() > MaxLeftOutName) return false;
    for (char c : name)
        if (c <= ' ' || c > '~') return false;
    return true;
}

// The text for the counts by name as read; empty when nothing was passed over.
inline std::string LeftOutText(const char* vocabulary, const std::map<std::string, long>& counts) {
    std::map<std::string, long> lines;
    long other = 0;
    for (const auto& [name, count] : counts) {
        if (count <= 0) continue;
        if (IsLeftOutName(name) && name != LeftOutOther && lines.size() < MaxLeftOutNames)
            lines[name] = count;
        else
            other += count;
    }
    if (other > 0) lines[LeftOutOther] = other;
    if (lines.empty()) return {};
    std::string text = std::string(vocabulary) + "\n";
    for (const auto& [name, count] : lines)
        text += name + " " + std::to_string(count) + "\n";
    return text;
}
