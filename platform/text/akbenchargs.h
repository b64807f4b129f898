// The command-line arguments of the suite's benchmark programs: a figure
// given as an argument is read whole through the typed reader, or the
// program ends (status 2) with the reason on stderr. For programs run by
// hand; no library calls these.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "aktext.h"

namespace appkit {

// The whole number given as argument `at`, or `fallback` without one; the
// program ends with the reason for a text that is not one within
// [lowest, highest].
inline long WholeArgument(int argc, char** argv, int at, long fallback, long lowest, long highest) {
    if (argc <= at) return fallback;
    const TypedNumber n = ReadTypedWholeNumber(argv[at], lowest, highest);
    const std::optional<double> number = n.Number();
    if (!number) {
        std::fprintf(stderr, "argument %d \"%s\": %s\n", at, argv[at], n.Reason().c_str());
        std::exit(2);
    }
    return static_cast<long>(*number);
}

// The number given as argument `at`, or `fallback` without one; the program
// ends with the reason for a text that is not one number.
inline double RealArgument(int argc, char** argv, int at, double fallback) {
    if (argc <= at) return fallback;
    const TypedNumber n = ReadTypedNumber(argv[at]);
    const std::optional<double> number = n.Number();
    if (!number) {
        std::fprintf(stderr, "argument %d \"%s\": %s\n", at, argv[at], n.Reason().c_str());
        std::exit(2);
    }
    return *number;
}

}  // namespace appkit
