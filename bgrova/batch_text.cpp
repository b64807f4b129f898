#include "batch_text.h"

#include "fileio.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <algorithm>
#include <vector>

#include "aktext.h"
#include "akcase.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

std::string BatchFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = appkit::vcfmt(format, args);
    va_end(args);
    return out;
}

std::string FloatFigure(float value) { return appkit::StatedFigure("%.0f", value); }

std::string ShownText(std::string_view text) {
    std::string shown;
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '\t')
            shown += "\\t";
        else if (byte < 0x20 || byte == 0x7F)
            shown += BatchFormat("\\x%02X", byte);
        else
            shown += c;
    }
    return shown;
}

std::string FieldText(std::string_view line, const ColumnRange& range) {
    const int start = range.start;
    int end = range.end;
    if (start < 0 || end < start) return {};
    if (end - start + 1 > 255) end = start + 254;
    if (static_cast<std::size_t>(start) >= line.size()) return {};
    const std::size_t last = std::min<std::size_t>(static_cast<std::size_t>(end), line.size() - 1);
    return std::string(line.substr(static_cast<std::size_t>(start), last - static_cast<std::size_t>(start) + 1));
}

bool IsBlankText(std::string_view text) {
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
    return true;
}

namespace {

// Blanks as the C library's "C" locale knows them, whatever the process
// locale says of other bytes.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The first 19 characters with leading white space removed.
std::string_view NumberText(const std::string& text) {
    std::string_view v(text);
    if (v.size() > 19) v = v.substr(0, 19);
    std::size_t i = 0;
    while (i < v.size() && IsSpace(v[i])) ++i;
    return v.substr(i);
}

// The field's text without the blanks around it.
std::string Trimmed(const std::string& text) {
    std::size_t a = 0, b = text.size();
    while (a < b && IsSpace(text[a])) ++a;
    while (b > a && IsSpace(text[b - 1])) --b;
    return text.substr(a, b - a);
}

// What the reader found in the number text, seen against the whole field:
// a number whose 19 characters were read whole has more after it when the
// field goes on past them.
appkit::FileRead SeenInField(appkit::FileRead read, std::string_view number, const std::string& trimmed) {
    if (read == appkit::FileRead::Whole && number.size() < trimmed.size()) return appkit::FileRead::MoreAfter;
    return read;
}

// A whole-number field read within [lowest, highest].
FieldRead WholeField(std::string_view line, const ColumnRange& range, long long lowest, long long highest,
                     long long& value) {
    const std::string text = FieldText(line, range);
    const std::string_view v = NumberText(text);
    const std::string trimmed = Trimmed(text);
    if (v.empty()) return {FieldOutcome::Blank, appkit::FileRead::Whole, trimmed};
    const appkit::FileWholeNumber n = appkit::ReadFileWholeNumber(v, lowest, highest);
    const std::optional<long long> leading = n.Leading();
    if (!leading) return {FieldOutcome::Invalid, n.outcome, trimmed};
    value = *leading;
    return {FieldOutcome::Number, SeenInField(n.outcome, v.substr(0, n.end), trimmed), trimmed};
}

}  // namespace

FieldRead FieldLong(std::string_view line, const ColumnRange& range, long& value) {
    long long n = 0;
    FieldRead f = WholeField(line, range, LONG_MIN, LONG_MAX, n);
    value = f.outcome == FieldOutcome::Number ? static_cast<long>(n) : 0;
    return f;
}

FieldRead FieldInt(std::string_view line, const ColumnRange& range, int& value) {
    long long n = 0;
    FieldRead f = WholeField(line, range, INT_MIN, INT_MAX, n);
    if (f.outcome == FieldOutcome::Number) value = static_cast<int>(n);
    if (f.outcome == FieldOutcome::Invalid) value = 0;
    return f;
}

FieldRead FieldFloat(std::string_view line, const ColumnRange& range, float& value, int decimals) {
    const std::string text = FieldText(line, range);
    const std::string_view v = NumberText(text);
    const std::string trimmed = Trimmed(text);
    if (v.empty()) return {FieldOutcome::Blank, appkit::FileRead::Whole, trimmed};
    // "nan", "inf" and numbers beyond a float's range are not numbers of a
    // stand: they would pass every range check.
    const appkit::FileNumber n = appkit::ReadFileNumber(v, -FLT_MAX, FLT_MAX);
    const std::optional<double> leading = n.Leading();
    if (!leading) {
        value = 0;
        return {FieldOutcome::Invalid, n.outcome, trimmed};
    }
    value = static_cast<float>(*leading);
    // Told where the float is another figure than the one typed at the
    // decimals shown and its figure says so ("123456789" is held as
    // 123456792, "1e15" as 999999986991104; an area of "12345678.9" as
    // 12345679); a fraction's last binary places ("0.1") are not, nor a
    // figure that reads as typed ("1e38", said "1e+38").
    const double half = 0.5 / std::pow(10.0, std::clamp(decimals, 0, 8));
    const bool rounded = std::fabs(static_cast<double>(value) - *leading) >= half &&
                         appkit::ReadFileNumber(FloatFigure(value)).Whole() != leading;
    return {FieldOutcome::Number, SeenInField(n.outcome, v.substr(0, n.end), trimmed), trimmed, rounded};
}

