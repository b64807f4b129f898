// Settings files with Windows private-profile semantics.
#include "inifile.h"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fileio.h"
#include "akcase.h"
#include "aktext.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && (isBlank(s[e - 1]) || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

std::string trim(std::string_view s) { return std::string(trimmed(s)); }

// The name with a-z in capitals: two names match without regard to case
// (equalNoCase) when their capitals are the same.
std::string capitals(const std::string& s) { return appkit::AsciiUpper(s); }

bool equalNoCase(const std::string& a, const std::string& b) { return appkit::EqualNoCase(a, b); }

// The section name of a header line "[name]", or false when the line is none.
bool sectionOf(const std::string& line, std::string* name) {
    const std::string_view t = trimmed(line);
    if (t.size() < 2 || t.front() != '[') return false;
    std::size_t close = t.find(']');
    if (close == std::string_view::npos) return false;
    *name = trim(t.substr(1, close - 1));
    return true;
}

// Key and raw value of a "key=value" line, or false (comments, blanks, text
// without '=').
bool keyOf(const std::string& line, std::string* key, std::string* value) {
    const std::string_view t = trimmed(line);
    if (t.empty() || t[0] == ';' || t[0] == '[') return false;
    std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) return false;
    const std::string_view k = trimmed(t.substr(0, eq));
    if (k.empty()) return false;
    key->assign(k);
    if (value) value->assign(trimmed(t.substr(eq + 1)));
    return true;
}

