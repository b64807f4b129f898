// Planted messages that state a figure every other way: a printf of the
// program's own, a format picked or held apart, a figure written first and
// joined into a message after, the C++ and Qt writers. Each line ending in
// "caught" states a figure through a rounding of its own; every other line
// passes.
#include <QLocale>
#include <QString>
#include <cstdio>
#include <iomanip>
#include <sstream>
#include <string>

#include "batch_text.h"

#define RANGE_FORM "The rate %.1f is out of range"

namespace {
constexpr char kAgeForm[]{"The age %.0f is out of range"};
const std::string kAreaForm{"The area %.2f ha is too small"};
constexpr std::string_view kSiteForm{"The site index %.1f is out of range"};
}  // namespace

std::string Shapes(double v, float f, bool high, int count, char* cell, std::size_t n) {
    std::string m = BatchFormat("The area %.1f ha is too small", v);                // caught
    Note(2, "The site index %.1f lies outside the curve", v);                       // caught
    m += cfmt("Type a rate from %.1f to %.1f", v, v);                               // caught
    m += cfmt(RANGE_FORM, v);                                                       // caught
    m += cfmt(high ? "The rate %.1f is too high" : "The rate %.1f is too low", v);  // caught
    m += cfmt(kAgeForm, v);                                                         // caught
    m += cfmt(kAreaForm.c_str(), v);                                                // caught
    m += cfmt(kSiteForm.data(), v);                                                 // caught
    std::ostringstream out;
    out << "The rate " << std::fixed << std::setprecision(1) << v << " is out of range";   // caught
    m += "The height " + std::to_string(v) + " m is too high";                             // caught
    m += "The height " + std::to_string(static_cast<double>(f)) + " m is too high";        // caught
    const QString q = "The rate " + QLocale::c().toString(v, 'f', 1) + " is not allowed";  // caught
    QLocale here;
    const QString r = QString("The area %1 ha is too small").arg(here.toString(v, 'f', 2));  // caught
    // A figure written first, and joined into a message after.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);  // caught
    m += std::string("The rate ") + buf + " is out of range";
    const std::string rate = cfmt("%.2f", v);  // caught
    m += "The site index " + rate + " lies outside the curve";
    const QString shown = QString::number(v, 'f', 1);  // caught
    m += QString("The figure %1 is too high.").arg(shown).toStdString();
    std::snprintf(cell, n, "%.1f", v);  // caught
    std::fprintf(stderr, "The rate %s is out of range\n", cell);
    // Passing: a figure joined into a column, a count in a message, a
    // table's stream, decimals worked out for each figure, a text that
    // gathers a column and then a message apart.
    std::snprintf(buf, sizeof buf, "%.1f", v);
    m += std::string(" ") + buf + " |";
    m += "The count " + std::to_string(count) + " is out of range";
    std::ostringstream table;
    table << std::fixed << std::setprecision(1) << v << " |";
    m += cfmt("The sum is %.*f, not 100", 2, v);
    std::string lines = cfmt(" %6.1f", v);
    lines += cfmt("The count %d is out of range", count);
    return m + q.toStdString() + r.toStdString() + out.str() + table.str() + lines;
}
