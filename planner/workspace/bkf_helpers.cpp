/*
 * Turns typed text into doubles, exact four-decimal money, floats and 16-bit whole numbers, and
 * carries out the planner's file, settings, process and file-association chores. Text is read once
 * by the appkit typed-number reader, and money is then built from the digits it found rather than
 * from a double. Failures on disk are appended to an error log, one line in aligned columns per
 * error, in the folder set by setErrorLogFolder or, when none is set, the planner's data folder.
 * Settings go through the SettingsStore interface, held in memory or in an ini file, and both the
 * recent-file list and the association answer are kept there. RunAndWait starts a program in its
 * own process group and waits for it, with a timeout and a cancel poll.
 */
#include "bkf_helpers.h"

#include "aktext.h"
#include "bkf_format.h"
#include "bkf_filerecord.h"
#include "fileio.h"
#include "inifile.h"
#include "akcase.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cfloat>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace bkf {

// ---------------------------------------------------------------- numbers

namespace {

// Only the Amounts rule sets the reader's flag; every other EntryRules value passes false.
appkit::TypedNumber readTyped(std::string_view text, EntryRules rules) {
    return appkit::ReadTypedNumber(text, appkit::TypedNumberRules{rules == EntryRules::Amounts});
}

// Money from the digits as written, the exponent moving the point: 4
// decimals kept, the rest rounded half to even; none beyond the range of
// money.
std::optional<Money> moneyFromDigits(const appkit::TypedNumber& n) {
    // Whole and fraction digits are joined, and the point's place is tracked apart. For
    // "12.345e1": digits "12345", point 2 + 1 = 3, keptLength 7, kept "1234500", raw 1234500,
    // which is 123.45 at four decimals.
    std::string digits = n.WholeDigits() + n.FractionDigits();
    // Where the point stands in the digits, and where it stands for
    // money's four decimals (both after the leading zeros are dropped).
    const std::size_t nz = digits.find_first_not_of('0');
    // With no non-zero digit, or no digit at all, the result is zero money; a "-" sign is dropped
    // there, so "-0.00" reads as plain zero.
    if (nz == std::string::npos) return Money();
    const long long point = static_cast<long long>(n.WholeDigits().size()) - static_cast<long long>(nz) + n.Exponent();
    digits.erase(0, nz);
    // keptLength counts the digits that fall at or above money's fourth decimal, that is, the
    // digits of the raw count of ten-thousandths.
    const long long keptLength = point + 4;
    if (keptLength > 19) return std::nullopt;  // the first digit alone is beyond 10^19
    std::string kept, rest;
    // For "0.000001" the point is -5 and keptLength is -1, so every digit lies below 0.00005 and
    // the figure rounds to zero.
    if (keptLength < 0) {
        kept = "0";
        rest = "0";  // below half of money's last decimal
    } else if (keptLength >= static_cast<long long>(digits.size())) {
        // When digits run short, the raw count is padded with zeros: "12.3" gives digits "123",
        // keptLength 6, kept "123000".
        kept = digits + std::string(static_cast<std::size_t>(keptLength) - digits.size(), '0');
    } else {
        kept = digits.substr(0, static_cast<std::size_t>(keptLength));
        rest = digits.substr(static_cast<std::size_t>(keptLength));
    }
    // kept is empty only when keptLength is 0. The first digit is then money's fifth decimal, raw
    // is 0 and that digit alone decides the rounding, so "0.00006" gives raw 1.
    if (kept.empty()) kept = "0";
    // The sign is read together with the digits, so raw already carries the number's sign and a
    // rounding step below moves it away from zero. A reading that gives no whole number makes the
    // text no money.
    const std::optional<long long> whole = appkit::ReadFileWholeNumber((n.Negative() ? "-" : "") + kept).Whole();
    if (!whole) return std::nullopt;
    long long raw = *whole;
    if (!rest.empty()) {
        bool up = false;
        // Half to even on the raw count. A first dropped digit above 5 rounds up. Exactly 5 rounds
        // up when any later digit is non-zero, and otherwise only when raw is odd: "0.00015" gives
        // raw 2, and "0.00025" stays at 2.
        if (rest[0] > '5')
            up = true;
        else if (rest[0] == '5')
            up = rest.find_first_not_of('0', 1) != std::string::npos || raw % 2 != 0;
        if (up) {
            // A step past the largest or smallest raw count would overflow, so the figure is
            // refused as beyond money.
            if (raw == (n.Negative() ? INT64_MIN : INT64_MAX)) return std::nullopt;
            raw += n.Negative() ? -1 : 1;
        }
    }
    return Money::fromRaw(raw);
}

// Reason given when the text reads as a number but its digits do not fit in money.
constexpr const char* kBeyondMoney = "The number is too large to be held.";

}  // namespace

