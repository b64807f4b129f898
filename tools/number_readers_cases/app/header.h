// A header is scanned as a source is.
#pragma once
#include <cstdlib>
inline int Width(const char* text) { return std::atoi(text); }      // caught
                                                                    /* a block comment that opens here
   std::atoi(text) inside it passes
*/
inline double Height(const char* text) { return std::atof(text); }  // caught
