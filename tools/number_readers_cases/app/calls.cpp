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
    i = std::atoi(text);                                                      // number-reader: own text // caught
    i = std::atoi(text);                                                      // number-reader: it is fine // caught
    i = std::atoi(text);  // number-reader: trusted, checked, safe // caught
    i = std::atoi(text);  // number-reader: ok ok ok ok // caught
    i = std::atoi(text);  // number-reader: the line this program writes
    i = std::atoi(text);  // number-reader: the rate text the user typed in the box // caught
    i = std::atoi(text);  // number-reader: the figure entered, its edit kept // caught
    i = std::atoi(text);  // number-reader: the slider's text, written from its value
    // A box by any of its names, however the words are joined.
    i = std::atoi(text);  // number-reader: the dialog's entry field, its figure // caught
    i = std::atoi(text);  // number-reader: the user-typed rate figure // caught
    i = std::atoi(text);  // number-reader: the QLineEdit's rate figure // caught
    i = std::atoi(text);  // number-reader: what the dialog wrote into the rate field // caught
    i = std::atoi(text);  // number-reader: the figure in txtRate, rate percent // caught
    i = std::atoi(text);  // number-reader: the spin control's figure of trees // caught
    i = std::atoi(text);  // number-reader: the rate as the forester typed it // caught
    i = std::atoi(text);  // number-reader: the rate the forester types there // caught
    i = std::atoi(text);  // number-reader: a QDoubleSpinBox figure of trees // caught
    i = std::atoi(text);  // number-reader: the notes QPlainTextEdit's figure // caught
    i = std::atoi(text);  // number-reader: a figure of the form's QPlainTextEdits // caught
    i = std::atoi(text);  // number-reader: the figure of the rateBoxes, a rate // caught
    i = std::atoi(text);  // number-reader: the figure of notesEdit, the rate // caught
    i = std::atoi(text);  // number-reader: the figure ageSpin holds, in years // caught
    // Or in other words: a person giving the text, on a window.
    i = std::atoi(text);  // number-reader: the rate the operator wrote on the form // caught
    i = std::atoi(text);  // number-reader: the figure a forester gave at the prompt // caught
    i = std::atoi(text);  // number-reader: the figure the user left on the window // caught
    i = std::atoi(text);  // number-reader: the rate figure, pasted from a sheet // caught
    // A window that writes its own text, and a file's line that names its
    // reader, say nothing of a box.
    i = std::atoi(text);  // number-reader: a column text the dialog wrote for its number
    i = std::atoi(text);  // number-reader: the user's settings file, written by the program
    // A file's text may say "type" or "user" of itself.
    i = std::atoi(text);  // number-reader: the record type code the file holds
    i = std::atoi(text);  // number-reader: the user's settings file line, read whole
    (void)n;
}

// The conversions named without a call: taken by pointer or handed on.
double Convert(const char* text, double (*how)(const char*, char**));
void ByPointer(const char* text, double& d) {
    double (*read)(const char*, char**) = &strtod;  // caught
    d = Convert(text, std::strtod);                 // caught
    auto whole = std::atoi;                         // caught
    d = Convert(text, read);
    (void)whole;
}

// Stream extraction: from a string or file stream declared in the file,
// from std::cin, or from a stream made on the line.
void Streams(const std::string& text, std::istream& given, double& d, int& i) {
    std::istringstream in(text);
    in >> d;       // caught
    in >> i >> d;  // caught
    std::stringstream both;
    both << text;
    both >> i;                      // caught
    std::cin >> i;                  // caught
    std::istringstream(text) >> d;  // caught
    given >> d;                     // caught
    std::wistringstream wide(L"1");
    wide >> d;  // caught
    std::ostringstream out;
    out << d;
    i = i >> 2;
    std::string line;
    std::getline(in, line);
}