// The reason is written only on failure and only when a pointer is given; the value returned is
// the reader's Number() in either case.
std::optional<double> typedNumber(std::string_view text, EntryRules rules, std::string* reason) {
    const appkit::TypedNumber n = readTyped(text, rules);
    if (!n.Ok() && reason) *reason = n.Reason();
    return n.Number();
}

// Money is made from the written digits, not from the double, so "0.1" becomes exactly 1000
// ten-thousandths with no binary rounding.
std::optional<Money> typedMoney(std::string_view text, EntryRules rules, std::string* reason) {
    const appkit::TypedNumber n = readTyped(text, rules);
    if (!n.Ok()) {
        if (reason) *reason = n.Reason();
        return std::nullopt;
    }
    const std::optional<Money> m = moneyFromDigits(n);
    if (!m && reason) *reason = kBeyondMoney;
    return m;
}

// Amounts rules are used here; out keeps its old value when the text is refused.
bool parseNumber(std::string_view text, double& out) {
    const auto v = typedNumber(text, EntryRules::Amounts);
    if (v) out = *v;
    return v.has_value();
}

// Unlike SafeCur, the figure passes through a double first, so digits beyond a double's precision
// are lost before Money::fromDouble. A magnitude whose ten-thousandths reach 2^63 (the double
// nearest the limit written) gives zero, and so does unreadable text.
Money SafeCurViaDbl(std::string_view text, EntryRules rules) {
    const auto v = typedNumber(text, rules);
    if (!v || std::fabs(*v) * 10000.0 >= 9223372036854775807.0) return Money();
    return Money::fromDouble(*v);
}

// Any refusal, whether unreadable text or a figure beyond money, gives zero.
Money SafeCur(std::string_view text, EntryRules rules) { return typedMoney(text, rules).value_or(Money()); }

float SafeSng(std::string_view text, EntryRules rules) {
    const auto v = typedNumber(text, rules);
    // A figure beyond the float range gives 0 instead of an infinity.
    if (!v || std::fabs(*v) > FLT_MAX) return 0.0f;
    return static_cast<float>(*v);
}

int16_t SafeInt(std::string_view text, EntryRules rules) {
    // A fraction is no whole number: refused like any other text, never
    // rounded to a neighbour.
    const auto v = typedNumber(text, rules);
    // Only whole figures in the int16_t range pass: "12.5" and "40000" give 0, while "-32768"
    // gives -32768.
    if (!v || *v != std::floor(*v) || *v > 32767.0 || *v < -32768.0) return 0;
    return static_cast<int16_t>(*v);
}

// ---------------------------------------------------------------- paths

