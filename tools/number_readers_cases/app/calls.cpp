// Each way of turning text into a number outside the shared readers: every
// line marked "caught" must be named, and no other.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

void CLibrary(const char* text, char** end, double& d, long& n, int& i) {
    i = atoi(text);                                         // caught
    i = std::atoi(text);                                    // caught
    n = ::atol(text);                                       // caught
    long long ll = std::atoll(text);                        // caught
    d = atof(text);                                         // caught
    n = std::strtol(text, end, 10);                         // caught
    unsigned long u = strtoul(text, end, 10);               // caught
    ll = std::strtoll(text, end, 10);                       // caught
    unsigned long long ull = std::strtoull(text, end, 10);  // caught
    d = std::strtod(text, end);                             // caught
    float f = strtof(text, end);                            // caught
    long double ld = std::strtold(text, end);               // caught
    n = std::strtoimax(text, end, 10);                      // caught
    n = wcstol(L"1", nullptr, 10);                          // caught
    std::sscanf(text, "%d", &i);                            // caught
    sscanf(text, "%lf", &d);                                // caught
    std::fscanf(stdin, "%d", &i);                           // caught
    scanf("%d", &i);                                        // caught
    vsscanf(text, "%d", nullptr);                           // caught
    (void)u;
    (void)ull;
    (void)f;
    (void)ld;
}

void Standard(const std::string& text, int& i, double& d) {
    i = std::stoi(text);                                             // caught
    long n = std::stol(text);                                        // caught
    n = stoll(text);                                                 // caught
    unsigned long u = std::stoul(text);                              // caught
    u = std::stoull(text);                                           // caught
    float f = std::stof(text);                                       // caught
    d = std::stod(text);                                             // caught
    long double ld = std::stold(text);                               // caught
    std::from_chars(text.data(), text.data() + text.size(), i);      // caught
    auto r = from_chars(text.data(), text.data() + text.size(), d);  // caught
    (void)n;
    (void)u;
    (void)f;
    (void)ld;
    (void)r;
}

void Qt(const QString& s, const QStringView v, const QByteArray& b, const QVariant& q, const QString* p, bool* ok) {
    int i = s.toInt();                    // caught
    i = s.toInt(ok, 10);                  // caught
    unsigned u = s.toUInt(ok);            // caught
    long l = s.toLong();                  // caught
    unsigned long ul = s.toULong();       // caught
    qlonglong ll = s.toLongLong(ok);      // caught
    qulonglong ull = b.toULongLong();     // caught
    short sh = v.toShort();               // caught
    unsigned short us = v.toUShort();     // caught
    float f = p->toFloat(ok);             // caught
    double d = s.trimmed().toDouble(ok);  // caught
    d = QLocale::c().toDouble(s);         // caught
    d = b.toDouble();                     // caught
    i = q.toInt();                        // caught
    auto member = &QString::toInt;        // caught
    (void)u;
    (void)l;
    (void)ul;
    (void)ll;
    (void)ull;
    (void)sh;
    (void)us;
    (void)f;
    (void)d;
    (void)member;
}

// A reason after the marker lets a line keep its call; a marker without
// one, or with a single word, does not.
void Reasons(const char* text, char** end, int& i) {
    long n = std::strtol(text, end, 10);  // number-reader: the kernel's own /proc text
    i = std::atoi(getenv("COLUMNS"));     // number-reader: the system's environment, not a file
    i = std::atoi(text);                  // number-reader:  // caught
    i = std::atoi(text);                  // number-reader: because // caught
    i = std::atoi(text);                  // number reader: the kernel's text // caught
    i = std::atoi(text); /* number-reader: a block comment does not count */  // caught
    (void)n;
}

// Names that only look like the conversions, and the words in comments and
// strings, pass.
int my_atoi(const char*);
int restof(int);
int stoi2(int);
void LookAlikes(const QVariant& q, const char* text, int& i) {
    i = my_atoi(text);
    i = restof(3);
    i = q.value<int>();
    i = q.toIntegral();
    const char* said = "std::atoi(text) and s.toInt() in a message";
    const char raw[] = R"(strtod(text, nullptr))";
    // atoi(text), strtod(text, nullptr) and s.toDouble() in a comment.
    /* sscanf(text, "%d", &i) in a block comment
       std::stoi(text) over two lines */
    i = stoi2(1);
    i = text[0] - '0';
    (void)said;
    (void)raw;
}
