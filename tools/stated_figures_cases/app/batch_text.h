// A printf of the program's own, declared with the printf format
// attribute: the check reads it as printf, as GCC does.
#include <string>

std::string BatchFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[gnu::format(printf, 2, 3)]] void Note(int level, const char* format, ...);