std::string FileFromPath(std::string_view path) {
    // Only '/' separates. A path ending in '/' gives an empty name, and a path with no '/' is
    // returned whole.
    std::size_t p = path.rfind('/');
    return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

// The text is trimmed first; empty text gives no parts, and any other text gives at least one.
// Quotes are dropped, a separator inside them is kept, and "" inside quotes stands for one quote:
// with sep ' ', a "b c" d gives a, b c and d. Two separators in a row give an empty part, and an
// unclosed quote runs to the end.
std::vector<std::string> SplitCmdLine(std::string_view text, char sep) {
    std::string t = TrimFixStr(text);
    std::vector<std::string> parts;
    if (t.empty()) return parts;
    parts.emplace_back();
    bool quoted = false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (!quoted) {
            if (c == '"')
                quoted = true;
            else if (c == sep)
                parts.emplace_back();
            else
                parts.back() += c;
        } else if (c == '"') {
            if (i + 1 < t.size() && t[i + 1] == '"') {
                parts.back() += '"';
                ++i;
            } else
                quoted = false;
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

// Creates each folder named before the last '/' but never the final part, so a file path makes
// only its parent folders: "/a/b/c.txt" handles "/a/" and then "/a/b/". Empty parts from "//" are
// skipped, and a relative path starts from the current folder.
int16_t MakePath(const std::string& path) {
    std::string cur = !path.empty() && path[0] == '/' ? "/" : "";
    std::string rest = path.substr(cur.size());
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t p = rest.find('/', start);
        if (p == std::string::npos) {
            // The last part is a file name unless the path ends with "/".
            break;
        }
        parts.push_back(rest.substr(start, p - start));
        start = p + 1;
    }
    int16_t created = 0;
    for (const std::string& part : parts) {
        if (part.empty()) continue;
        cur += part + "/";
        struct stat st {};
        // A folder already there is passed over. mkdir's EEXIST is not logged, which covers a
        // folder made elsewhere between the stat and the mkdir.
        if (::stat(cur.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        // created is set before mkdir, so a 1 reports that some folder was missing, whether or not
        // it was then made; 0 means all were there.
        created = 1;
        if (::mkdir(cur.c_str(), 0777) != 0 && errno != EEXIST)
            LogError(errorNumberFromErrno(errno), "modNew", "MakePath");
    }
    return created;
}

// Returns "" when a file can be made, written, closed and removed in the folder; otherwise it
// returns a message with CRLF breaks that names the file. mkstemps keeps the 4-character ".tmp"
// suffix and replaces the XXXXXX in place, which is why the name is a writable char buffer.
std::string TestFolderAccess(const std::string& folder) {
    std::string tmpl = folder;
    if (!tmpl.empty() && tmpl.back() != '/') tmpl += '/';
    tmpl += "BKF.XXXXXX.tmp";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    // The lambda reads name when it is called, so after mkstemps the message shows the name that
    // was actually made.
    auto fail = [&](int e) {
        return "Read/Write test failed on file: \r\n" + std::string(name.data()) + "\r\n" +
               errorDescription(errorNumberFromErrno(e)) + "\r\n\r\n";
    };
    int fd = ::mkstemps(name.data(), 4);
    if (fd < 0) return fail(errno);
    const char line[] = "This file can be deleted\r\n";
    ssize_t n = ::write(fd, line, sizeof line - 1);
    // errno is saved before close can change it. A close failure counts only when the write itself
    // did not fail, and then close's errno is reported.
    int e = errno;
    if (::close(fd) != 0 && n >= 0) {
        n = -1;
        e = errno;
    }
    // A short write is reported as ENOSPC and a failed one by its own errno; in both cases the
    // file is removed first.
    if (n != static_cast<ssize_t>(sizeof line - 1)) {
        // named-write: the test file this function made itself (mkstemps)
        ::unlink(name.data());
        return fail(n < 0 ? e : ENOSPC);
    }
    // named-write: the test file this function made itself (mkstemps)
    if (::unlink(name.data()) != 0) return fail(errno);
    return {};
}

// Binary mode keeps the bytes as they are. On failure, data is left untouched and error holds
// text; an open failure is described from errno as the failed open left it.
bool readWholeFile(const std::string& path, std::string& data, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = errorDescription(errorNumberFromErrno(errno));
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        error = errorDescription(kErrFileIO);
        return false;
    }
    data = ss.str();
    return true;
}

// Returns "" on success; otherwise it returns the writer's message with its first letter made
// upper case.
std::string writeFileAtomically(const std::string& path, std::string_view data) {
    const fileio::WriteResult r = fileio::WriteFileAtomically(path, data);
    if (r.ok()) return {};
    std::string why = r.message;
    why[0] = appkit::AsciiUpper(why[0]);
    return why;
}

// ---------------------------------------------------------------- error log

namespace {
// A function-local static, made on first use; while it is empty, the log goes to the data folder.
std::string& logFolder() {
    static std::string folder;
    return folder;
}
}  // namespace

void setErrorLogFolder(const std::string& folder) { logFolder() = folder; }

std::string errorLogFolder() { return logFolder().empty() ? plannerDataFolder() : logFolder(); }

std::string errorLogFile() {
    std::string folder = errorLogFolder();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + "errorlog.txt";
}

// Any number outside the four known ones gets the generic text.
std::string errorDescription(int16_t number) {
    switch (number) {
        case kErrFileNotFound: return "File not found";
        case kErrFileIO: return "Device I/O error";
        case kErrPermission: return "Permission denied";
        case kErrPathNotFound: return "Path not found";
        default: return "Application-defined or object-defined error";
    }
}

// Several errno values share one number: EACCES, EPERM and EROFS all become the permission error,
// and EIO and ENOSPC both become the I/O error.
int16_t errorNumberFromErrno(int e) {
    switch (e) {
        case ENOENT: return kErrFileNotFound;
        case EACCES:
        case EPERM:
        case EROFS: return kErrPermission;
        case ENOTDIR: return kErrPathNotFound;
        case EIO:
        case ENOSPC: return kErrFileIO;
        default: return kErrOther;
    }
}

// Items are set in columns of 14: each item after the first starts at the next multiple of 14 past
// the text so far, always at least one space on. A 19-character date puts the module at 28;
// "modNew" then ends at 34, so the procedure starts at 42. A number that is not negative gets a
// leading space, so 57 and -57 line up.
std::string formatLogLine(double oleNowValue, int16_t number, const std::string& module, const std::string& procedure) {
    std::string num = (number < 0 ? "" : " ") + std::to_string(number) + " ";
    const std::string items[] = {formatGeneralDate(oleNowValue), module, procedure, num, errorDescription(number)};
    std::string line;
    for (std::size_t i = 0; i < 5; ++i) {
        if (i > 0) {
            std::size_t next = (line.size() / 14 + 1) * 14;
            line.append(next - line.size(), ' ');
        }
        line += items[i];
    }
    return line;
}

// Never throws to its caller and returns 0 on every path; a log that cannot be opened is passed
// over silently. Each line ends with CRLF.
int16_t LogError(int16_t number, const std::string& module, const std::string& procedure) {
    try {
        std::FILE* f = fileio::OpenStreamFile(errorLogFile(), fileio::StreamMode::Append);
        if (!f) return 0;
        std::string line = formatLogLine(oleNow(), number, module, procedure) + "\r\n";
        std::fwrite(line.data(), 1, line.size(), f);
        std::fclose(f);
    } catch (...) {}
    return 0;
}

// Works like LogError, but the note follows the date after two spaces, with no columns.
void LogNote(const std::string& text) {
    try {
        std::FILE* f = fileio::OpenStreamFile(errorLogFile(), fileio::StreamMode::Append);
        if (!f) return;
        std::string line = formatGeneralDate(oleNow()) + "  " + text + "\r\n";
        std::fwrite(line.data(), 1, line.size(), f);
        std::fclose(f);
    } catch (...) {}
}

// Cells are trimmed and joined by tabs, and each row ends in CRLF; an empty row gives a bare CRLF.
std::string tableText(const std::vector<std::vector<std::string>>& cells) {
    std::string out;
    for (const auto& row : cells) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0) out += '\t';
            out += TrimFixStr(row[c]);
        }
        out += "\r\n";
    }
    return out;
}

