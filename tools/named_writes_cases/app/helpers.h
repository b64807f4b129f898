// Planted helpers that write a file, reached by the sources that include
// this header.
#include <fstream>
#include <string>

// Writes where its caller says: one reason here excuses none of its
// callers.
inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);  // named-write: the caller's own scratch file
    out << text;
}

// Writes where its caller says, through the helper above.
inline void WriteLines(const std::string& file, const std::string& text) { WriteText(file, text + "\n"); }  // caught

// Writes only in a folder of its own: the caller names an entry of it.
inline std::string gScratch;
inline void WriteScratch(const std::string& entry, const std::string& text) {
    std::ofstream out(gScratch + "/" + entry);  // named-write: the bench's own scratch folder
    out << text;
}

// Opens to write nothing: a probe, which writes no file.
inline bool Writable(const std::string& path) {
    // named-write: writes nothing: a probe of an existing file, closed at once
    std::FILE* f = std::fopen(path.c_str(), "r+");
    if (f) std::fclose(f);
    return f != nullptr;
}
