/*
 * Scans reader.fileName for the first line starting with "[section]" and passes each later line to
 * reader.OnLine, with any CR removed and cut to MaxLineChars. It stops at an empty line, another
 * header, or OnLine returning false. Returns -1 if the section is never found or the file can't be
 * read, otherwise the number of lines after the header; exact repeats of the header are counted
 * and skipped.
 */
#include "support/SectionLineReader.h"

#include <fstream>

int ReadSectionLines(SectionLineReader& reader, const char* section) {
    const std::string header = std::string("[") + section + "]";
    std::ifstream in(reader.fileName);
    int count = -1;
    bool inSection = false;
    std::string line;
    // Whole lines are read, however long; the handler sees at most MaxLineChars of each.
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > static_cast<std::size_t>(SectionLineReader::MaxLineChars))
            line.resize(SectionLineReader::MaxLineChars);
        if (!inSection) {
            if (line.compare(0, header.size(), header) == 0) {
                count = 0;
                inSection = true;
            }
            continue;
        }
        if (line.empty() || line[0] == '[') {
            if (line != header)
                break;
            ++count;
            continue;
        }
        // The line is counted before the handler runs, so a line that stops the reading is
        // included.
        ++count;
        if (!reader.OnLine(line.c_str()))
            break;
    }
    return count;
}