// ---------------------------------------------------------------- folders

namespace {
// An unset or empty variable gives the fallback.
std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}
std::string home() { return envOr("HOME", "/tmp"); }
}  // namespace

std::string userDataHome() { return envOr("XDG_DATA_HOME", home() + "/.local/share"); }
std::string userConfigHome() { return envOr("XDG_CONFIG_HOME", home() + "/.config"); }
// The data folder ends in '/', so errorLogFile adds none to it.
std::string plannerDataFolder() { return userDataHome() + "/Brackenfold Planner/"; }
std::string plannerSettingsFile() { return userConfigHome() + "/Brackenfold Planner/bkf.ini"; }

// ---------------------------------------------------------------- settings

bool MemorySettings::get(const std::string& section, const std::string& name, std::string& value) const {
    // A missing section or name gives false and leaves value as it was.
    auto s = values.find(section);
    if (s == values.end()) return false;
    auto v = s->second.find(name);
    if (v == s->second.end()) return false;
    value = v->second;
    return true;
}

bool MemorySettings::put(const std::string& section, const std::string& name, const std::string& value) {
    // Section and name are made on demand and an earlier value is overwritten, so a put in memory
    // cannot fail.
    values[section][name] = value;
    return true;
}

// The file is read once, here. A refused read is kept as text in refused_, and every later put
// then stops before flushing; the profile is still built from what was read.
IniSettingsFile::IniSettingsFile(std::string path) : path_(std::move(path)), note_(path_, kSettingsFileRole) {
    const SettingsFileRead file = ReadSettingsFile(path_);
    if (file.state == SettingsFileRead::Refused) refused_ = file.why;
    profile_ = std::make_unique<Profile>("", path_.c_str(), file);
}

IniSettingsFile::~IniSettingsFile() = default;

