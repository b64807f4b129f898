/*
 * Builds dialogs in code around numeric control ids. Each add method creates a widget, tags it
 * with its id through takeControl and places it in the dialog's grid, a group box's grid or the
 * button row. It then connects the widget's Qt signal to notify or command, so handlers registered
 * with on() receive the id and an Event. The accessors find a control by id and act by its Qt
 * type; when the id or type does not fit they do nothing or answer 0, -1, false or empty.
 * KeyboardFilter, installed once per application, turns F1 and the editing keys into commands
 * posted to the dialog that holds the focus.
 */
#include "akdialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <limits>

#include "akchoicelist.h"
#include "aksystem.h"
#include "akui.h"

namespace appkit {

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }

// A combo box that tells its dialog before its list opens.
class NotifyingCombo : public QComboBox {
public:
    NotifyingCombo(Dialog* dlg, int id) : QComboBox(dlg), dlg_(dlg), id_(id) {}
    // The DropDown handler runs before the popup opens, so it can refill the items first.
    void showPopup() override {
        dlg_->notify(id_, Event::DropDown);
        QComboBox::showPopup();
    }

private:
    Dialog* dlg_;
    int id_;
};
}  // namespace

QEvent::Type CommandEvent::type() {
    // The type is registered on the first call only, and every later call answers the same event
    // type.
    static const QEvent::Type t = static_cast<QEvent::Type>(QEvent::registerEventType());
    return t;
}

// Answers 0 for a null widget or for one without the ctlId property that takeControl sets.
int ControlId(const QObject* widget) {
    if (!widget) return 0;
    QVariant v = widget->property("ctlId");
    return v.isValid() ? v.value<int>() : 0;
}

// The grid holds the placed controls. The button row below it starts with a stretch, so
// addRowButton's buttons line up at the right.
Dialog::Dialog(QWidget* parent, int resourceId, const std::string& caption) : QDialog(parent), resourceId_(resourceId) {
    setObjectName(QStringLiteral("dlg%1").arg(resourceId));
    setWindowTitle(q(caption));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* outer = new QVBoxLayout(this);
    grid_ = new QGridLayout;
    outer->addLayout(grid_);
    buttonRow_ = new QHBoxLayout;
    buttonRow_->addStretch(1);
    outer->addLayout(buttonRow_);
}

Dialog::~Dialog() = default;

int Dialog::Execute() { return ui().runDialog(*this); }

void Dialog::Create() { QDialog::show(); }

void Dialog::EndDialog(int id) { done(id); }

void Dialog::done(int result) { QDialog::done(result); }

// Escape goes through command(IdCancel), so a Clicked handler for Cancel can take over before the
// dialog ends.
void Dialog::reject() { command(IdCancel); }

// The close request is always ignored. The dialog ends only if the Close handler ends it, or, when
// there is no Close handler, through the Cancel command.
void Dialog::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (!notify(0, Event::Close)) command(IdCancel);
}

void Dialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs on the first show only. The afterShown_ handlers are moved out and the member is
    // cleared. Each handler is then queued so it runs after the show event has been handled.
    if (!shownOnce_) {
        shownOnce_ = true;
        auto pending = std::move(afterShown_);
        afterShown_.clear();
        for (auto& h : pending) QMetaObject::invokeMethod(this, h, Qt::QueuedConnection);
    }
}

void Dialog::place(QWidget* w, const Cell& at) {
    QGridLayout* g = grid_;
    // A Cell naming a widget places the control in that widget's grid layout, creating one when it
    // has none. A negative row appends below the last used row.
    if (at.in) {
        g = qobject_cast<QGridLayout*>(at.in->layout());
        if (!g) g = new QGridLayout(at.in);
    }
    int row = at.row < 0 ? g->rowCount() : at.row;
    g->addWidget(w, row, at.col, at.rowSpan, at.colSpan);
}

void Dialog::takeControl(int id, QWidget* w) {
    w->setObjectName(QStringLiteral("id%1").arg(id));
    w->setProperty("ctlId", id);
    // Every control is tagged, but ids 0 and -1 are not stored, so ctl and the id-based accessors
    // never find them.
    if (id != -1 && id != 0) controls_[id] = w;
}

