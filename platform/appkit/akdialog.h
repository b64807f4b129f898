// Dialog base: controls created and addressed by numeric id, handlers
// registered by (id, event) in place of response tables, and the standard
// command ids. Every control carries the objectName "id<N>" and the
// property "ctlId" so that tests and the keyboard filter can find it.
#pragma once

#include <QDialog>
#include <QEvent>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "aktext.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace appkit {

// Standard command ids of dialogs.
constexpr int IdOk = 1;
constexpr int IdCancel = 2;
constexpr int IdHelp = 998;
constexpr int IdF1 = 999;  // F1 pressed; the argument is the focused control's id
constexpr int IdUseDefaults = 2888;

// Commands the keyboard filter sends inside dialogs.
constexpr int CmInsertKey = 20418;
constexpr int CmDeleteKey = 20419;
constexpr int CmLeftKey = 20420;
constexpr int CmRightKey = 20421;
constexpr int CmUpKey = 20422;
constexpr int CmDownKey = 20423;

// Notifications that a handler can be registered for.
enum class Event {
    Clicked,        // buttons, check boxes, radio buttons; also any posted command
    SelChange,      // list or combo box selection changed by the user
    DblClk,         // list box double click
    DropDown,       // combo box list about to open
    EditChange,     // the user typed into an edit
    KillFocus,      // an edit lost the focus
    ScrollEnd,      // a scroll-bar action ended
    SliderChanged,  // a numeric slider's value changed (id = its edit's id)
    SliderInvalid,  // a numeric slider rejected its text (id = its edit's id)
    Close,          // the window's close box (id 0)
};

// A command delivered to a control as an event (the Delete key's 20419).
class CommandEvent : public QEvent {
public:
    CommandEvent(int id, int arg = 0) : QEvent(type()), id_(id), arg_(arg) {}
    static QEvent::Type type();
    int id() const { return id_; }
    int arg() const { return arg_; }

private:
    int id_;
    int arg_;
};

// Where a control goes: a cell of the dialog's grid (row -1: a new row at
// the end), or of a group box's own grid when `in` is given.
struct Cell {
    int row = -1;
    int col = 0;
    int rowSpan = 1;
    int colSpan = 1;
    QGroupBox* in = nullptr;
};

// The control id of a widget (its "ctlId" property), 0 when none.
int ControlId(const QObject* widget);

class Dialog : public QDialog {
    Q_OBJECT

public:
    using Handler = std::function<void()>;
    using ArgHandler = std::function<void(int)>;

    // resourceId names the dialog (objectName "dlg<resourceId>").
    Dialog(QWidget* parent, int resourceId, const std::string& caption = std::string());
    ~Dialog() override;

    int resourceId() const { return resourceId_; }

    // Runs the dialog modally through ui(); answers the id that ended it
    // (closing the window gives 2).
    int Execute();
    // Shows the dialog modeless.
    void Create();
    // Ends the dialog with the given id.
    void EndDialog(int id);

    // --- controls -----------------------------------------------------------
    QLineEdit* addEdit(int id, Cell at = {});
    QPlainTextEdit* addMemo(int id, Cell at = {});  // multi-line, read-only
    QCheckBox* addCheck(int id, const std::string& text, Cell at = {});
    // Radio buttons of one group number are mutually exclusive.
    QRadioButton* addRadio(int id, const std::string& text, int group, Cell at = {});
    QComboBox* addCombo(int id, bool editable = false, Cell at = {});
    QListWidget* addList(int id, bool sorted = false, Cell at = {});
    QLabel* addStatic(int id, const std::string& text, Cell at = {});
    QGroupBox* addGroup(int id, const std::string& text, Cell at = {});
    QPushButton* addButton(int id, const std::string& text, Cell at = {}, bool isDefault = false);
    QScrollBar* addScroll(int id, Cell at = {});
    // A progress gauge (range 0..100 unless set otherwise).
    QProgressBar* addGauge(int id, Cell at = {});
    // OK (default), Cancel and Help in a button row under the grid.
    void addOkCancelHelp(bool help = true);
    // A push button in the bottom button row.
    QPushButton* addRowButton(int id, const std::string& text, bool isDefault = false);

    // Registers a widget made elsewhere under an id.
    void registerControl(int id, QWidget* widget);
    QWidget* ctl(int id) const;
    template <class T> T* ctl(int id) const { return qobject_cast<T*>(ctl(id)); }
    QGridLayout* grid() const { return grid_; }

