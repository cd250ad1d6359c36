/*
 * Reads and writes numbers in profile text with a '.' decimal point whatever the process locale.
 * Each call holds a guard that switches only the calling thread to the classic numeric locale and
 * restores the previous locale when it leaves scope. The strict parser first checks the whole text
 * against a plain decimal grammar, then lets the guarded strtod do the conversion.
 */
#include "settings/NumericText.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace {

// Switches this thread to the classic numeric locale and back.
class ClassicNumericLocale {
public:
    // classic is declared before previous, so it is built first and can be installed. If newlocale
    // fails, nothing is switched and the conversion runs under the current locale.
    ClassicNumericLocale()
        : classic(newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr))),
          previous(classic ? uselocale(classic) : static_cast<locale_t>(nullptr)) {}
    ~ClassicNumericLocale() {
        if (classic) {
            // The previous locale is reinstated before classic is freed, because a locale must not
            // be freed while it is still in use.
            uselocale(previous);
            freelocale(classic);
        }
    }

private:
    locale_t classic;
    locale_t previous;
};

} // namespace

double ParseProfileDouble(const char* text) {
    ClassicNumericLocale classic;
    return std::atof(text);
}

// taken receives the count of characters strtod consumed, which is 0 when the text does not start
// with a number.
double ParseProfileNumber(const char* text, std::size_t* taken) {
    ClassicNumericLocale classic;
    char* end = nullptr;
    double value = std::strtod(text, &end);
    if (taken) *taken = std::size_t(end - text);
    return value;
}

// On any failure *value is left untouched. Leading and trailing blanks and tabs are allowed; "1e"
// and "." fail the grammar.
bool ParseStrictProfileNumber(const char* text, double* value) {
    if (text == nullptr) return false;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (blank(*text))
        ++text;
    // Digits, one point, an exponent: nothing strtod would take besides (inf, nan, hex).
    const char* p = text;
    if (*p == '+' || *p == '-') ++p;
    bool digits = false;
    while (*p >= '0' && *p <= '9')
        ++p, digits = true;
    if (*p == '.') {
        ++p;
        while (*p >= '0' && *p <= '9')
            ++p, digits = true;
    }
    if (!digits) return false;
    if (*p == 'e' || *p == 'E') {
        ++p;
        if (*p == '+' || *p == '-') ++p;
        if (!(*p >= '0' && *p <= '9')) return false;
        while (*p >= '0' && *p <= '9')
            ++p;
    }
    const char* end = p;
    while (blank(*p))
        ++p;
    if (*p != '\0') return false;
    std::size_t taken = 0;
    const double v = ParseProfileNumber(text, &taken);
    // The grammar alone would accept "1e400", but strtod turns it into infinity, which is refused
    // here. The consumed length must also end exactly where the grammar ended.
    if (text + taken != end || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

std::string FormatProfileDouble(double value, int digits) {
    ClassicNumericLocale classic;
    char buffer[64];
    // %.*g writes digits significant digits, switching to exponent form for large or small
    // magnitudes.
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
    return buffer;
}
