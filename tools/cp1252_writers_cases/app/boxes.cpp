// Planted lines of the Windows-1252 check: "// caught" ends each line the
// check must name.
#include <string>

std::string utf8ToCp1252(const std::string& s);
std::string cp1252FromUtf8(const std::string& s);

std::string Typed(const std::string& box) {
    std::string a = utf8ToCp1252(box);                        // caught
    std::string b = appkit::utf8ToCp1252(box).substr(0, 30);  // caught
    std::string c = cp1252FromUtf8(box);                      // caught
    std::string d = utf8ToCp1252(box);                        // cp1252: ok  // caught
    std::string e = utf8ToCp1252(box);                        // cp1252: the list's own line, shown from file bytes
    // utf8ToCp1252(box) in a comment is none
    std::string f = "utf8ToCp1252(box) in a string is none";
    std::string g = myutf8ToCp1252(box);
    return a + b + c + d + e + f + g;
}