void Dialog::registerControl(int id, QWidget* widget) { takeControl(id, widget); }

QWidget* Dialog::ctl(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

QLineEdit* Dialog::addEdit(int id, Cell at) {
    auto* e = new QLineEdit(this);
    takeControl(id, e);
    place(e, at);
    // textEdited fires on the user's typing only, not on setText, so EditChange marks user edits.
    connect(e, &QLineEdit::textEdited, this, [this, id] { notify(id, Event::EditChange); });
    // The dialog's event filter reports KillFocus when this edit loses the focus.
    e->installEventFilter(this);
    return e;
}

QPlainTextEdit* Dialog::addMemo(int id, Cell at) {
    auto* e = new QPlainTextEdit(this);
    e->setReadOnly(true);
    takeControl(id, e);
    place(e, at);
    return e;
}

QCheckBox* Dialog::addCheck(int id, const std::string& text, Cell at) {
    auto* c = new QCheckBox(q(text), this);
    takeControl(id, c);
    place(c, at);
    connect(c, &QCheckBox::clicked, this, [this, id] { command(id); });
    return c;
}

QRadioButton* Dialog::addRadio(int id, const std::string& text, int group, Cell at) {
    auto* r = new QRadioButton(q(text), this);
    takeControl(id, r);
    place(r, at);
    // The reference goes into the map, so the first radio of a group number creates that group's
    // exclusive button group.
    QButtonGroup*& g = radioGroups_[group];
    if (!g) {
        g = new QButtonGroup(this);
        g->setExclusive(true);
    }
    // The control id doubles as the button id, so checkedRadio answers a control id.
    g->addButton(r, id);
    connect(r, &QRadioButton::clicked, this, [this, id] { command(id); });
    return r;
}

QComboBox* Dialog::addCombo(int id, bool editable, Cell at) {
    auto* c = new NotifyingCombo(this, id);
    c->setEditable(editable);
    takeControl(id, c);
    place(c, at);
    // activated fires on the user's choice only, not on setCurrentIndex.
    connect(c, &QComboBox::activated, this, [this, id] { notify(id, Event::SelChange); });
    return c;
}

QListWidget* Dialog::addList(int id, bool sorted, Cell at) {
    // A single choice the user can move but not empty (akchoicelist.h).
    auto* l = new ChoiceList(this);
    l->setSortingEnabled(sorted);
    takeControl(id, l);
    place(l, at);
    // The user's choice is told once the selection has changed: a mouse
    // press makes the line current before it selects it, and the focus alone
    // makes a line current without selecting it.
    connect(l, &QListWidget::itemSelectionChanged, this, [this, id] {
        // clearList and setSelIndex set programmatic_, so their changes are not reported as
        // SelChange.
        if (!programmatic_) notify(id, Event::SelChange);
    });
    connect(l, &QListWidget::itemDoubleClicked, this, [this, id] { notify(id, Event::DblClk); });
    return l;
}

QLabel* Dialog::addStatic(int id, const std::string& text, Cell at) {
    auto* l = new QLabel(q(text), this);
    takeControl(id, l);
    place(l, at);
    return l;
}

QGroupBox* Dialog::addGroup(int id, const std::string& text, Cell at) {
    auto* g = new QGroupBox(q(text), this);
    new QGridLayout(g);
    takeControl(id, g);
    place(g, at);
    return g;
}

QPushButton* Dialog::addButton(int id, const std::string& text, Cell at, bool isDefault) {
    auto* b = new QPushButton(q(text), this);
    takeControl(id, b);
    place(b, at);
    b->setDefault(isDefault);
    connect(b, &QPushButton::clicked, this, [this, id] { command(id); });
    return b;
}

QPushButton* Dialog::addRowButton(int id, const std::string& text, bool isDefault) {
    auto* b = new QPushButton(q(text), this);
    takeControl(id, b);
    buttonRow_->addWidget(b);
    b->setDefault(isDefault);
    connect(b, &QPushButton::clicked, this, [this, id] { command(id); });
    return b;
}

void Dialog::addOkCancelHelp(bool help) {
    addRowButton(IdOk, "OK", true);
    addRowButton(IdCancel, "Cancel");
    if (help) addRowButton(IdHelp, "&Help");
}

QScrollBar* Dialog::addScroll(int id, Cell at) {
    auto* s = new QScrollBar(Qt::Horizontal, this);
    takeControl(id, s);
    place(s, at);
    s->installEventFilter(this);
    return s;
}

QProgressBar* Dialog::addGauge(int id, Cell at) {
    auto* g = new QProgressBar(this);
    g->setRange(0, 100);
    takeControl(id, g);
    place(g, at);
    return g;
}

void Dialog::setPos(int id, int pos) {
    QWidget* w = ctl(id);
    if (auto* g = qobject_cast<QProgressBar*>(w))
        g->setValue(pos);
    else if (auto* s = qobject_cast<QAbstractSlider*>(w))
        s->setValue(pos);
}

int Dialog::pos(int id) const {
    QWidget* w = ctl(id);
    if (auto* g = qobject_cast<QProgressBar*>(w)) return g->value();
    if (auto* s = qobject_cast<QAbstractSlider*>(w)) return s->value();
    return 0;
}

void Dialog::setText(int id, const std::string& text) {
    QWidget* w = ctl(id);
    QString t = q(text);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(t);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        m->setPlainText(t);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(t);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(t);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(t);
    else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // A fixed combo selects the item with that text. With no such item, findText gives -1 and
        // nothing is selected.
        if (c->isEditable())
            c->setEditText(t);
        else
            c->setCurrentIndex(c->findText(t));
    }
}

