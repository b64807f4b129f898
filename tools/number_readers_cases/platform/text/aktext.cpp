// The shared readers themselves: not scanned.
#include <charconv>
void ReadOne(const char* a, const char* b, double& d) { std::from_chars(a, b, d); }
