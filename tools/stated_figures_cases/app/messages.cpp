// Planted messages: each line ending in "caught" states a figure through
// printf's rounding; every other line passes.
#include "aktext.h"

#include <cstdio>
#include <string>

using appkit::cfmt;

std::string Messages(double v, float f, char* buf, std::size_t n) {
    std::string m = cfmt("The rate of %.1f is out of range.", v);                 // caught
    m += cfmt("Error: Site index of %.2f\n", v);                                  // caught
    m += appkit::cfmt("GROVA cannot plot more than %.0f trees.", v);              // caught
    m += cfmt("%s of %lf already exists.", "An age", v);                          // caught
    m += cfmt("\n%s: %.2f m is now %.2f m", "FD", v, v);                          // caught
    m += cfmt("The height must be below %-6.2F", v);                              // caught
    std::snprintf(buf, n, "Warning: %5.1f is too high", static_cast<double>(f));  // caught
    std::sprintf(buf, "The bound was %f", v);                                     // caught
    m += cfmt("%d trees", 3) + cfmt("The area is too small: %.2f ha", v);         // caught
    // Passing: the one writer; a table's columns; "%g" and "%e"; a message
    // with no figure; a figure in a column of no message.
    m += appkit::StatedText("The rate of %.1f is out of range.", v);
    m += appkit::StatedFigure("%.1f", v);
    m += cfmt(" %6.1f", v);
    m += cfmt("Merch Vol %.1f+", v);
    m += cfmt("# Stems at Age %5.1f", v);
    m += cfmt("%-22s  %5.1f %5.1f", "Row", v, v);
    m += cfmt(" must be between %g and %g.", v, v);
    m += cfmt("The figure %e is out of range", v);
    m += cfmt("The count %d is out of range", 4);
    m += cfmt("Growth of 100%% is not allowed");
    m += cfmt("A cut of 100%% fells every tree, which is not allowed");
    m += cfmt("Percent %5.1f%%", v);
    // cfmt("The rate of %.1f is out of range.", v) in a comment
    return m;
}
