// Tests may convert what the program wrote to check it: not scanned.
#include <cstdlib>
int Parse(const char* text) { return std::atoi(text) + static_cast<int>(std::strtod(text, nullptr)); }