std::string Dialog::text(int id) const {
    QWidget* w = ctl(id);
    QString t;
    if (auto* e = qobject_cast<QLineEdit*>(w))
        t = e->text();
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        t = m->toPlainText();
    else if (auto* l = qobject_cast<QLabel*>(w))
        t = l->text();
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        t = b->text();
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        t = g->title();
    else if (auto* c = qobject_cast<QComboBox*>(w))
        t = c->currentText();
    else if (auto* lw = qobject_cast<QListWidget*>(w))
        t = lw->currentItem() ? lw->currentItem()->text() : QString();
    return t.toStdString();
}

void Dialog::setCheck(int id, bool on) {
    if (auto* b = qobject_cast<QAbstractButton*>(ctl(id))) b->setChecked(on);
}

bool Dialog::isChecked(int id) const {
    auto* b = qobject_cast<QAbstractButton*>(ctl(id));
    return b && b->isChecked();
}

int Dialog::checkedRadio(int group) const {
    auto it = radioGroups_.find(group);
    if (it == radioGroups_.end()) return 0;
    // checkedId is -1 when nothing is checked; both that case and an unknown group answer 0.
    int id = it->second->checkedId();
    return id == -1 ? 0 : id;
}

void Dialog::enable(int id, bool on) {
    if (QWidget* w = ctl(id)) w->setEnabled(on);
}
bool Dialog::isEnabled(int id) const {
    QWidget* w = ctl(id);
    return w && w->isEnabled();
}
void Dialog::show(int id, bool on) {
    if (QWidget* w = ctl(id)) w->setVisible(on);
}
bool Dialog::isShown(int id) const {
    QWidget* w = ctl(id);
    // isHidden is false for a control that was never hidden explicitly, even before the dialog
    // itself is shown.
    return w && !w->isHidden();
}
void Dialog::focus(int id) {
    if (QWidget* w = ctl(id)) w->setFocus(Qt::OtherFocusReason);
}

bool Dialog::readNumber(int id, double& value, const std::string& caption, TypedNumberRules rules) {
    const std::optional<double> read = acceptedNumber(id, ReadTypedNumber(text(id), rules), caption);
    if (!read) return false;
    // value is written only when the text is accepted.
    value = *read;
    return true;
}

std::optional<double> Dialog::acceptedNumber(int id, const TypedNumber& read, const std::string& caption) {
    if (!acceptTyped(id, read, caption)) return std::nullopt;
    return read.Number();
}

