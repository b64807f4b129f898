// Planted messages laid out as the code format lays them out: a format on
// the line after the call, a format of several literals, a format held in
// a variable, Qt's fixed forms and printf's other writers. Each call
// whose line ends in "caught" states a figure through printf's or Qt's
// rounding; every other line passes.
#include "aktext.h"

#include <QString>
#include <cstdio>
#include <string>

using appkit::cfmt;

namespace {
constexpr char kRangeForm[] = "The height of %.1f m lies outside the curve's heights.";
constexpr char kColumnForm[] = "%8.1f";
}  // namespace

std::string LaidOut(double v, double w, char* buf, std::size_t n) {
    std::string m = cfmt(  // caught
        "Thin before stand reaches the height of %3.2f %s to avoid repression.  Residual stand density "
        "must be less than %.0f trees/%s.",
        v, "m", w, "ha");
    m += appkit::cfmt(  // caught
        "GROVA models commercial thinning for stands of one species only.  The commercial "
        "thinning @ %s to %.0f trees/%s has been removed from this stand.",
        "19.0m", v, "ha");
    std::snprintf(buf, n,  // caught
                  "The initial density (%.0f %s) lies outside %.0f to %.0f %s; it is now %.0f %s.", v, "trees/ha", w, w,
                  "trees/ha", w, "trees/ha");
    std::fprintf(stderr, "The age of %.1f should lie between 0 and 300\n", v);                   // caught
    m += cfmt(kRangeForm, v);                                                                    // caught
    std::printf("Error: %.2f", w);                                                               // caught
    const QString said = QString("The rate %1 is out of range").arg(v, 0, 'f', 1);               // caught
    const QString also = QString("The figure %1 is too high.").arg(QString::number(w, 'f', 2));  // caught
    // Passing: a column held in a variable; Qt's figures in a column or in
    // the general form; a message split over lines that states no fixed
    // figure.
    m += cfmt(kColumnForm, v);
    const QString cell = QString::number(v, 'f', 1);
    const QString general = QString("The rate %1 is out of range").arg(v, 0, 'g', 3);
    m += cfmt(
        "The count of %d trees is more than the table can show, "
        "which is not allowed.",
        4);
    m += cfmt(
        " %6.1f"
        " %6.1f",
        v, w);
    return m + said.toStdString() + also.toStdString() + cell.toStdString() + general.toStdString();
}
