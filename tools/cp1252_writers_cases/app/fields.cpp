// Planted lines of the Windows-1252 check for record fields and hand
// conversions: "// caught" ends each line the check must name.
#include <QString>
#include <cstring>
#include <string>
#include <string_view>

struct Rcd {
    char name[50];
    char code[5];
    char flags[8];
};

void SetName(Rcd& r, std::string_view name) {
    std::memcpy(r.name, name.data(), name.size());  // caught
}

void SetCode(Rcd& r, const std::string& code) {
    std::strncpy(r.code, code.c_str(), 4);  // caught
    std::strcpy(r.name, "Fence");           // caught
    std::memmove(r.name, code.data(), 3);   // caught
}

void FromBox(Rcd& r, const QString& typed) {
    std::memcpy(r.name, typed.toStdString().c_str(), 10);  // caught
    const QByteArray a = typed.toLatin1();                 // caught
    const QByteArray b = typed.toLocal8Bit();              // caught
    QStringEncoder encoder(QStringEncoder::Latin1);        // caught
    // cp1252: ASCII flag letters of the record
    std::memcpy(r.flags, "NNNYNNN", 7);
    std::memcpy(r.flags, "YYYYYYY", 7);  // cp1252: ASCII flag letters of the record
    // cp1252: two words
    std::memcpy(r.flags, "NNNNNNN", 7);  // caught
    std::memcpy(&r, &a, 4);
    std::memcpy(r.name, a.data() + 2, 4);
    // std::memcpy(r.name, typed.data(), 4) in a comment is none
    const char* s = "std::strcpy(r.name, x.c_str()) in a string is none";
    (void)s;
    (void)b;
}

template <std::size_t N> void SetText(char (&field)[N], std::string_view text);  // caught
void CopyText(char* field, std::size_t size, const std::string& text);           // caught
void CopyPath(char* dst, const char* path);                                      // caught
template <std::size_t N> void PutText(char (&field)[N], const appkit::Cp1252Text& text);
std::string Text(const char* field, std::size_t size);
template <std::size_t N> std::string Read(const char (&field)[N], std::string_view why);

// A field setter that sets a text takes the type whatever its reason; only
// a reason that begins with a kind that is not a text excuses one.
void SetLabel(char* field, const std::string& text);  // cp1252: the settings file's own bytes  // caught
// cp1252: database codes and names of the species
void SetSpecies(char* field, std::size_t size, const std::string& text);  // caught
void SetWhere(char* dst, const std::string& path);    // cp1252: names of places, not a path  // caught
void SetTitle(char* dst, const std::string& title);   // cp1252: a pathway of the titles  // caught
bool CopyFolder(char* dst, const std::string& path);  // cp1252: the system's bytes of a path, kept as they are
// cp1252: a path of the program, never in a file
void SetFolder(char* field, std::size_t size, const std::string& path);
void SetSocket(char* dst, std::string_view path);           // cp1252: a socket path, never in a file
void SetImage(char (&field)[8], const std::string& bytes);  // cp1252: a record's image, bytes not text
void SetFlags(char (&field)[8], const char* letters);       // cp1252: ASCII flag letters of the record
void SetLettering(char (&field)[8], const char* letters);   // cp1252: ASCII flag letterings of a label  // caught