// SetSection moves the profile's current section even though get is const, so each get and put
// sets it first. HasKey tells a missing key from an empty value.
bool IniSettingsFile::get(const std::string& section, const std::string& name, std::string& value) const {
    profile_->SetSection(section.c_str());
    if (!profile_->HasKey(name.c_str())) return false;
    value = profile_->GetString(name.c_str());
    return true;
}

// The steps run in order: refuse text that cannot be a line, set the value in the profile, stop if
// the file was refused at reading, make the folders, then flush. Returns true only when the file
// was written.
bool IniSettingsFile::put(const std::string& section, const std::string& name, const std::string& value) {
    // A line of the file cannot carry a line break, a name with "=" or a
    // section name with "]".
    if (value.find_first_of("\r\n") != std::string::npos || name.find_first_of("=\r\n") != std::string::npos ||
        section.find_first_of("]\r\n") != std::string::npos)
        return false;
    profile_->SetSection(section.c_str());
    profile_->WriteString(name.c_str(), value.c_str());
    // A file that was not read is not replaced by what the program knows.
    if (!refused_.empty()) {
        tell(refused_);
        return false;
    }
    // MakePath on the file's own path makes only its folders, not the file.
    MakePath(path_);
    std::string reason;
    bool readOnly = false;
    if (profile_->Flush(&reason, &readOnly)) return true;
    // Told here, once; the values stay for this run.
    profile_->ForgetChanges();
    tell(readOnly ? ReadOnlySettingsText(path_) : SettingsSaveFailedText(path_, reason));
    return false;
}

// A refusal met in the constructor, before any notice existed, is told now.
void IniSettingsFile::setNotice(std::function<void(const std::string& text)> notice) {
    notice_ = std::move(notice);
    if (!refused_.empty()) tell(refused_);
}

// Only the first text told while a notice is set reaches the user. A text told before any notice
// is set is dropped without using up that single telling.
void IniSettingsFile::tell(const std::string& text) {
    // The user hears of it once.
    if (told_ || !notice_) return;
    told_ = true;
    notice_(text);
}

// A stored empty value counts as missing. The default is then written back only when it is
// non-blank, and PutRegistryStr trims it in place, so a default " x " is stored and returned as
// "x"; a blank default is returned as given and nothing is written.
std::string getRegStr(SettingsStore& store, const std::string& section, const std::string& name,
                      const std::string& def) {
    std::string v;
    if (store.get(section, name, v) && !v.empty()) return v;
    std::string d = def;
    if (!TrimFixStr(d).empty()) PutRegistryStr(store, section, name, d);
    return d;
}

// Trims the caller's string in place before storing it; a store that refuses the value is logged
// as an I/O error under "modNew".
void PutRegistryStr(SettingsStore& store, const std::string& section, const std::string& name, std::string& text) {
    text = TrimFixStr(text);
    if (!store.put(section, name, text)) LogError(kErrFileIO, "modNew", "PutRegistryStr");
}

// ---------------------------------------------------------------- recent files

void RecentFiles::AddLast(std::string_view path) {
    // Four slots, newest first. A path already listed moves to the front; a new one pushes the
    // others down and the fourth drops out. [A,B,C,D] with C gives [C,A,B,D], and with E gives
    // [E,A,B,C].
    std::string p = TrimFixStr(path);
    for (int i = 0; i < 4; ++i) {
        if (paths[static_cast<std::size_t>(i)] == p) {
            OrderLast(i);
            return;
        }
    }
    for (int k = 3; k > 0; --k) paths[static_cast<std::size_t>(k)] = paths[static_cast<std::size_t>(k - 1)];
    paths[0] = p;
}

// Moves slot n to the front and shifts the slots before it down one; the slots after n stay put.
// An n out of range is ignored.
void RecentFiles::OrderLast(int n) {
    if (n < 0 || n > 3) return;
    std::string keep = paths[static_cast<std::size_t>(n)];
    for (int k = n; k > 0; --k) paths[static_cast<std::size_t>(k)] = paths[static_cast<std::size_t>(k - 1)];
    paths[0] = TrimFixStr(keep);
}

// Reads FILE0 to FILE3 of section FILES. A missing or empty entry gives "", and since the default
// is blank, nothing is written.
void RecentFiles::GetLastFiles(SettingsStore& store) {
    for (int i = 0; i < 4; ++i)
        paths[static_cast<std::size_t>(i)] = getRegStr(store, "FILES", "FILE" + std::to_string(i), "");
}

