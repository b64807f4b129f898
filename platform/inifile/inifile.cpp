// Settings files with Windows private-profile semantics.
#include "inifile.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <sstream>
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
    // What is there now, never more than the limit (the file may grow).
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

Profile::Profile(const char* section, const char* path)
    : path_(path ? path : ""), section_(trim(section ? section : "")) {
    load();
}

Profile::~Profile() { Flush(); }

void Profile::load() {
    lines_.clear();
    refused_.clear();
    dropIndex();
    const SettingsFileRead file = ReadSettingsFile(path_);
    if (file.state == SettingsFileRead::Refused) {
        refused_ = file.why;
        TellSettingsNotice(path_, file.why);
        return;
    }
    std::istringstream in(file.text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
            crlf_ = true;
        }
        lines_.push_back(line);
    }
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
    std::string v = GetString(key, def);
    std::size_t n = v.size() < static_cast<std::size_t>(size - 1) ? v.size() : static_cast<std::size_t>(size - 1);
    std::memcpy(buf, v.data(), n);
    buf[n] = 0;
    return static_cast<int>(n);
}

int Profile::GetInt(const char* key, int def) const {
    if (!key || findKey(trim(key)) < 0) return def;
    // The whole number at the start of the value, as the C library's atol
    // reads it ("12 trees" is 12); a value that starts with none, or one
    // beyond 32 bits, gives the default.
    const appkit::FileWholeNumber n = appkit::ReadFileWholeNumber(GetString(key, ""), -2147483647LL - 1, 2147483647LL);
    if (!appkit::HasLeadingNumber(n.outcome)) return def;
    return static_cast<int>(n.value);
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
        // The key keeps its spelling in the file.
        std::string existing, old;
        keyOf(lines_[static_cast<std::size_t>(i)], &existing, &old);
        std::string line = existing + "=" + v;
        if (lines_[static_cast<std::size_t>(i)] != line) {
            lines_[static_cast<std::size_t>(i)] = line;
            dirty_ = true;
        }
        return;
    }
    std::string line = k + "=" + v;
    int sec = findSection(section_);
    if (sec < 0) {
        if (!lines_.empty() && !trim(lines_.back()).empty()) lines_.emplace_back();
        lines_.push_back("[" + section_ + "]");
        lines_.push_back(line);
        dropIndex();
        dirty_ = true;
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
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), line);
    dropIndex();
    dirty_ = true;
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

bool Profile::Flush(std::string* reason) {
    if (!dirty_) return true;
    if (path_.empty()) return false;
    if (!refused_.empty()) {
        // A file that was not read is not replaced by what this program knows.
        if (reason) *reason = refused_;
        return false;
    }
    std::string text;
    const char* eol = crlf_ ? "\r\n" : "\n";
    for (const auto& l : lines_) text += l + eol;
    const fileio::WriteResult r = fileio::WriteFileAtomically(path_, text);
    if (!r.ok()) {
        if (r.readOnly)
            TellSettingsNotice(path_, ReadOnlySettingsText(path_));
        else if (!reason)
            TellSettingsNotice(path_, SettingsSaveFailedText(path_, r.message));
        if (reason) *reason = r.message;
        return false;
    }
    dirty_ = false;
    return true;
}