std::string unquote(const std::string& v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// A value as it is written: as it is when reading gives it back so, else
// (blanks at its ends, which reading trims, or a pair of the same quotes
// around it, which reading strips) inside a pair of double quotes, which
// reading strips again, and only them.
std::string written(const std::string& v) {
    if (unquote(trim(v)) == v) return v;
    return "\"" + v + "\"";
}

struct SettingsNotices {
    std::mutex mutex;
    std::function<void(const std::string&, const std::string&)> notice;
    std::set<std::string> told;
};

SettingsNotices& settingsNotices() {
    static SettingsNotices n;
    return n;
}

struct ValueNotes {
    std::mutex mutex;
    std::vector<SettingsValueNote> all;  // every note of the session, in order
    std::size_t taken = 0;               // how many of them were taken
};

ValueNotes& valueNotes() {
    static ValueNotes n;
    return n;
}

bool sameKey(const SettingsValueNote& a, const std::string& path, const std::string& section, const std::string& key) {
    return a.path == path && equalNoCase(a.section, section) && equalNoCase(a.key, key);
}

// A number as a message shows it: the shortest text that reads back as it.
std::string numberText(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0");
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Whether a user other than this one (or root) may make, remove or rename
// entries of the folder whose status is `folder`.
bool othersMayWrite(const struct stat& folder) {
    const uid_t me = ::geteuid();
    return (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0 || (folder.st_uid != me && folder.st_uid != 0);
}

bool ownedByUserOrRoot(const struct stat& st) { return st.st_uid == ::geteuid() || st.st_uid == 0; }

std::string ownerOf(const struct stat& st) { return std::to_string(static_cast<unsigned long>(st.st_uid)); }

SettingsFileRead refusedRead(std::string why) {
    SettingsFileRead r;
    r.state = SettingsFileRead::Refused;
    r.why = std::move(why);
    return r;
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

namespace {
// What the settings file is to the user where an output would write over it.
constexpr const char* kSettingsRole = "the settings file";
}  // namespace

SettingsFileRead ReadSettingsFile(const std::string& path) {
    const SettingsFileRead missing;
    if (path.empty() || path.back() == '/') return missing;
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const Descriptor dir(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat folderSt {};
    if (dir.get() < 0 || ::fstat(dir.get(), &folderSt) != 0) return missing;
    const std::string head = "The settings file " + path + " is not used: ";
    const bool shared = othersMayWrite(folderSt);
    // The last entry is opened as it is; a link there is looked at first.
    int fd = ::openat(dir.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    bool throughLink = false;
    if (fd < 0 && errno == ELOOP) {
        struct stat link {};
        if (::fstatat(dir.get(), name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(link.st_mode))
            return missing;
        if (!fileio::LinkMayBeFollowed(folderSt.st_mode, folderSt.st_uid, link.st_uid, ::geteuid()) ||
            (shared && !ownedByUserOrRoot(link)))
            return refusedRead(head + "it is a link of another user (user id " + ownerOf(link) +
                               ") in a folder that other users may write.");
        fd = ::openat(dir.get(), name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        // The link checked is the link followed.
        struct stat again {};
        if (fd >= 0 && (::fstatat(dir.get(), name.c_str(), &again, AT_SYMLINK_NOFOLLOW) != 0 ||
                        again.st_ino != link.st_ino || again.st_dev != link.st_dev)) {
            ::close(fd);
            return refusedRead(head + "its link changed while it was opened.");
        }
        throughLink = true;
    }
    if (fd < 0) return missing;
    const Descriptor file(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) return missing;
    if (!S_ISREG(st.st_mode)) return refusedRead(head + "it is not a regular file.");
    if (!ownedByUserOrRoot(st) && (shared || throughLink))
        return refusedRead(
            head + "it belongs to another user (user id " + ownerOf(st) + ")" +
            (throughLink ? " and is reached through a link." : " and lies in a folder that other users may write."));
    const std::string limit = std::to_string(kMaxSettingsFileSize);
    if (st.st_size > kMaxSettingsFileSize)
        return refusedRead(head + "at " + std::to_string(static_cast<long long>(st.st_size)) +
                           " bytes it is larger than a settings file can be (" + limit + " bytes).");
    // What is there now, never more than the limit (the file may grow);
    // from here no output of the program may be this file.
    fileio::NoteFileRead(path, kSettingsRole);
    SettingsFileRead r;
    r.state = SettingsFileRead::Read;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return missing;
        if (n == 0) break;
        r.text.append(buffer, static_cast<std::size_t>(n));
        if (static_cast<long long>(r.text.size()) > kMaxSettingsFileSize)
            return refusedRead(head + "it is larger than a settings file can be (" + limit + " bytes).");
    }
    return r;
}

bool SettingsFileMayBeUsed(const std::string& path) {
    const SettingsFileRead r = ReadSettingsFile(path);
    if (r.state == SettingsFileRead::Refused) TellSettingsNotice(path, r.why);
    return r.state == SettingsFileRead::Read;
}

std::string ReadOnlySettingsText(const std::string& path) {
    return "The settings file " + path + " is read-only: changed settings are not saved.";
}

std::string SettingsSaveFailedText(const std::string& path, const std::string& reason) {
    return fileio::SaveFailureText("The settings could not be saved to " + path + ".", reason);
}

void SetSettingsNotice(std::function<void(const std::string&, const std::string&)> notice) {
    SettingsNotices& n = settingsNotices();
    std::lock_guard<std::mutex> lock(n.mutex);
    n.notice = std::move(notice);
    n.told.clear();
}

void TellSettingsNotice(const std::string& path, const std::string& text) {
    SettingsNotices& n = settingsNotices();
    std::function<void(const std::string&, const std::string&)> notice;
    {
        std::lock_guard<std::mutex> lock(n.mutex);
        if (!n.told.insert(path).second) return;
        notice = n.notice;
    }
    if (notice)
        notice(path, text);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

void NoteSettingsValue(SettingsValueNote note) {
    ValueNotes& n = valueNotes();
    std::lock_guard<std::mutex> lock(n.mutex);
    for (const SettingsValueNote& made : n.all)
        if (sameKey(made, note.path, note.section, note.key)) return;
    n.all.push_back(std::move(note));
}

std::vector<SettingsValueNote> TakeSettingsValueNotes() {
    ValueNotes& n = valueNotes();
    std::lock_guard<std::mutex> lock(n.mutex);
    std::vector<SettingsValueNote> fresh(n.all.begin() + static_cast<std::ptrdiff_t>(n.taken), n.all.end());
    n.taken = n.all.size();
    return fresh;
}

std::string SettingsValueNotesText(const std::vector<SettingsValueNote>& notes) {
    std::string text = "These settings are not read as they are written:";
    for (const SettingsValueNote& note : notes)
        text += "\n" + note.path + ", [" + note.section + "] " + note.key + "=" + note.text + ": " + note.problem +
                "; " + (note.usedWord.empty() ? numberText(note.used) : note.usedWord) + " is used.";
    return text;
}

bool SettingsValueWasReadAs(const std::string& path, const std::string& section, const std::string& key,
                            const std::string& text, double value) {
    ValueNotes& n = valueNotes();
    std::lock_guard<std::mutex> lock(n.mutex);
    for (const SettingsValueNote& note : n.all)
        if (sameKey(note, path, section, key))
            return note.text == text &&
                   (note.used == value || static_cast<float>(note.used) == static_cast<float>(value));
    return false;
}

void ForgetSettingsValueNotes() {
    ValueNotes& n = valueNotes();
    std::lock_guard<std::mutex> lock(n.mutex);
    n.all.clear();
    n.taken = 0;
}

Profile::Profile(const char* section, const char* path)
    : path_(path ? path : ""), section_(trim(section ? section : "")) {
    const SettingsFileRead file = ReadSettingsFile(path_);
    if (file.state == SettingsFileRead::Refused) TellSettingsNotice(path_, file.why);
    load(file);
}

Profile::Profile(const char* section, const char* path, const SettingsFileRead& file)
    : path_(path ? path : ""), section_(trim(section ? section : "")) {
    load(file);
}

Profile::~Profile() { Flush(); }

void Profile::load(const SettingsFileRead& file) {
    // The file the settings are saved to is the program's from now on by
    // its path, whether it is there yet or not: no other output may be it.
    // (A file read is noted as it is read; one refused is never written.)
    if (file.state == SettingsFileRead::Missing) fileio::NoteFileRead(path_, kSettingsRole);
    lines_.clear();
    refused_.clear();
    dropIndex();
    if (file.state == SettingsFileRead::Refused) {
        refused_ = file.why;
        return;
    }
    std::string_view text = file.text;
    byteOrderMark_ = text.substr(0, kByteOrderMark.size()) == kByteOrderMark;
    if (byteOrderMark_) text.remove_prefix(kByteOrderMark.size());
    lastLineEnded_ = text.empty() || text.back() == '\n';
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        lines_.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    crlf_ = !lines_.empty() && !lines_.front().empty() && lines_.front().back() == '\r';
}

void Profile::insertLine(std::size_t at, const std::string& text) {
    if (at >= lines_.size()) lastLineEnded_ = true;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), crlf_ ? text + "\r" : text);
    dropIndex();
    dirty_ = true;
}

void Profile::SetSection(const char* section) {
    section_ = trim(section ? section : "");
    dropIndex();
}

void Profile::dropIndex() {
    indexed_ = false;
    keyIndex_.clear();
}

int Profile::findSection(const std::string& name) const {
    std::string s;
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (sectionOf(lines_[i], &s) && equalNoCase(s, name)) return static_cast<int>(i);
    return -1;
}

int Profile::findKey(const std::string& key) const {
    if (!indexed_) {
        // One pass over the section for every lookup that follows: a reader
        // asks for a thousand keys of a file of hundreds of lines.
        keyIndex_.clear();
        const int sec = findSection(section_);
        std::string k, s;
        for (std::size_t i = sec < 0 ? lines_.size() : static_cast<std::size_t>(sec) + 1; i < lines_.size(); ++i) {
            if (sectionOf(lines_[i], &s)) break;
            if (keyOf(lines_[i], &k, nullptr)) keyIndex_.emplace(capitals(k), static_cast<int>(i));  // the first wins
        }
        indexed_ = true;
    }
    const auto it = keyIndex_.find(capitals(key));
    return it == keyIndex_.end() ? -1 : it->second;
}

bool Profile::HasSection() const { return findSection(section_) >= 0; }

bool Profile::HasKey(const char* key) const { return key && findKey(trim(key)) >= 0; }

std::string Profile::GetString(const char* key, const char* def) const {
    int i = key ? findKey(trim(key)) : -1;
    if (i < 0) return def ? def : "";
    std::string k, v;
    keyOf(lines_[static_cast<std::size_t>(i)], &k, &v);
    return unquote(v);
}

int Profile::GetString(const char* key, const char* def, char* buf, int size) const {
    if (!buf || size <= 0) return 0;
    const appkit::Cp1252Text v = appkit::cp1252FromFile(GetString(key, def));
    if (!appkit::putCp1252Field(buf, static_cast<std::size_t>(size), v).empty()) return -1;
    return static_cast<int>(v.characters());
}

int Profile::GetInt(const char* key, int def) const {
    // A value that starts with no number, or one beyond 32 bits, gives the
    // default.
    return static_cast<int>(GetLeadingWhole(key, def, def, INT_MIN, INT_MAX));
}

void Profile::noteValue(const std::string& key, const std::string& text, int outcome, double used) const {
    NoteSettingsValue(
        {path_, section_, key, text, appkit::FileReadProblem(static_cast<appkit::FileRead>(outcome)), used, {}});
}

double Profile::GetLeadingReal(const char* key, double def, double otherwise, double lowest, double highest) const {
    if (!key || findKey(trim(key)) < 0) return def;
    const std::string text = GetString(key, "");
    const appkit::FileNumber n = appkit::ReadFileNumber(text, lowest, highest);
    const double used = n.Leading().value_or(otherwise);  // number-reader: settings text, its refusal noted below
    if (n.outcome != appkit::FileRead::Whole) noteValue(trim(key), text, static_cast<int>(n.outcome), used);
    return used;
}

long long Profile::GetLeadingWhole(const char* key, long long def, long long otherwise, long long lowest,
                                   long long highest, const char* limits) const {
    if (!key || findKey(trim(key)) < 0) return def;
    const std::string text = GetString(key, "");
    const appkit::FileWholeNumber n = appkit::ReadFileWholeNumber(text, lowest, highest);
    const long long used = n.Leading().value_or(otherwise);  // number-reader: settings text, its refusal noted below
    if (n.outcome == appkit::FileRead::OutOfRange && limits) {
        // The number at the start, whatever follows it, is the one outside.
        const std::optional<long long> leading = appkit::ReadFileWholeNumber(text).Leading();
        const std::string figure = leading ? appkit::cfmt("%lld", *leading) : std::string("a number");
        NoteSettingsValue({path_,
                           section_,
                           trim(key),
                           text,
                           appkit::cfmt("%s is outside %s (%lld to %lld)", figure.c_str(), limits, lowest, highest),
                           static_cast<double>(used),
                           {}});
    } else if (n.outcome != appkit::FileRead::Whole) {
        noteValue(trim(key), text, static_cast<int>(n.outcome), static_cast<double>(used));
    }
    return used;
}

std::vector<std::string> Profile::Keys() const {
    std::vector<std::string> keys;
    int sec = findSection(section_);
    if (sec < 0) return keys;
    std::string k, s;
    for (std::size_t i = static_cast<std::size_t>(sec) + 1; i < lines_.size(); ++i) {
        if (sectionOf(lines_[i], &s)) break;
        // A first occurrence is the line the key's lookup finds.
        if (keyOf(lines_[i], &k, nullptr) && findKey(k) == static_cast<int>(i)) keys.push_back(k);
    }
    return keys;
}

void Profile::WriteString(const char* key, const char* value) {
    if (!key) return;
    std::string k = trim(key);
    if (k.empty()) return;
    const std::string v = written(value ? value : "");
    int i = findKey(k);
    if (i >= 0) {
        std::string& at = lines_[static_cast<std::size_t>(i)];
        // The key keeps its spelling in the file, and its line its end.
        std::string existing, old;
        keyOf(at, &existing, &old);
        // A value the line gives already leaves the line as the user wrote
        // it, blanks and quotes included.
        if (unquote(old) == (value ? value : "")) return;
        // The number a note says the user's text was read as leaves the text.
        const std::optional<double> n = appkit::ReadFileNumber(value ? value : "").Whole();
        if (n && SettingsValueWasReadAs(path_, section_, k, unquote(old), *n)) return;
        // The line keeps what stands before its value (the key as it is
        // spelt, the blanks around "=") and its line end.
        std::size_t from = at.find('=') + 1;
        while (from < at.size() && isBlank(at[from])) ++from;
        const std::string line = at.substr(0, from) + v + (!at.empty() && at.back() == '\r' ? "\r" : "");
        if (at != line) {
            at = line;
            dirty_ = true;
        }
        return;
    }
    std::string line = k + "=" + v;
    int sec = findSection(section_);
    if (sec < 0) {
        if (!lines_.empty() && !trim(lines_.back()).empty()) insertLine(lines_.size(), "");
        insertLine(lines_.size(), "[" + section_ + "]");
        insertLine(lines_.size(), line);
        return;
    }
    // After the section's last key line (blank lines and comments that end the
    // section stay after the new key).
    std::size_t insertAt = static_cast<std::size_t>(sec) + 1;
    std::string s, kk;
    for (std::size_t j = static_cast<std::size_t>(sec) + 1; j < lines_.size(); ++j) {
        if (sectionOf(lines_[j], &s)) break;
        if (keyOf(lines_[j], &kk, nullptr)) insertAt = j + 1;
    }
    insertLine(insertAt, line);
}

void Profile::WriteInt(const char* key, int value) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    *r.ptr = 0;
    WriteString(key, buf);
}

void Profile::DeleteKey(const char* key) {
    if (!key) return;
    std::string k = trim(key);
    for (int i = findKey(k); i >= 0; i = findKey(k)) {
        lines_.erase(lines_.begin() + i);
        dropIndex();
        dirty_ = true;
    }
}

bool Profile::Flush(std::string* reason, bool* readOnly) {
    if (readOnly) *readOnly = false;
    if (!dirty_) return true;
    if (path_.empty()) return false;
    if (!refused_.empty()) {
        // A file that was not read is not replaced by what this program knows.
        if (reason) *reason = refused_;
        return false;
    }
    std::string text(byteOrderMark_ ? kByteOrderMark : std::string_view());
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        text += lines_[i];
        if (i + 1 < lines_.size() || lastLineEnded_) text += '\n';
    }
    // The one file on the record this save replaces.
    const fileio::ReplacingNotedFile own(path_, kSettingsRole);
    const fileio::WriteResult r = fileio::WriteFileAtomically(path_, text);
    if (!r.ok()) {
        if (readOnly) *readOnly = r.readOnly;
        if (reason)
            *reason = r.message;
        else
            TellSettingsNotice(path_,
                               r.readOnly ? ReadOnlySettingsText(path_) : SettingsSaveFailedText(path_, r.message));
        return false;
    }
    dirty_ = false;
    return true;
}
