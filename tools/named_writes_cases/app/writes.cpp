// Planted lines of the check of named writes: "// caught" ends each line
// the check must name.
#include <QFile>
#include <QImage>
#include <QPdfWriter>
#include <QSaveFile>
#include <cstdio>
#include <fcntl.h>
#include <fstream>

void Writes(const QString& name, const std::string& path, QImage& image, QBuffer& buffer) {
    QFile a(name);
    a.open(QIODevice::WriteOnly);                            // caught
    a.open(QFile::ReadWrite | QFile::Truncate);              // caught
    a.open(QIODevice::Append);                               // caught
    QSaveFile b(name);                                       // caught
    std::ofstream c(path, std::ios::binary);                 // caught
    std::ofstream(path) << "text";                           // caught
    std::fstream d(path, std::ios::in | std::ios::out);      // caught
    std::FILE* e = std::fopen(path.c_str(), "w");            // caught
    std::FILE* f = fopen(path.c_str(), "ab");                // caught
    std::FILE* g = std::fopen(path.c_str(), "r+b");          // caught
    std::FILE* h = freopen(path.c_str(), "w", stdout);       // caught
    int i = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);  // caught
    int j = ::openat(3, "x", O_WRONLY | O_TRUNC);            // caught
    int r = ::open(path.c_str(), O_WRONLY);                  // caught
    image.save(name);                                        // caught
    image.save(name, "BMP");                                 // caught
    QPixmap::fromImage(image).save(name);                    // caught
    QPdfWriter pdf(name);                                    // caught
    std::ofstream k(path);                                   // named-write: ok  // caught
    std::ofstream l(path);                                   // named-write: a bench's own scratch folder
    // The control lines: reading, memory, a comment, a string.
    a.open(QIODevice::ReadOnly);
    std::ifstream m(path);
    std::fstream n(path, std::ios::in);
    std::FILE* o = std::fopen(path.c_str(), "rb");
    int p = ::open(path.c_str(), O_RDONLY);
    image.save(&buffer, "BMP");
    painter.save();
    // std::ofstream in a comment is none; fopen(path, "w") neither
    const char* q = "std::ofstream s(path); fopen(x, \"w\")";
}