    // --- control state ----------------------------------------------------
    using QDialog::isEnabled;
    using QDialog::show;
    void setText(int id, const std::string& text);
    std::string text(int id) const;
    void setCheck(int id, bool on);
    bool isChecked(int id) const;
    // The id of the checked radio button of a group, 0 when none.
    int checkedRadio(int group) const;
    void enable(int id, bool on = true);
    bool isEnabled(int id) const;
    void show(int id, bool on = true);
    bool isShown(int id) const;
    void focus(int id);
    // The number typed into edit `id`, read whole by ReadTypedNumber. A
    // refused text ("12,5", "abc", "12.5xyz", nothing) is reported in an
    // error box titled `caption` with the reader's reason, the focus goes
    // back to the edit with its text selected, and false is answered with
    // `value` untouched: the caller then stores nothing.
    bool readNumber(int id, double& value, const std::string& caption, TypedNumberRules rules = {});
    // The same for a number the caller read from edit `id`'s text with
    // rules of its own (ReadTypedWholeNumber, a range): true when `read` is
    // ok, else the box with its reason, the focus back, and false.
    bool acceptTyped(int id, const TypedNumber& read, const std::string& caption);
    // acceptTyped, giving the number read with it: empty (after the box)
    // when the text was refused.
    std::optional<double> acceptedNumber(int id, const TypedNumber& read, const std::string& caption);
    // The text of edit `id` for a field a file or packet keeps in
    // Windows-1252 (cp1252FromTyped, `holder` naming the file): its bytes,
    // or, for a character the code page cannot hold or a text past `limit`
    // characters, the error box titled `caption` with the reason, the focus
    // back on the edit, and nothing. An edit still showing the `stored`
    // bytes (not edited) gives them back as they are.
    std::optional<Cp1252Text> acceptedCp1252(int id, std::string_view holder, std::size_t limit,
                                             const std::string& caption, const std::string* stored = nullptr);
    // Makes edit `id` hold whatever is typed, pasted or shown in it, whole,
    // for a box whose limit acceptedCp1252 counts, in characters, at OK.
    // QLineEdit's own maximum (32767 unless set) counts UTF-16 units and
    // cuts a text past it without a word, a character past U+FFFF in half,
    // so that OK would read another text than the one typed.
    void holdWholeText(int id);
    // List and combo boxes.
    int addString(int id, const std::string& text);
    void clearList(int id);
    int count(int id) const;
    int selIndex(int id) const;  // -1 when none is chosen
    void setSelIndex(int id, int index);
    std::string itemText(int id, int index) const;
    void setCaption(const std::string& caption);
    // Position of a gauge or scroll bar.
    void setPos(int id, int pos);
    int pos(int id) const;

    // --- handlers -----------------------------------------------------------
    void on(int id, Event event, Handler handler);
    void on(int id, Event event, ArgHandler handler);
    bool hasHandler(int id, Event event) const;
    // Runs the command now: a registered handler, else the default of the
    // standard ids (1 and 2 end the dialog, 998/999 show the help context).
    void command(int id, int arg = 0);
    // Delivers a notification now; answers whether a handler ran.
    bool notify(int id, Event event, int arg = 0);
    // Queued forms, delivered after the current event has been handled.
    void postCommand(int id, int arg = 0);
    void postNotify(int id, Event event, int arg = 0);

    void setHelpContext(int context) { helpContext_ = context; }
    int helpContext() const { return helpContext_; }

    // Runs once after the dialog was first shown (deferred start-up actions).
    void afterShown(Handler handler) { afterShown_.push_back(std::move(handler)); }

protected:
    void done(int result) override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place(QWidget* w, const Cell& at);
    void takeControl(int id, QWidget* w);

    int resourceId_;
    int helpContext_ = 0;
    QGridLayout* grid_ = nullptr;
    QHBoxLayout* buttonRow_ = nullptr;
    std::map<int, QWidget*> controls_;
    std::map<int, QButtonGroup*> radioGroups_;
    std::map<std::pair<int, Event>, ArgHandler> handlers_;
    std::vector<Handler> afterShown_;
    bool shownOnce_ = false;
    bool programmatic_ = false;
};

// Application-wide keyboard filter for appkit dialogs, modal or modeless:
// arrows post 20420-20423, Insert 20418, Delete 20419 (to the dialog and as
// a CommandEvent to the focused control), F1 posts 999 with the focused
// control's id and is swallowed. Other keys, and keys in windows that are
// not appkit dialogs, pass untouched.
class KeyboardFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    int f1Command = IdF1;
    bool editingKeys = true;
    // Installs one filter on the application; later calls only change the
    // settings. f1Command: the command F1 posts (999; Chartix uses 2012);
    // editingKeys: whether arrows, Insert and Delete post their commands.
    static void install(int f1Command = IdF1, bool editingKeys = true);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace appkit
