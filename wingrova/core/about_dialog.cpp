/*
 * Builds three dialogs on the appkit Dialog base: the about box, the file-versions list and the
 * start-up prompt. The about box shows the program's title, agency and version, plus a description
 * text cut from the species database header, and its first row button opens the versions list. The
 * versions list is filled by passing ProgramFileVersions through FileVersionsText. The prompt
 * edits a caller-owned PrefaceChoice in place and writes it back only when OK is pressed, so a
 * true result from RunPrefaceDialog means the choice holds the user's answers.
 */
#include "about_dialog.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <cstring>

#include "akframe.h"
#include "aksystem.h"
#include "aktext.h"
#include "specbase.h"
#include "stand_desc.h"
#include "vexlor.h"

using namespace appkit;

AboutDialog::AboutDialog(QWidget* parent) : Dialog(parent, 10000, "About GROVA") {
    auto* pic = addStatic(1099, "", {0, 0, 3, 1});
    pic->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48));
    addStatic(-1, kGrovaTitle, {0, 1});
    addStatic(-1, kGrovaAgency, {1, 1});
    addStatic(2301, kGrovaVersionText, {2, 1});
    // The description of the species database in use.
    const size_t at = 219;
    std::string db;
    // The text runs from a fixed offset of DbfHeader up to the first zero byte or the end of the
    // header, whichever comes first. strnlen keeps the read inside the array when no terminator
    // follows, and an offset past the header leaves db empty.
    if (at < sizeof DbfHeader) db = std::string(DbfHeader + at, strnlen(DbfHeader + at, sizeof DbfHeader - at));
    // The cap counts cp1252 bytes, so the converted UTF-8 text can be longer than 250 bytes.
    if (db.size() > 250) db.resize(250);
    addStatic(2300, cp1252ToUtf8(db), {3, 0, 1, 2})->setWordWrap(true);
    addRowButton(101, "File Version Info");
    addRowButton(102, "Acknowledgements");
    addRowButton(IdOk, "OK", true);
    on(101, Event::Clicked, [this] {
        FileVersionsDialog dlg(this);
        dlg.Execute();
    });
    on(102, Event::Clicked, [] { ShowHelp(30812); });
    on(IdF1, Event::Clicked, [] { ShowHelpContents(); });
}

// An empty program version is listed as having no version rather than an empty one.
std::vector<std::pair<std::string, std::optional<std::string>>> ProgramFileVersions() {
    std::vector<std::pair<std::string, std::optional<std::string>>> files;
    Application* app = Application::instance();
    const std::string own = app ? app->version("file") : std::string();
    files.emplace_back("wingrova", own.empty() ? std::nullopt : std::optional<std::string>(own));
    const int v = Vexlor_VersionNumber();
    // The engine's number packs one major digit and two minor digits: 321 gives 321/100=3,
    // 321%100/10=2 and 321%10=1, shown as "3.21".
    files.emplace_back("vexlor", cfmt("%d.%d%d", v / 100, v % 100 / 10, v % 10));
    // Libraries without a version of their own are not listed.
    for (const char* lib : {"chartlink", "specbase", "dwb", "economics", "standsim", "custom"})
        files.emplace_back(lib, std::nullopt);
    return files;
}

FileVersionsDialog::FileVersionsDialog(QWidget* parent) : Dialog(parent, 10001, "File Versions") {
    addMemo(101, {0, 0});
    setText(101, FileVersionsText(ProgramFileVersions()));
    addRowButton(IdOk, "OK", true);
    addRowButton(IdHelp, "Help");
    setHelpContext(1030);
}

PrefaceDialog::PrefaceDialog(QWidget* parent, PrefaceChoice& choice)
    : Dialog(parent, 10170, "Welcome to GROVA"), choice_(choice) {
    addStatic(-1, "Would you like to...", {0, 0});
    addRadio(2635, "create a new file", 1, {1, 0});
    addRadio(2636, "open an existing file", 1, {2, 0});
    addCheck(2637, "do not show this dialog box again", {3, 0});
    addOkCancelHelp();
    setHelpContext(30613);
    // A prefaceDefault of 1 selects opening a file; any other value selects creating one.
    setCheck(choice.prefaceDefault == 1 ? 2636 : 2635, true);
    setCheck(2637, choice.skipPreface);
    // Only OK copies the answers back; Cancel leaves the caller's choice as it was.
    on(IdOk, Event::Clicked, [this] {
        choice_.prefaceDefault = isChecked(2636) ? 1 : 0;
        choice_.skipPreface = isChecked(2637);
        EndDialog(IdOk);
    });
}

bool RunPrefaceDialog(QWidget* parent, PrefaceChoice& choice) {
    PrefaceDialog dlg(parent, choice);
    return dlg.Execute() == IdOk;
}