void RecentFiles::OrderINISave(SettingsStore& store) {
    for (int i = 0; i < 4; ++i) {
        const std::string name = "FILE" + std::to_string(i);
        std::string held;
        std::string& slot = paths[static_cast<std::size_t>(i)];
        // Every other slot is written, even when empty, which clears an entry stored earlier;
        // PutRegistryStr also trims the slot in place.
        if (TrimFixStr(slot).empty() && !store.get("FILES", name, held)) continue;  // an unused slot nobody set
        PutRegistryStr(store, "FILES", name, slot);
    }
}

// The number i + 1 comes after "&", then three spaces and the trimmed path: slot 0 holding
// /x/a.bkf gives "&1   /x/a.bkf".
std::string RecentFiles::caption(int i) const {
    return "&" + std::to_string(i + 1) + "   " + TrimFixStr(paths[static_cast<std::size_t>(i)]);
}

// ---------------------------------------------------------------- processes

RunOutcome RunAndWait(const std::string& program, const std::vector<std::string>& args,
                      const std::string& workingFolder, std::chrono::milliseconds timeout,
                      const std::function<bool()>& poll,
                      const std::function<std::chrono::steady_clock::time_point()>& clock) {
    // A status pipe tells whether exec succeeded: its write end closes on exec, so the parent
    // reads end-of-file, while a failed chdir or exec sends the child's errno. poll returning
    // false cancels, and a positive timeout limits the wait, measured by clock when one is given.
    // Cancel or timeout kills the whole group with SIGKILL and reaps the child, leaving exitCode
    // and signal unset.
    RunOutcome out;
    auto now = [&clock] { return clock ? clock() : std::chrono::steady_clock::now(); };
    // Everything the child needs is prepared before fork.
    std::vector<std::string> store;
    store.push_back(program);
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into store, which must stay alive and unchanged until execv; data() of a
    // non-const string gives the writable char* that execv takes.
    for (std::string& s : store) argv.push_back(s.data());
    argv.push_back(nullptr);

    int pipefd[2];
    // Both ends are close-on-exec, which is what lets a successful exec close the child's write
    // end.
    if (::pipe2(pipefd, O_CLOEXEC) != 0) {
        out.error = std::strerror(errno);
        return out;
    }
    pid_t pid = ::fork();
    if (pid < 0) {
        out.error = std::strerror(errno);
        ::close(pipefd[0]);
        ::close(pipefd[1]);
        return out;
    }
    // setpgid is called in both child and parent, so the group exists whichever of them runs
    // first.
    if (pid == 0) {
        ::setpgid(0, 0);
        // No handles of the planner are passed on: everything above the
        // standard streams closes on exec (the status pipe included).
        if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
            for (int fd = 3; fd < 4096; ++fd)
                if (fd != pipefd[1]) ::close(fd);
        int err = 0;
        // chdir happens in the child, so the planner's own working folder never changes.
        if (!workingFolder.empty() && ::chdir(workingFolder.c_str()) != 0)
            err = errno;
        else {
            ::execv(program.c_str(), argv.data());
            err = errno;
        }
        // The errno of the failed step goes through the pipe, and the child ends with 127 through
        // _exit, which runs no exit handlers.
        ssize_t w = ::write(pipefd[1], &err, sizeof err);
        (void)w;
        ::_exit(127);
    }
    ::setpgid(pid, pid);
    ::close(pipefd[1]);
    int childErr = 0;
    ssize_t n;
    // A read interrupted by a signal is retried. A full int means the child failed before or at
    // exec; end-of-file means exec went through.
    do n = ::read(pipefd[0], &childErr, sizeof childErr);
    while (n < 0 && errno == EINTR);
    ::close(pipefd[0]);
    if (n == static_cast<ssize_t>(sizeof childErr)) {
        int st;
        ::waitpid(pid, &st, 0);
        // ENOENT is blamed on the folder only when a folder was given and it does not exist;
        // otherwise it is blamed on the program. The child has already been reaped.
        out.error = (childErr == ENOENT && !workingFolder.empty() && ::access(workingFolder.c_str(), F_OK) != 0)
                        ? "Cannot enter the folder " + workingFolder + ": " + std::strerror(childErr)
                        : "Cannot start " + program + ": " + std::strerror(childErr);
        return out;
    }
    out.started = true;
    auto t0 = now();
    int status = 0;
    while (true) {
        // WNOHANG returns 0 while the child runs. An interrupted call goes round again, and any
        // other error ends the wait with status as it stands.
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (r < 0 && errno != EINTR) break;
        bool stop = false;
        // poll is asked first, so a cancel wins over a timeout in the same round.
        if (poll && !poll()) {
            out.cancelled = true;
            stop = true;
        } else if (timeout.count() > 0 && now() - t0 > timeout) {
            out.timedOut = true;
            stop = true;
        }
        if (stop) {
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            // SIGKILL goes to the group, which reaches the program's own children, and to the
            // child itself. The reap is retried on EINTR so that no zombie stays.
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
            return out;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(status)) out.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) out.signal = WTERMSIG(status);
    return out;
}

