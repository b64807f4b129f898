// Shared helpers of the planner: the reading of typed numbers and the
// forgiving text conversions, paths, the
// error log, the recent-files list and its settings file, starting a
// program and waiting for it, and the per-user file association.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bkf_types.h"
#include "fileio.h"

class Profile;

namespace bkf {

// Typed entries: what the user types into a form is read whole or refused
// with its reason, by the one reader of typed numbers (aktext.h): blanks
// around, then one number written with a point ("12.5", "-3", "1e3"). An
// entry that takes amounts (money, volumes, numbers of trees) also reads
// the texts the forms show for them: a "$" before the digits (after an
// optional sign) and commas between groups of exactly three digits
// ("$1,000", "1,500", "-$12,345.67"). A comma is never a decimal mark, in
// any locale: "12,5" and "1,2,3" are refused, never read as 125 or 12.
enum class EntryRules { Plain, Amounts };
// The number the text holds, or none with the reason (when reason is given)
// in a sentence for the entry's tooltip.
std::optional<double> typedNumber(std::string_view text, EntryRules rules, std::string* reason = nullptr);
// Money straight from the digits as written, an exponent moving the point
// ("5e-1" is 0.50, "-2.5e-2" -0.025; halves to even beyond 4 decimals);
// none beyond the range of money.
std::optional<Money> typedMoney(std::string_view text, EntryRules rules, std::string* reason = nullptr);

// Forgiving conversions, for figures of files and texts the program wrote
// itself, and for the stores of forms whose confirming command refuses a
// text first: the typed entry's reading above (amounts unless the rules
// say otherwise), with 0 for an empty text, a refused one or a number out
// of range.
Money SafeCurViaDbl(std::string_view text, EntryRules rules = EntryRules::Amounts);  // through a double
Money SafeCur(std::string_view text, EntryRules rules = EntryRules::Amounts);        // straight to money
float SafeSng(std::string_view text, EntryRules rules = EntryRules::Amounts);
int16_t SafeInt(std::string_view text, EntryRules rules = EntryRules::Amounts);  // 0 for a fraction too
// The number a text holds, if it is one (an amount's reading).
bool parseNumber(std::string_view text, double& out);

// The text after the last "/" (the whole text without one).
std::string FileFromPath(std::string_view path);

// Splits a command line at sep; double quotes group (and "" inside quotes
// is one quote). An empty or all-blank line gives no parts.
std::vector<std::string> SplitCmdLine(std::string_view text, char sep = ' ');

// Creates every missing folder of path ("/" separated; the last part is a
// file name unless the path ends with "/"). Returns 1 when a folder had to
// be created (also when creating it failed, which is logged), else 0.
int16_t MakePath(const std::string& path);

// Writes, reads back and deletes a uniquely named test file in folder.
// Empty on success, else "Read/Write test failed on file: " CRLF path CRLF
// reason CRLF CRLF.
std::string TestFolderAccess(const std::string& folder);

// The error log errorlog.txt in the folder set here (the per-user data
// folder); LogError appends one line of date-time, module, procedure,
// number and description in 14-character print zones, always returns 0 and
// swallows its own failures.
void setErrorLogFolder(const std::string& folder);
std::string errorLogFolder();
std::string errorLogFile();  // errorlog.txt in that folder
int16_t LogError(int16_t number, const std::string& module, const std::string& procedure);
std::string formatLogLine(double oleNowValue, int16_t number, const std::string& module, const std::string& procedure);
// Appends a free-text line (date-time and text) to the error log, for
// reasons the numbered errors do not cover (skipped lines of reference
// files). Swallows its own failures.
void LogNote(const std::string& text);
// Error numbers of the planner's own failures, with their descriptions.
enum ErrorNumber : int16_t {
    kErrFileNotFound = 53,
    kErrFileIO = 57,
    kErrPermission = 70,
    kErrPathNotFound = 76,
    kErrOther = 1000,
};
std::string errorDescription(int16_t number);
// Maps an errno value to one of the numbers above.
int16_t errorNumberFromErrno(int e);

// The clipboard text of a table (CopyTableToClipboard): every cell through
// TrimFixStr, cells joined by TAB, every row ended by CR LF.
std::string tableText(const std::vector<std::vector<std::string>>& cells);

// Per-user folders (XDG): data (catalogue copy, error log, desktop entries)
// and configuration (settings file).
std::string userDataHome();         // $XDG_DATA_HOME or ~/.local/share
std::string userConfigHome();       // $XDG_CONFIG_HOME or ~/.config
std::string plannerDataFolder();    // userDataHome()/Brackenfold Planner/
std::string plannerSettingsFile();  // userConfigHome()/Brackenfold Planner/bkf.ini

// A settings store of sections and named text values (the per-user
// replacement of the registry key "Software\Brackenfold Planner\<section>").
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual bool get(const std::string& section, const std::string& name, std::string& value) const = 0;
    virtual bool put(const std::string& section, const std::string& name, const std::string& value) = 0;
};

class MemorySettings : public SettingsStore {
public:
    bool get(const std::string& section, const std::string& name, std::string& value) const override;
    bool put(const std::string& section, const std::string& name, const std::string& value) override;
    std::map<std::string, std::map<std::string, std::string>> values;
};