// Digits gathered by hand.
long Digits(const char* t, std::size_t n, long limit) {
    long v = 0, w = 0;
    for (std::size_t k = 0; k < n; ++k) v = v * 10 + (t[k] - '0');  // caught
    for (std::size_t k = 0; k < n; ++k) {
        const unsigned d = static_cast<unsigned>(t[k] - '0');
        w = 10 * w + d;                              // caught
        w = std::min(w * 10 + (t[k] - '0'), limit);  // caught
    }
    // Not digits gathered: a single digit's value, a scale grown tenfold,
    // a product in a sum.
    const int one = t[0] - '0';
    double step = 1;
    while (step < 1000) step *= 10;
    w = v + 300 * 10 + 60;
    return v + w + one + static_cast<long>(step);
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

// Character literals and digit separators before a conversion on the same
// line: a quote inside a character literal opens no string, and a digit
// separator opens no character literal.
void Quotes(const char* text, char c, int& i) {
    if (c == '"') i = std::atoi(text);                                   // caught
    if (c == '\'') i = std::atoi(text);                                  // caught
    if (c == '\\') i = std::atoi(text);                                  // caught
    i = 1'000 + std::atoi(text);                                         // caught
    i = 0x1'ff + 1'000'000 + std::atoi(text);                            // caught
    i = static_cast<int>(std::strlen("it's \"so\"")) + std::atoi(text);  // caught
    i = 1'000;
}

// Digits gathered in two steps, and streams made into a name.
void TwoSteps(const char* t, std::size_t n, const std::string& text, double& d) {
    long v = 0;
    for (std::size_t k = 0; k < n; ++k) {
        v *= 10;
        v += t[k] - '0';  // caught
    }
    long u = 0;
    for (std::size_t k = 0; k < n; ++k) u = u * 10, u += t[k] - '0';  // caught
    auto in = std::istringstream(text);
    in >> d;  // caught
    auto braced{std::istringstream(text)};
    braced >> d;  // caught
    // Not digits gathered: a scale grown tenfold, then another name added to.
    double h = 10;
    h *= 10;
    d += h;
}

// A reader's number taken with a stand-in for a refused text.
double Fallbacks(const std::string& text) {
    double a = appkit::ReadTypedNumber(text).Number().value_or(0.0);  // caught
    const appkit::FileNumber n = appkit::ReadFileNumber(text);
    a += n.Leading().value_or(1.0);  // caught
    a += n.Whole().value_or(2.0);    // number-reader: a figure this tree wrote itself
    const std::optional<double> plain;
    return a + plain.value_or(3.0);
}

// Digits gathered by a fold, by a named ten, and right to left by a place
// value grown tenfold.
constexpr long kTen = 10;
long Folds(const std::string& t) {
    long v = std::accumulate(t.begin(), t.end(), 0L, [](long a, char c) { return a * 10 + (c - '0'); });  // caught
    v += std::accumulate(t.begin(), t.end(), 0L, [](long a, char c) {
        return (10L * a) + (c - '0');  // caught
    });
    for (const char c : t) v = v * kTen + (c - '0');  // caught
    long w = 0;
    for (const char c : t) {
        w *= kTen;
        w += c - '0';  // caught
    }
    long place = 1;
    for (auto it = t.rbegin(); it != t.rend(); ++it) {
        v += (*it - '0') * place;  // caught
        place *= 10;
    }
    long r = 0, scale = 1;
    for (auto it = t.rbegin(); it != t.rend(); ++it) {
        scale *= 10;
        r = r + scale * (*it - '0');  // caught
    }
    // Not digits gathered: a hash of another base, a product by a tenfold
    // scale that adds to nothing, a name given ten then used apart.
    long h = std::accumulate(t.begin(), t.end(), 0L, [](long a, char c) { return a * 31 + c; });
    const long grown = kTen * place;
    const int tens = 10;
    return v + w + r + h + grown + tens;
}

// Ten named by a brace and by the preprocessor.
#define TEN 10
long NamedTens(const std::string& t) {
    int base{10};
    long v = 0;
    for (const char c : t) v = v * TEN + (c - '0');   // caught
    for (const char c : t) v = base * v + (c - '0');  // caught
    return v;
}

// The two steps three lines apart are caught; four lines apart, the line
// that adds is read as another step.
long Apart(const char* t) {
    long v = 0, u = 0;
    v *= 10;
    u += 1;
    u += 2;
    v += t[0] - '0';  // caught
    u *= 10;
    v += 1;
    v += 2;
    v += 3;
    u += t[1] - '0';
    return v + u;
}

// Qt's input box reading a number itself, in its locale.
double AskedNumbers(QWidget* parent, QInputDialog& box) {
    double d = QInputDialog::getDouble(parent, "Rate", "Rate?", 1.0);  // caught
    d += QInputDialog::getInt(parent, "Count", "How many?", 1);        // caught
    d += box.doubleValue();                                            // caught
    d += box.intValue();                                               // caught
    const QString text = QInputDialog::getText(parent, "Name", "Name?");
    return d + PrintValue(text);
}

// A place in a table of ten columns: no digit made from a character.
int Cell(int row, int col) { return row * 10 + col; }
