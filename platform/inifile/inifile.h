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
//  - A UTF-8 byte-order mark at the start of the file (Notepad writes one)
//    is no part of the first line; a save keeps it.
//  - Writing keeps every other line of the file as it was: unknown sections,
//    keys, comments and their order. A missing file or section is created.
//    Writing the value a key's line gives already leaves the line as it is
//    (blanks and quotes included); a new value keeps what stands before it
//    on the line: the key as it is spelt and the blanks around "=".
//  - Numbers are written and read in the C locale, through the shared
//    file-number reader (aktext.h). A number read by the leading rule of
//    the C library (GetInt, GetLeadingReal, GetLeadingWhole: "12 trees"
//    gives 12) whose value is not one whole number is noted once per file,
//    section and key (the settings value notes below), with the number
//    used; the program shows the notes. Writing back the number a note
//    says was used, over the text the note was made of, keeps the text:
//    a value the user did not write is never written for them.
//  - Each line keeps its own line end (LF or CR LF) and a file without a
//    last line end stays without one until a line is added after it.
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

// The settings value notes: a number of a settings file not read as it is
// written (more text after the number, no number, or one beyond what the
// setting holds), with the number the program used instead; or a word that
// is none of the words a setting takes, with the word used instead (the
// caller that reads such a setting notes it). The readers
// fill them (once per file, section and key in a session); the program
// takes them and shows them once: a warning box in a window, lines on the
// error stream without one. Free of windows; safe from any thread. The
// notes, like the settings notice, are one record for the whole process
// (the library is shared): those the site-index curves make are taken by
// the program and by a window module it loads alike.
struct SettingsValueNote {
    std::string path;      // the settings file
    std::string section;   // as the reader named it
    std::string key;       // as the reader named it
    std::string text;      // the value as the file holds it
    std::string problem;   // what was wrong, in words (appkit::FileReadProblem)
    double used = 0;       // the number the program used instead
    std::string usedWord;  // or, for a word of a fixed set, the word used
};
// Adds the note unless one of the same file, section and key (case aside)
// was made in this session.
void NoteSettingsValue(SettingsValueNote note);
// The notes made since the last call, in the order they were made.
std::vector<SettingsValueNote> TakeSettingsValueNotes();
// The notes as a message: a heading line, then one line per note naming
// the file, section, key, text, what was wrong and the number used.
std::string SettingsValueNotesText(const std::vector<SettingsValueNote>& notes);
// Whether a note of this session says that `text`, the value of `key`, was
// read as `value` (the same number, or the same 32-bit real).
bool SettingsValueWasReadAs(const std::string& path, const std::string& section, const std::string& key,
                            const std::string& text, double value);
// Forgets every note: a new session (tests).
void ForgetSettingsValueNotes();

class Profile {
public:
    // `section` is the section every call below works on; `path` the file.
    Profile(const char* section, const char* path);
    // The settings file at `path` as the caller read it (ReadSettingsFile):
    // the caller tells of a refused file itself; a refused one is never
    // rewritten.
    Profile(const char* section, const char* path, const SettingsFileRead& file);
    ~Profile();  // flushes pending writes
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    // Copies the value of `key` (or `def` when the key is missing) into
    // `buf`, its characters and NULs to the end of the buffer, and returns
    // the number of characters. A value of more than size-1 characters is
    // refused, never cut: `buf` is left as it was and -1 returned.
    int GetString(const char* key, const char* def, char* buf, int size) const;
    // The value of `key`, or `def` when the key is missing.
    std::string GetString(const char* key, const char* def = "") const;
    // The leading integer of the value ("12abc" gives 12, " -3" gives -3);
    // `def` when the key is missing, has no leading digits or one beyond
    // 32 bits. A value not read whole is noted.
    int GetInt(const char* key, int def) const;
    // The number at the start of the value, as the C library's atof and
    // atol read it ("4,5" gives 4): `def` when the key is missing;
    // `otherwise` when the value starts with no number or holds one beyond
    // [lowest, highest]. A value not read whole is noted.
    double GetLeadingReal(const char* key, double def, double otherwise, double lowest, double highest) const;
    // `limits`, when given, names what [lowest, highest] are ("the weights
    // a font has"): a leading number outside them is then noted as such
    // ("4 is outside the weights a font has (100 to 900)").
    long long GetLeadingWhole(const char* key, long long def, long long otherwise, long long lowest, long long highest,
                              const char* limits = nullptr) const;
    // True when the section holds `key`.
    bool HasKey(const char* key) const;
    // True when the file holds the section.
    bool HasSection() const;
    // The keys of the section in file order (first occurrences only).
    std::vector<std::string> Keys() const;

    // Sets `key` to `value` (the first occurrence is rewritten in place; a new
    // key goes after the section's last key; a new section goes at the end).
    // GetString gives the value back unchanged, unless it holds a line break
    // or a NUL, which a line of the file cannot carry. The value the line
    // gives already leaves the line untouched. A number a settings
    // value note says was used for the key's present text leaves the text
    // as the user wrote it.
    void WriteString(const char* key, const char* value);
    void WriteInt(const char* key, int value);
    // Removes every occurrence of `key` from the section.
    void DeleteKey(const char* key);

    // Writes pending changes. True when nothing was pending or the save
    // succeeded; on failure (a read-only file or one that was not read
    // included) the file is left as it was, the changes stay pending,
    // `*reason` (when given) holds the save's reason
    // (fileio::WriteResult::message) and `*readOnly` (when given) whether
    // the file was read-only. Without `reason` the failure is told through
    // the notice; with it, the caller tells it.
    bool Flush(std::string* reason = nullptr, bool* readOnly = nullptr);
    // Drops the pending changes (their save failed and the caller told the
    // user): the file stays as it is, also when the profile goes away.
    void ForgetChanges() { dirty_ = false; }
    // Path of the file.
    const std::string& Path() const { return path_; }
    // The section the calls work on.
    const std::string& Section() const { return section_; }
    // Switches to another section of the same file (pending writes are kept).
    void SetSection(const char* section);

private:
    int findSection(const std::string& name) const;  // index of the header line, -1
    int findKey(const std::string& key) const;       // index of the key line, -1
    void load(const SettingsFileRead& file);
    void dropIndex();
    void insertLine(std::size_t at, const std::string& text);  // with the file's line end
    void noteValue(const std::string& key, const std::string& text, int outcome,
                   double used) const;  // after lines were added or removed, or the section changed

    std::string path_;
    std::string section_;
    // The file's lines without their LF; a line that ended in CR LF keeps
    // its CR (the readers trim it).
    std::vector<std::string> lines_;
    bool dirty_ = false;
    std::string refused_;         // why the file was not read ("": it was)
    bool crlf_ = false;           // the file's first line ended in CR LF: new lines do too
    bool byteOrderMark_ = false;  // the file started with a UTF-8 byte-order mark
    bool lastLineEnded_ = true;   // the file's last line had its line end
    // The section's key lines by key in capitals (first occurrences only),
    // built by the first lookup after a change.
    mutable std::unordered_map<std::string, int> keyIndex_;
    mutable bool indexed_ = false;
};