bool Dialog::acceptTyped(int id, const TypedNumber& read, const std::string& caption) {
    if (read.Ok()) return true;
    // The reason is shown, then the control is focused and its text selected so the user can
    // retype it.
    MessageBox(this, read.Reason(), caption, Icon::Error, Buttons::Ok);
    focus(id);
    if (auto* e = qobject_cast<QLineEdit*>(ctl(id))) e->selectAll();
    return false;
}

std::optional<Cp1252Text> Dialog::acceptedCp1252(int id, std::string_view holder, std::size_t limit,
                                                 const std::string& caption, const std::string* stored) {
    const std::string shown = text(id);
    // A text still equal to the stored value, as shown in UTF-8, is taken back from the stored
    // form and is not checked again as typed input.
    if (stored && shown == cp1252ToUtf8(*stored)) return cp1252FromFile(*stored);
    TypedCp1252 read = cp1252FromTyped(shown, holder, limit);
    if (read.taken()) return std::move(read.text);
    MessageBox(this, read.refusal, caption, Icon::Error, Buttons::Ok);
    focus(id);
    if (auto* e = qobject_cast<QLineEdit*>(ctl(id))) e->selectAll();
    return std::nullopt;
}

void Dialog::holdWholeText(int id) {
    QLineEdit* e = qobject_cast<QLineEdit*>(ctl(id));
    // An editable combo box types into a line edit of its own.
    if (auto* c = qobject_cast<QComboBox*>(ctl(id))) e = c->lineEdit();
    // Lifts Qt's default line-edit limit of 32767 characters, so long texts are shown and read
    // whole.
    if (e) e->setMaxLength(std::numeric_limits<int>::max());
}

int Dialog::addString(int id, const std::string& text) {
    QWidget* w = ctl(id);
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        c->addItem(q(text));
        return c->count() - 1;
    }
    if (auto* l = qobject_cast<QListWidget*>(w)) {
        auto* item = new QListWidgetItem(q(text));
        l->addItem(item);
        // With sorting on, the new item may not land last, so its row is looked up.
        return l->row(item);
    }
    return -1;
}

void Dialog::clearList(int id) {
    // Clearing emits selection changes, and this flag keeps them from being reported as the
    // user's.
    programmatic_ = true;
    QWidget* w = ctl(id);
    if (auto* c = qobject_cast<QComboBox*>(w))
        c->clear();
    else if (auto* l = qobject_cast<QListWidget*>(w))
        l->clear();
    programmatic_ = false;
}

int Dialog::count(int id) const {
    QWidget* w = ctl(id);
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->count();
    if (auto* l = qobject_cast<QListWidget*>(w)) return l->count();
    return 0;
}

int Dialog::selIndex(int id) const {
    QWidget* w = ctl(id);
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentIndex();
    if (auto* l = qobject_cast<QListWidget*>(w)) {
        // A single-choice list answers its chosen line. Qt makes the first line
        // current (without choosing it) when the list takes the focus; that is
        // no choice of the user's.
        if (l->selectionMode() == QAbstractItemView::SingleSelection &&
            !(l->currentItem() && l->currentItem()->isSelected()))
            return -1;
        return l->currentRow();
    }
    return -1;
}

void Dialog::setSelIndex(int id, int index) {
    programmatic_ = true;
    QWidget* w = ctl(id);
    if (auto* c = qobject_cast<QComboBox*>(w))
        c->setCurrentIndex(index);
    else if (auto* l = qobject_cast<QListWidget*>(w))
        l->setCurrentRow(index);
    programmatic_ = false;
}

std::string Dialog::itemText(int id, int index) const {
    QWidget* w = ctl(id);
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->itemText(index).toStdString();
    if (auto* l = qobject_cast<QListWidget*>(w))
        if (auto* item = l->item(index)) return item->text().toStdString();
    return std::string();
}

void Dialog::setCaption(const std::string& caption) { setWindowTitle(q(caption)); }

void Dialog::on(int id, Event event, Handler handler) {
    // Wraps a plain handler so that it ignores the argument. Registering again for the same id and
    // event replaces the handler.
    handlers_[{id, event}] = [h = std::move(handler)](int) { h(); };
}