// A signal takes precedence over the exit code. The text reads "signal 9", followed by strsignal's
// name in parentheses when the system gives one.
std::string endingText(const RunOutcome& r) {
    if (r.signal != 0) {
        const char* name = ::strsignal(r.signal);
        return "signal " + std::to_string(r.signal) + (name ? std::string(" (") + name + ")" : std::string());
    }
    return "exit status " + std::to_string(r.exitCode);
}

// ---------------------------------------------------------------- association

AssociationFiles associationPaths(const std::string& dataHome) {
    // Both files lie under dataHome: the MIME package first, then the desktop entry.
    return {dataHome + "/mime/packages/brackenfold-planner.xml",
            dataHome + "/applications/brackenfold-planner.desktop"};
}

// The extension is listed as a glob in both upper and lower case.
std::string associationMimeXml() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"application/x-brackenfold-project\">\n"
           "    <comment>Brackenfold Planner</comment>\n"
           "    <glob pattern=\"*.BKF\"/>\n"
           "    <glob pattern=\"*.bkf\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

// Example: /opt/a b$/p% becomes /opt/a b\$/p%% after the first pass, and Exec="/opt/a b\\$/p%%" %f
// after the second.
std::string associationDesktopEntry(const std::string& programPath) {
    // Quoted argument of Exec: \ " ` $ escaped inside the quotes, then every
    // backslash doubled by the desktop file's own string escaping; % doubled.
    std::string q;
    for (char c : programPath) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') q += '\\';
        if (c == '%') q += '%';
        q += c;
    }
    std::string exec;
    for (char c : q) {
        if (c == '\\') exec += '\\';
        exec += c;
    }
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Brackenfold Planner\n"
           "Exec=\"" +
           exec +
           "\" %f\n"
           "MimeType=application/x-brackenfold-project;\n"
           "Terminal=false\n"
           "NoDisplay=false\n";
}

bool isPlannersDesktopEntry(std::string_view text) {
    // The entry built around a one-character "\n" path, which no escaping touches, marks where a
    // program path goes. head is everything up to and including Exec's opening quote, and tail is
    // everything from the closing quote on. Text passes when it starts with head, ends with tail
    // and has no line break between them, so the entry for any one-line program path matches.
    const std::string any = associationDesktopEntry("\n");  // the entry round a program path
    const std::size_t at = any.find("\n\" %f");
    const std::string_view head = std::string_view(any).substr(0, at), tail = std::string_view(any).substr(at + 1);
    return text.size() >= head.size() + tail.size() && text.substr(0, head.size()) == head &&
           text.substr(text.size() - tail.size()) == tail &&
           text.substr(head.size(), text.size() - head.size() - tail.size()).find('\n') == std::string_view::npos;
}

namespace {

// What lies at a name of the association, judged without following a link
// there: nothing, the planner's own file (by what `own` says of its bytes),
// or something else, kept, with why.
struct AssociationFile {
    std::string path;
    fileio::FileIdentity identity;  // what a save may replace: the file, or the free name
    std::string kept;               // why what is there is not replaced; "" when it may be
};

AssociationFile judgeAssociationFile(const std::string& path, const std::function<bool(std::string_view)>& own) {
    AssociationFile f{path, {}, {}};
    // O_NOFOLLOW makes a link at the name fail with ELOOP instead of being followed, and
    // O_NONBLOCK keeps a FIFO there from blocking the open. A free name records its identity
    // through IdentityOf. A link is described with its target, which readlink returns without a
    // terminating NUL, hence the explicit length.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) {
            f.identity = fileio::IdentityOf(path);
        } else if (error == ELOOP) {
            char target[4096];
            const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
            f.kept = "it is a link" + (n > 0 ? " to " + std::string(target, static_cast<std::size_t>(n)) : "") +
                     ", which the planner does not follow";
        } else {
            f.kept = std::string("it cannot be read (") + std::strerror(error) + ")";
        }
        return f;
    }
    struct stat st {};
    std::string text;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // A regular file over 65536 bytes is left unread and judged on empty text, which neither of
    // the checks used here accepts, so such a file is kept.
    if (regular && st.st_size <= 65536) {
        char buffer[65536];
        // Reads to end-of-file and retries on EINTR; any other error stops the read with what has
        // been read so far.
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    if (!regular)
        f.kept = "it is not a regular file";
    else if (!own(text))
        f.kept = "it is not the planner's own: another program or a hand wrote it";
    else
        f.identity = fileio::FileIdentity{true, st.st_dev, st.st_ino, {}};
    return f;
}

}  // namespace