LetterRead FieldLetter(std::string_view line, const ColumnRange& range) {
    const std::string text = FieldText(line, range);
    const std::string trimmed = Trimmed(text);
    if (trimmed.empty()) return {text.empty() ? '\0' : appkit::AsciiUpper(text[0]), appkit::FileRead::Whole, trimmed};
    return {appkit::AsciiUpper(trimmed[0]), trimmed.size() > 1 ? appkit::FileRead::MoreAfter : appkit::FileRead::Whole,
            trimmed};
}

// ---------------------------------------------------------------------------

std::string OpenFailureText(const std::string& path, const std::string& message) {
    // fileio's words name the file first ("cannot write <path>: ..."): the
    // message they go with names it already.
    std::string why = message;
    if (const std::size_t at = why.find(path + ": "); at != std::string::npos) why.erase(0, at + path.size() + 2);
    return fileio::WithWhatToDo(why);
}

TextFileBuf::~TextFileBuf() { Close(); }

bool TextFileBuf::Open(const std::string& path, const char* mode) {
    Close();
    failed_ = false;
    used_ = 0;
    // Under the rule of every save: no link another user planted is followed.
    std::string refused;
    file_ = fileio::OpenStreamFile(path, mode[0] == 'a' ? fileio::StreamMode::Append : fileio::StreamMode::Replace,
                                   nullptr, &refused);
    openFailure_ = file_ ? std::string() : OpenFailureText(path, refused);
    reason_ = 0;
    if (file_) std::setvbuf(file_, nullptr, _IONBF, 0);
    return file_ != nullptr;
}

void TextFileBuf::Fail() {
    if (!failed_ || reason_ == 0) reason_ = errno;
    failed_ = true;
}

bool TextFileBuf::FlushToFile() {
    if (!file_) {
        used_ = 0;
        return false;
    }
    if (used_ > 0 && std::fwrite(buffer_, 1, used_, file_) != used_) Fail();
    used_ = 0;
    return !failed_;
}

bool TextFileBuf::AppendRaw(const char* bytes, std::size_t n) {
    if (!FlushToFile()) return false;
    if (n > 0 && std::fwrite(bytes, 1, n, file_) != n) Fail();
    return !failed_;
}

bool TextFileBuf::AppendFileContents(const std::string& path) {
    if (!FlushToFile()) return false;
    const int from = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) return false;
    bool ok = std::fflush(file_) == 0;
    const int to = ::fileno(file_);
    // In the kernel first (not for a file opened for appending); what it
    // leaves is read and written here.
    bool kernel = ok;
    while (ok && kernel) {
        const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, std::size_t(1) << 30, 0);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            kernel = false;
        }
    }
    if (ok && !kernel) {
        char block[1 << 16];
        for (;;) {
            const ssize_t n = ::read(from, block, sizeof block);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            for (ssize_t done = 0; done < n;) {
                const ssize_t w = ::write(to, block + done, static_cast<std::size_t>(n - done));
                if (w < 0 && errno == EINTR) continue;
                if (w <= 0) {
                    ok = false;
                    break;
                }
                done += w;
            }
            if (!ok) break;
        }
    }
    if (!ok) Fail();
    ::close(from);
    return ok;
}

bool TextFileBuf::Close() {
    if (!file_) return !failed_;
    FlushToFile();
    if (std::fflush(file_) != 0) Fail();
    if (std::fclose(file_) != 0) Fail();
    file_ = nullptr;
    return !failed_;
}

TextFileBuf::int_type TextFileBuf::overflow(int_type ch) {
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    if (!file_) return traits_type::eof();
    Put(traits_type::to_char_type(ch));
    return ch;
}

std::streamsize TextFileBuf::xsputn(const char* s, std::streamsize n) {
    if (!file_) return 0;
    // Runs without a line end are copied whole; each LF gets its CR.
    const char* p = s;
    const char* const end = s + n;
    while (p < end) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char* stop = lf ? lf : end;
        while (p < stop) {
            if (used_ == sizeof buffer_) FlushToFile();
            const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(stop - p), sizeof buffer_ - used_);
            std::memcpy(buffer_ + used_, p, take);
            used_ += take;
            p += take;
        }
        if (lf) {
            Put('\n');
            ++p;
        }
    }
    return n;
}

int TextFileBuf::sync() {
    if (!file_) return 0;
    if (hold_flushes_) return failed_ ? -1 : 0;
    FlushToFile();
    if (std::fflush(file_) != 0) Fail();
    return failed_ ? -1 : 0;
}