void Dialog::on(int id, Event event, ArgHandler handler) { handlers_[{id, event}] = std::move(handler); }

bool Dialog::hasHandler(int id, Event event) const { return handlers_.count({id, event}) != 0; }

bool Dialog::notify(int id, Event event, int arg) {
    auto it = handlers_.find({id, event});
    // Answers false when no handler is registered, which lets command fall back to its defaults.
    if (it == handlers_.end()) return false;
    ArgHandler h = it->second;  // the handler may replace itself
    h(arg);
    return true;
}

void Dialog::command(int id, int arg) {
    // A Clicked handler takes precedence. Only without one do OK and Cancel end the dialog and
    // Help or F1 show help.
    if (notify(id, Event::Clicked, arg)) return;
    switch (id) {
        case IdOk: EndDialog(IdOk); break;
        case IdCancel: EndDialog(IdCancel); break;
        case IdHelp:
        case IdF1:
            // Help is shown only when a help context is set.
            if (helpContext_) ShowHelp(helpContext_);
            break;
        default: break;
    }
}

void Dialog::postCommand(int id, int arg) {
    // The call is queued, so the command runs after the current event has been handled.
    QMetaObject::invokeMethod(
        this, [this, id, arg] { command(id, arg); }, Qt::QueuedConnection);
}

void Dialog::postNotify(int id, Event event, int arg) {
    QMetaObject::invokeMethod(
        this, [this, id, event, arg] { notify(id, event, arg); }, Qt::QueuedConnection);
}

bool Dialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && qobject_cast<QScrollBar*>(watched)) {
        // ScrollEnd is posted rather than sent, so it runs after the scroll bar has handled the
        // release itself.
        if (int id = ControlId(watched)) postNotify(id, Event::ScrollEnd);
    } else if (event->type() == QEvent::FocusOut) {
        int id = ControlId(watched);
        if (id && qobject_cast<QLineEdit*>(watched)) notify(id, Event::KillFocus);
    }
    return QDialog::eventFilter(watched, event);
}

// --- keyboard filter ----------------------------------------------------------

void KeyboardFilter::install(int f1Command, bool editingKeys) {
    // There is one filter per application. The QPointer becomes null if the filter is deleted, so
    // a later install makes a new one; repeated calls only update the settings.
    static QPointer<KeyboardFilter> filter;
    if (!qApp) return;
    if (!filter) {
        filter = new KeyboardFilter(qApp);
        qApp->installEventFilter(filter);
    }
    filter->f1Command = f1Command;
    filter->editingKeys = editingKeys;
}

bool KeyboardFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    QWidget* focus = QApplication::focusWidget();
    // Key events travel up the parents; act once, at the focused widget.
    if (!focus || watched != focus) return false;
    // The window that holds the focus, modal or not (the modeless editors
    // take the keys as the modal dialogs do).
    auto* dlg = qobject_cast<Dialog*>(focus->window());
    if (!dlg) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F1) {
        // F1 is consumed and posted with the focused control's id as the argument.
        dlg->postCommand(f1Command, ControlId(focus));
        return true;
    }
    if (!editingKeys) return false;
    switch (key->key()) {
        // Arrow keys are posted and still passed on (false). The widget therefore moves first and
        // the queued command sees the result, as ColumnLists::Key expects for Up and Down.
        case Qt::Key_Left: dlg->postCommand(CmLeftKey); return false;
        case Qt::Key_Right: dlg->postCommand(CmRightKey); return false;
        case Qt::Key_Up: dlg->postCommand(CmUpKey); return false;
        case Qt::Key_Down: dlg->postCommand(CmDownKey); return false;
        case Qt::Key_Insert: dlg->postCommand(CmInsertKey); return false;
        case Qt::Key_Delete:
            dlg->postCommand(CmDeleteKey);
            // Delete is also posted as a CommandEvent to the focused widget itself, and the key
            // keeps its normal effect.
            QCoreApplication::postEvent(focus, new CommandEvent(CmDeleteKey));
            return false;
        default: return false;
    }
}

}  // namespace appkit