// An INI file ([section], name=value lines) kept by the shared settings
// class (inifile.h): read as ReadSettingsFile reads a settings file (one
// another user may have placed, or one larger than any settings file, is
// not read), a byte-order mark skipped, names matched without regard to
// case, the first of a key written twice the one read; a put() rewrites
// only its own line, so comments, other sections and the order stay as
// the file has them; saved through the file helper (a link stays a link,
// the mode is kept). A file not read or a read-only one is left alone and
// put() fails; a save that fails fails put(). The file is on the process's
// record of files read (fileio::NoteFileRead, "the settings file") for the
// object's life, whether it exists yet or not. The notice is called with
// the text to show the first time one of these happens (a file not read:
// as soon as the notice is set).
class IniSettingsFile : public SettingsStore {
public:
    explicit IniSettingsFile(std::string path);
    ~IniSettingsFile() override;
    bool get(const std::string& section, const std::string& name, std::string& value) const override;
    bool put(const std::string& section, const std::string& name, const std::string& value) override;
    const std::string& path() const { return path_; }
    void setNotice(std::function<void(const std::string& text)> notice);

private:
    void tell(const std::string& text);
    std::string path_;
    // On the record from the start, by its path whether it exists yet or
    // not: no output of the program may replace it.
    fileio::ReadFileNote note_;
    std::unique_ptr<Profile> profile_;  // a lookup switches its section
    std::string refused_;               // why the file was not read ("": it was)
    std::function<void(const std::string& text)> notice_;
    bool told_ = false;
};

// getRegStr: a missing or empty value is replaced by the default, which is
// also written where it is not empty (a missing value reads as empty
// already: no key is written that nobody set). PutRegistryStr trims the text (TrimFixStr) and writes it;
// failures are logged.
std::string getRegStr(SettingsStore& store, const std::string& section, const std::string& name,
                      const std::string& def);
void PutRegistryStr(SettingsStore& store, const std::string& section, const std::string& name, std::string& text);

// The recent-files list: four slots, slot 0 the most recent.
class RecentFiles {
public:
    std::array<std::string, 4> paths;  // (not "slots", which Qt defines as a word)

    // Puts path at the top: an exact (case-sensitive) match moves up,
    // otherwise the slots shift down and the last is dropped.
    void AddLast(std::string_view path);
    void OrderLast(int n);
    // FILES/FILE0..FILE3 of the store; a missing one is an empty slot, and
    // none is written.
    void GetLastFiles(SettingsStore& store);
    // Writes the slots: each one used, and each empty one the store holds.
    void OrderINISave(SettingsStore& store);
    // Menu captions "&1   path" of the used slots, and whether each shows.
    std::string caption(int i) const;
    bool visible(int i) const { return !TrimFixStr(paths[static_cast<std::size_t>(i)]).empty(); }
};

// Starts program with args (no shell) in workingFolder and waits for its
// end. While waiting, poll() is called about every 50 ms (the window pumps
// its events there); returning false from it cancels the run. The process
// is killed on cancel and on time-out. The time-out is measured on clock
// (the steady clock when none is given; tests give their own, so that a
// run ends by time-out after a known amount of the window's work).
struct RunOutcome {
    bool started = false;
    bool timedOut = false;
    bool cancelled = false;
    int exitCode = -1;  // -1 when not started, killed or ended by a signal
    int signal = 0;     // the signal that ended it, 0 for none
    std::string error;  // why it did not start
};
// How a program that ran ended, for a message: "exit status 3" or "signal
// 11 (Segmentation fault)".
std::string endingText(const RunOutcome& r);
RunOutcome RunAndWait(const std::string& program, const std::vector<std::string>& args,
                      const std::string& workingFolder, std::chrono::milliseconds timeout,
                      const std::function<bool()>& poll = {},
                      const std::function<std::chrono::steady_clock::time_point()>& clock = {});

// Per-user association of ".BKF" files: a MIME type and a desktop entry
// under dataHome (normally userDataHome()). Written only after the user
// agreed; the answer is remembered in the settings store so the question
// comes once.
struct AssociationFiles {
    std::string mimeXml;       // <dataHome>/mime/packages/brackenfold-planner.xml
    std::string desktopEntry;  // <dataHome>/applications/brackenfold-planner.desktop
};
AssociationFiles associationPaths(const std::string& dataHome);
std::string associationMimeXml();
std::string associationDesktopEntry(const std::string& programPath);
// True when both files hold exactly what we would write.
bool associationPresent(const std::string& dataHome, const std::string& programPath);
// Whether `text` is a desktop entry the planner wrote, for any program path.
bool isPlannersDesktopEntry(std::string_view text);
// Whether to ask the user: not when present, nor when the user answered
// before.
bool shouldAskAssociation(const SettingsStore& store, const std::string& dataHome, const std::string& programPath);
// Records the answer; on yes writes the two files. Empty string on success.
// A file at either name that is not the planner's own (a link, which is
// never followed, a hand-made or another program's entry, a FIFO) is kept
// with both names as they are, the answer not recorded (the question comes
// again at the next start), and the text says which and why.
std::string recordAssociationAnswer(SettingsStore& store, bool yes, const std::string& dataHome,
                                    const std::string& programPath);
constexpr const char* kAssociateTitle = "Associate .BKF with Brackenfold Planner";
constexpr const char* kAssociateQuestion =
    "Would you like to associate the .BKF file extension with Brackenfold Planner?";

// Addresses and document names read from data files are opened only in a
// safe form: a web page only as an http or https address, a document only as
// a plain file name (no folder parts, no "..") ending in ".pdf".
bool isWebAddress(std::string_view text);
bool isPlainPdfName(std::string_view text);

// Writes data to path through fileio::WriteFileAtomically (a link is
// followed and stays, the file's mode is kept, a read-only file is left
// alone). Empty string on success, else the reason (the old file stays).
std::string writeFileAtomically(const std::string& path, std::string_view data);
// Reads a whole file; false with the reason when it cannot.
bool readWholeFile(const std::string& path, std::string& data, std::string& error);

}  // namespace bkf
