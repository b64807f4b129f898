// Planted copies and setters laid out as the code format lays them out,
// and spelt every way the libraries spell them: "// caught" ends each line
// the check must name.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

// A field type that takes any bytes: its constructor, assign and
// operator= are setters, so "p.Name = name.text;" in place of the typed
// store goes through a setter that takes no Cp1252Text, named here, and
// one reason on assign excuses none of them.
template <std::size_t N> class Fixed {
public:
    Fixed() { bytes_.fill('\0'); }
    explicit Fixed(std::string_view s) { assign(s); }  // caught
    void assign(std::string_view s) {                  // caught
        // cp1252: program texts and reference file bytes as they stand
        std::memcpy(bytes_.data(), s.data(), s.size() < N ? s.size() : N);
    }
    Fixed& operator=(std::string_view s) {  // caught
        assign(s);
        return *this;
    }
    Fixed& operator=(  // caught
        const char* s) {
        assign(s);
        return *this;
    }
    // Passing: the type, a reading that sets nothing, another field.
    [[nodiscard]] std::string put(const appkit::Cp1252Text& text);
    bool startsWith(std::string_view s) const;
    template <std::size_t M> void handOn(const Fixed<M>& from);

private:
    // A private member: none but the class's own code calls it.
    void assignBytes(std::string_view s);

    std::array<char, N> bytes_;
};

// A class holding more than a fixed text is no field type: its members
// are not setters.
class Reader {
public:
    bool Open(const std::string& path, const char* mode);

private:
    char buffer_[64];
    int used_ = 0;
};

struct Rec {
    char name[50];
    char code[5];
};

void Copies(Rec& r, const std::string& text, const QString& typed, const char* code, char* buf, std::size_t n) {
    text.copy(r.name, sizeof r.name);                          // caught
    std::copy(text.begin(), text.end(), r.name);               // caught
    std::copy_n(text.c_str(), 4, r.code);                      // caught
    std::snprintf(r.name, sizeof r.name, "%s", text.c_str());  // caught
    std::snprintf(buf, n, "%s", text.c_str());                 // caught
    std::snprintf(r.name, sizeof r.name, "Stand %s", code);    // caught
    std::strncpy(r.code, code, 4);                             // caught
    std::memcpy(r.name, &typed.toStdString()[0], 10);          // caught
    memcpy(r.name, &text[0], 10);                              // caught
    std::memcpy(r.code, &text.front(), 4);                     // caught
    std::memcpy(r.name,                                        // caught
                typed.toStdString().data(), 10);
    std::memcpy(  // caught
        r.name, text.data(), text.size());
    std::memcpy(r.name, text.data(), 8);  // cp1252: the name the user typed, checked  // caught
    std::memcpy(r.name, text.data(), 8);  // cp1252: the figure's text in nameEdit, as shown  // caught
    // A record's field and an input file are no box.
    std::memcpy(r.name, text.data(), 8);  // cp1252: the table number read from the input file's bytes
    // cp1252: texts already in the file's bytes (paths, the record's own fields)
    std::memcpy(r.code, text.data(), 4);
    // Passing: a message put together in a buffer, a record copied whole.
    std::snprintf(buf, n, "%s: %s", code, text.c_str());
    Rec other{};
    std::memcpy(&r, &other, sizeof r);
}

// Setters laid over lines, or naming their field otherwise.
void SetDescription(Rec& r,  // caught
                    char* field, std::string_view text);
void SetNote(char* out, const std::string& note);                                 // caught
template <std::size_t N> void CopyLabel(char (&out)[N], std::string_view label);  // caught
void PutCode(char* code, const char* text);                                       // caught
void StoreTitle(char* title,                                                      // caught
                const QString& text);
// Passing: a lookup writing what it found, a setter of the type, a buffer
// that is in no record.
int LookupMapping(const char* code, char fiz, char* siCode, char* volumeCode);
void PutName(char* field, const appkit::Cp1252Text& text);
void PartName(char* out, int number, const char* what);  // cp1252: not in a record: a file name's buffer