// Present only when both files can be read and match, byte for byte, what would be written for
// this programPath; a program at another path counts as absent.
bool associationPresent(const std::string& dataHome, const std::string& programPath) {
    AssociationFiles f = associationPaths(dataHome);
    std::string a, b, err;
    return readWholeFile(f.mimeXml, a, err) && a == associationMimeXml() && readWholeFile(f.desktopEntry, b, err) &&
           b == associationDesktopEntry(programPath);
}

// Any stored answer, yes or no, stops the question; without one, the question comes only when the
// files are not already in place.
bool shouldAskAssociation(const SettingsStore& store, const std::string& dataHome, const std::string& programPath) {
    std::string answered;
    if (store.get("ASSOCIATION", "Answered", answered) && !answered.empty()) return false;
    return !associationPresent(dataHome, programPath);
}

std::string recordAssociationAnswer(SettingsStore& store, bool yes, const std::string& dataHome,
                                    const std::string& programPath) {
    // A no is stored and nothing is written.
    if (!yes) {
        store.put("ASSOCIATION", "Answered", "no");
        return {};
    }
    // The folders are made first, for the writes below.
    AssociationFiles f = associationPaths(dataHome);
    MakePath(f.mimeXml);
    MakePath(f.desktopEntry);
    // Both judged before either is written: a file at either name that is
    // not the planner's own keeps its bytes, and so does the other name.
    const AssociationFile files[] = {
        judgeAssociationFile(f.mimeXml, [](std::string_view text) { return text == associationMimeXml(); }),
        judgeAssociationFile(f.desktopEntry, isPlannersDesktopEntry)};
    // When either file is kept, nothing is written and no answer is stored, so the question comes
    // again at the next start.
    for (const AssociationFile& file : files)
        if (!file.kept.empty())
            return "The .BKF files were not associated with the planner: " + file.path + " is kept as it is, since " +
                   file.kept + ". Move it away for the planner to write its own; it asks again at its next start.";
    // The yes is stored before the writes, so it stays even when a write below fails.
    store.put("ASSOCIATION", "Answered", "yes");
    const std::string contents[] = {associationMimeXml(), associationDesktopEntry(programPath)};
    for (std::size_t i = 0; i < 2; ++i) {
        // Only the file judged is written: a link or a file put at the name
        // meanwhile is refused.
        const fileio::ExpectedSaveTarget judged(files[i].path, files[i].identity);
        if (std::string e = writeFileAtomically(files[i].path, contents[i]); !e.empty()) return e;
    }
    return {};
}

// The scheme matches in any case and must be followed by at least one character. Any space,
// control byte or DEL refuses the text, while bytes of 0x80 and above pass.
bool isWebAddress(std::string_view text) {
    auto starts = [&](std::string_view p) { return text.size() > p.size() && appkit::StartsNoCase(text, p); };
    if (!(starts("http://") || starts("https://"))) return false;
    for (unsigned char c : text)
        if (c <= ' ' || c == 0x7F) return false;
    return true;
}

// Accepts a bare file name with at least one character before a .pdf extension in any case, and no
// '/', '\', ':', ".." or control character: "a.PDF" passes, while "x..pdf" and "/a.pdf" do not.
bool isPlainPdfName(std::string_view text) {
    if (text.size() < 5 || text.find_first_of("/\\:") != std::string_view::npos) return false;
    if (text == ".." || text.find("..") != std::string_view::npos) return false;
    const std::string_view ext = text.substr(text.size() - 4);
    for (unsigned char c : text)
        if (c < ' ') return false;
    return appkit::EqualNoCase(ext, ".pdf");
}

}  // namespace bkf
