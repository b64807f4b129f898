// Planted writes laid out as the code format lays them out, and spelt
// every way the libraries spell them: "// caught" ends each line the check
// must name (the line of the call, or of a mode held apart from one).
#include <QFile>
#include <QImageWriter>
#include <QPixmap>
#include <QPrinter>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

void Spellings(const QString& name, const std::string& path, const char* mode, QPixmap* pixmap, QPrinter& printer) {
    QFile a(name);
    a.open(QIODeviceBase::WriteOnly);  // caught
    a.open(                            // caught
        QIODevice::WriteOnly | QIODevice::Text);
    if (!a.open(QIODevice::ReadOnly |  // caught
                QIODevice::Append)) {
        return;
    }
    const QIODevice::OpenMode how = QIODevice::Truncate;  // caught
    std::basic_ofstream<char> b(path);                    // caught
    std::wofstream c(path);                               // caught
    std::fstream d(path);                                 // caught
    std::fstream e(path, std::ios::app);                  // caught
    std::fstream f;                                       // caught
    std::ifstream g;
    g.open(path, std::fstream::out);         // caught
    int h = ::creat(path.c_str(), 0644);     // caught
    int i = ::open(path.c_str(), O_WRONLY);  // caught
    int j = open(path.c_str(),               // caught
                 O_RDWR | O_CLOEXEC);
    const int flags = O_WRONLY | O_APPEND;          // caught
    std::FILE* k = std::fopen(path.c_str(), mode);  // caught
    std::FILE* l = std::fopen(                      // caught
        path.c_str(), "a");
    QImageWriter writer(name);  // caught
    pixmap->save(name);         // caught
    pixmap->save(               // caught
        name, "PNG");
    // Copies, renames, links and deletions by name.
    QFile::copy(name, name + ".bak");           // caught
    a.copy(name + ".bak");                      // caught
    a.rename(name + ".old");                    // caught
    a.remove();                                 // caught
    QFile(name).remove();                       // caught
    QFile::remove(name);                        // caught
    QFile::rename(name, name + ".old");         // caught
    QDir(name).removeRecursively();             // caught
    fs::copy_file(path, path + ".bak");         // caught
    std::filesystem::rename(path, path + "x");  // caught
    std::filesystem::remove_all(path);          // caught
    std::rename(path.c_str(), "x");             // caught
    ::unlink(path.c_str());                     // caught
    std::remove(path.c_str());                  // caught
    ::rmdir(path.c_str());                      // caught
    ::symlink("x", path.c_str());               // caught
    printer.setOutputFileName(name);            // caught
    printer.setOutputFileName(                  // caught
        name + ".pdf");
    // The control lines: reading, a socket's mode, a string's remove, the
    // algorithm remove, a printer's name taken off, a read-only stream.
    QLocalSocket socket;
    socket.setSocketDescriptor(3, QLocalSocket::ConnectedState, QIODevice::ReadWrite);
    QString text = name;
    text.remove(0, 3);
    std::vector<int> v;
    v.erase(std::remove(v.begin(), v.end(), 3), v.end());
    printer.setOutputFileName(QString());
    std::fstream m(path, std::ios::in | std::ios::binary);
    std::FILE* n = std::fopen(path.c_str(), "rb");
    int o = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    static const QRegularExpression link("href=\"([a-z]+)\"");
    // named-write: a reason on the line above a statement, as the format
    // leaves it
    std::ofstream p(path, std::ios::binary);
    std::ofstream q(  // named-write: a reason on the statement's first line
        path);
}
