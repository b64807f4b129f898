// inifile: settings files with the semantics of Windows private profiles.
//
//  - Section and key names match without regard to case.
//  - Blanks (spaces and tabs) around section names, keys and values are
//    trimmed; a key written as "Thinning " is therefore stored and found as
//    "Thinning".
//  - A value enclosed in a pair of double or single quotes loses them, so
//    `Name="  two  "` reads as "  two  ".
//  - A value is written so that reading gives it back: as it is, or, when
//    it has blanks at its ends or a pair of the same quotes around it,
//    inside one more pair of double quotes.
//  - Lines starting with ';' are comments. Text after the value is part of
//    the value (there are no trailing comments).
//  - With duplicate keys (or sections) the first one wins.
//  - Writing keeps every other line of the file as it was: unknown sections,
//    keys, comments and their order. A missing file or section is created.
//  - Numbers are written and read in the C locale.
//
// A `Profile` reads the file when it is made and keeps writes in memory; they
// reach the disk at `Flush()` or when the object goes away, in one atomic
// save through `fileio::WriteFileAtomically` (a settings file reached through
// a link stays a link, its mode is kept). Keep one `Profile` per operation
// (for example one per "write all defaults").
//
// A settings file may lie where another user could have placed it (the
// current folder is /tmp), so a file is read only when this user or root
// owns it or no other user may write its folder (ReadSettingsFile); a file
// larger than any real one (kMaxSettingsFileSize) is not read either. The
// check is made on the open file itself, so what was checked is what is
// read. A file not read is never rewritten: `Flush()` fails.
//
// A read-only settings file is never rewritten: `Flush()` fails and the
// changes stay pending.
//
// The settings notice tells the user of a settings file that is not read,
// that is read-only, or whose save failed (unless the caller of `Flush()`
// takes the reason to tell it itself): once per file and session, with the
// file's path and the text to show; the default notice writes the text as
// one line to the error stream.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

// The largest settings file that is read; no real one comes near it.
inline constexpr long long kMaxSettingsFileSize = 1024 * 1024;

// A settings file read in one step: opened without following a last link
// another user could have swapped (see ReadSettingsFile), checked on the
// open file, and read from it.
struct SettingsFileRead {
    enum State { Read, Missing, Refused } state = Missing;
    std::string text;  // Read: the contents
    std::string why;   // Refused: what the notice shows (names the path)
};

// Reads the settings file at `path`. Missing when there is none or it
// cannot be opened (as an empty file). Refused, with the reason, when:
//  - it is owned by another user than this one or root, and its folder may
//    be written by another user (group or others write bits, or another
//    owner than this user or root);
//  - it is a link that lies in such a folder and is not this user's or
//    root's, or one the link rule of shared sticky folders refuses
//    (fileio::LinkMayBeFollowed); or the file a link leads to is neither
//    this user's nor root's;
//  - it is no regular file, or larger than kMaxSettingsFileSize.
SettingsFileRead ReadSettingsFile(const std::string& path);

// True when a settings lookup may use the file at `path`: it is read
// (ReadSettingsFile). A refused file is told through the notice.
bool SettingsFileMayBeUsed(const std::string& path);

// The texts the notice shows.
std::string ReadOnlySettingsText(const std::string& path);
std::string SettingsSaveFailedText(const std::string& path, const std::string& reason);
// Sets the notice (an empty one restores the default) and starts a new
// session: each file is told once again.
void SetSettingsNotice(std::function<void(const std::string& path, const std::string& text)> notice);
// Tells `text` about `path` through the notice, unless that file was told
// of in this session already.
void TellSettingsNotice(const std::string& path, const std::string& text);

class Profile {
public:
    // `section` is the section every call below works on; `path` the file.
    Profile(const char* section, const char* path);
    ~Profile();  // flushes pending writes
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    // Copies the value of `key` (or `def` when the key is missing) into
    // `buf`, at most size-1 characters and a terminator. Returns the number of
    // characters copied.
    int GetString(const char* key, const char* def, char* buf, int size) const;
    // The value of `key`, or `def` when the key is missing.
    std::string GetString(const char* key, const char* def = "") const;
    // The leading integer of the value ("12abc" gives 12, " -3" gives -3);
    // `def` when the key is missing or has no leading digits.
    int GetInt(const char* key, int def) const;
    // True when the section holds `key`.
    bool HasKey(const char* key) const;
    // True when the file holds the section.
    bool HasSection() const;
    // The keys of the section in file order (first occurrences only).
    std::vector<std::string> Keys() const;

    // Sets `key` to `value` (the first occurrence is rewritten in place; a new
    // key goes after the section's last key; a new section goes at the end).
    // GetString gives the value back unchanged, unless it holds a line break
    // or a NUL, which a line of the file cannot carry.
    void WriteString(const char* key, const char* value);
    void WriteInt(const char* key, int value);
    // Removes every occurrence of `key` from the section.
    void DeleteKey(const char* key);

    // Writes pending changes. True when nothing was pending or the save
    // succeeded; on failure (a read-only file or one that was not read
    // included) the file is left as it was, the changes stay pending and
    // `*reason` (when given) holds the save's reason
    // (fileio::WriteResult::message). Without `reason` the failure is told
    // through the notice.
    bool Flush(std::string* reason = nullptr);
    // Path of the file.
    const std::string& Path() const { return path_; }
    // Switches to another section of the same file (pending writes are kept).
    void SetSection(const char* section);

private:
    int findSection(const std::string& name) const;  // index of the header line, -1
    int findKey(const std::string& key) const;       // index of the key line, -1
    void load();
    void dropIndex();  // after lines were added or removed, or the section changed

    std::string path_;
    std::string section_;
    std::vector<std::string> lines_;  // the file's lines, without line ends
    bool dirty_ = false;
    std::string refused_;  // why the file was not read ("": it was)
    bool crlf_ = false;    // the file used CR LF line ends
    // The section's key lines by key in capitals (first occurrences only),
    // built by the first lookup after a change.
    mutable std::unordered_map<std::string, int> keyIndex_;
    mutable bool indexed_ = false;
};
