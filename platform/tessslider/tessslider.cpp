#include "tessslider.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>
#include <cstring>
#include <limits>

#include "aktext.h"
#include "appkit.h"

int TessSliderLockFocus = 0;

namespace {
QWidget* findById(QWidget* parent, int id) {
    if (!parent) return nullptr;
    return parent->findChild<QWidget*>(QStringLiteral("id%1").arg(id));
}
}  // namespace

// --- parts ----------------------------------------------------------------------------

TessSlider_Edit::TessSlider_Edit(TessSlider* owner, QLineEdit* edit) : QObject(owner), owner_(owner), edit_(edit) {
    edit->installEventFilter(this);
    // textEdited comes of the user's keys, pastes and deletions only, never
    // of the program's setText.
    connect(edit, &QLineEdit::textEdited, this, [this] {
        SliderMarkEdited(owner_->r_);
        owner_->readEdit();
    });
}

bool TessSlider_Edit::eventFilter(QObject* watched, QEvent* event) {
    // A control being destroyed loses its focus too; it is no longer ours.
    if (watched != edit_.data() || !control()) return false;
    // The note goes and comes with its edit: a hidden box has no note
    // standing over what the dialog shows in its place.
    if (event->type() == QEvent::HideToParent || event->type() == QEvent::ShowToParent) {
        owner_->showNote();
        if (event->type() == QEvent::HideToParent) owner_->dropRefused();
        return false;
    }
    if (event->type() == QEvent::EnabledChange) {
        if (!control()->isEnabled()) owner_->dropRefused();
        return false;
    }
    if (event->type() == QEvent::FocusOut) {
        auto* fe = static_cast<QFocusEvent*>(event);
        // Leaving for another program, or for the dialog's Cancel button,
        // checks nothing, so that Cancel always works.
        if (fe->reason() == Qt::ActiveWindowFocusReason) return false;
        // Nor does the dialog going away (Esc, or closed by the program).
        if (owner_->parent_ && !owner_->parent_->isVisible()) return false;
        QWidget* to = QApplication::focusWidget();
        QWidget* cancel = findById(owner_->parent_, appkit::IdCancel);
        if (to && to == cancel) return false;
        owner_->check();
    } else if (event->type() == appkit::CommandEvent::type()) {
        if (static_cast<appkit::CommandEvent*>(event)->id() == appkit::CmDeleteKey) {
            SliderMarkEdited(owner_->r_);
            owner_->readEdit();
        }
        return true;
    }
    return false;
}

TessSlider_Scroll::TessSlider_Scroll(TessSlider* owner, QScrollBar* bar) : QObject(owner), owner_(owner), bar_(bar) {
    bar->setFocusPolicy(Qt::NoFocus);
    bar->installEventFilter(this);
    connect(bar, &QScrollBar::actionTriggered, this, [this](int) { owner_->scrolled(); });
}

bool TessSlider_Scroll::eventFilter(QObject* watched, QEvent* event) {
    if (watched == bar_.data() && control() && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        owner_->scrollPressed();
    return false;
}

// --- slider ------------------------------------------------------------------------------

TessSlider::TessSlider(QWidget* parent, int editId, int scrollId, int min, int max, int value, unsigned step,
                       unsigned decimals)
    : QObject(parent), parent_(parent), editId_(editId), scrollId_(scrollId) {
    TessSliderLockFocus = 0;
    r_.decimals = std::min(decimals, kSliderMaxDecimals);
    SliderSetInt(r_, min, max, value, step);
    bind(scrollId, value);
}

TessSlider::TessSlider(QWidget* parent, int editId, int scrollId, long min, long max, long value, long step,
                       unsigned decimals)
    : QObject(parent), parent_(parent), editId_(editId), scrollId_(scrollId) {
    TessSliderLockFocus = 0;
    r_.decimals = std::min(decimals, kSliderMaxDecimals);
    SliderSetLong(r_, min, max, value, step);
    bind(scrollId, static_cast<double>(value));
}

TessSlider::TessSlider(QWidget* parent, int editId, int scrollId, double min, double max, double value, double step,
                       unsigned decimals)
    : QObject(parent), parent_(parent), editId_(editId), scrollId_(scrollId) {
    TessSliderLockFocus = 0;
    SliderSetDouble(r_, min, max, value, step, decimals);
    bind(scrollId, value);
}

TessSlider::~TessSlider() {
    TessSliderLockFocus = 0;
    // The parts watch controls that may outlive the slider.
    if (editPart_ && edit()) edit()->removeEventFilter(editPart_);
    if (scrollPart_ && scrollBar()) scrollBar()->removeEventFilter(scrollPart_);
}

void TessSlider::bind(int scrollId, double given) {
    if (auto* e = qobject_cast<QLineEdit*>(findById(parent_, editId_))) {
        editPart_ = new TessSlider_Edit(this, e);
    }
    if (auto* s = scrollId == kTessNoScrollBar ? nullptr : qobject_cast<QScrollBar*>(findById(parent_, scrollId))) {
        scrollPart_ = new TessSlider_Scroll(this, s);
    }
    applyRange();
    showValue();
    // The text shows the value within the range; it stands for the value
    // given, which a stored value past an end keeps (and the note says so).
    SliderShow(r_, SliderFormatValue(r_, r_.value), given);
    holdsStored_ = true;
    showNote();
}

QLineEdit* TessSlider::edit() const { return editPart_ ? editPart_->control() : nullptr; }
QScrollBar* TessSlider::scrollBar() const { return scrollPart_ ? scrollPart_->control() : nullptr; }

void TessSlider::applyRange() {
    r_.scrollPos = SliderClampPos(r_, r_.scrollPos);
    if (QScrollBar* s = scrollBar()) {
        QSignalBlocker block(s);
        s->setRange(r_.scrollMin, r_.scrollMax);
        s->setValue(r_.scrollMin);
        s->setValue(r_.scrollPos);
        int step = static_cast<int>(std::min<unsigned>(r_.scrollStep, 0x7fffffffu / 10));
        s->setSingleStep(step);
        s->setPageStep(step * 10);
    }
}

void TessSlider::showValue() {
    if (QLineEdit* e = edit()) e->setText(QString::fromStdString(SliderFormatValue(r_, r_.value)));
}

void TessSlider::ResetSlider(int min, int max, int value, unsigned step) {
    SliderSetInt(r_, min, max, value, step);
    applyRange();
}

void TessSlider::ResetSlider(long min, long max, long value, long step) {
    SliderSetLong(r_, min, max, value, step);
    applyRange();
}

void TessSlider::ResetSlider(double min, double max, double value, double step, unsigned decimals) {
    SliderSetDouble(r_, min, max, value, step, decimals);
    applyRange();
}

void TessSlider::SetText(const char* text) {
    std::string t = text ? std::string(text).substr(0, 255) : std::string();
    if (QLineEdit* e = edit()) e->setText(QString::fromStdString(appkit::cp1252ToUtf8(t)));
    // The program's own text; one that is no number leaves the value and
    // is read as typed.
    SliderReadText(t, r_.value);
    appkit::TypedNumberRules rules;
    rules.amounts = r_.amounts;
    if (const std::optional<double> n = appkit::ReadTypedNumber(t, rules).Number())
        SliderShow(r_, t, *n);
    else
        SliderForgetShown(r_);
    holdsStored_ = false;
    r_.scrollPos = SliderClampPos(r_, SliderPosFromValue(r_, r_.value));
    if (QScrollBar* s = scrollBar()) {
        QSignalBlocker block(s);
        s->setValue(r_.scrollPos);
    }
    showNote();
}

void TessSlider::SetText(const std::string& text, double stands) {
    SetText(text.c_str());
    SliderShow(r_, text.substr(0, 255), stands);
    holdsStored_ = true;
    r_.value = stands;
    // The thumb stands where the text says (a stored 4.05 shown "4.1" at
    // 4.1): a step away and back shows that text again.
    double shown = stands;
    SliderReadText(text, shown);
    r_.scrollPos = SliderClampPos(r_, SliderPosFromValue(r_, shown));
    if (QScrollBar* s = scrollBar()) {
        QSignalBlocker block(s);
        s->setValue(r_.scrollPos);
    }
    showNote();
}

void TessSlider::ShowWorked(const std::string& text, double value, const std::string& what) {
    SetText(text, value);
    SliderShowWorked(r_, text.substr(0, 255), value, what);
    holdsStored_ = false;
    showNote();
}

std::string TessSlider::GetText() const {
    QLineEdit* e = edit();
    return e ? appkit::utf8ToCp1252(e->text().toStdString()) : std::string();  // cp1252: a number's text, read whole
}

void TessSlider::GetText(char* buffer, int size) const {
    if (!buffer || size <= 0) return;
    std::string t = GetText();
    size_t n = std::min(t.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, t.data(), n);  // cp1252: a number's text for a caller's buffer, ASCII
    buffer[n] = '\0';
}

void TessSlider::SetFocus() {
    if (QLineEdit* e = edit()) e->setFocus(Qt::OtherFocusReason);
}

void TessSlider::postChanged() {
    int id = editId_;
    QMetaObject::invokeMethod(
        this,
        [this, id] {
            emit changed(id);
            if (auto* dlg = qobject_cast<appkit::Dialog*>(parent_)) dlg->notify(id, appkit::Event::SliderChanged);
        },
        Qt::QueuedConnection);
}

void TessSlider::readEdit() {
    showNote();
    if (TessSliderLockFocus) return;
    double v = 0.0;
    const std::string text = GetText();
    // Only an edit is read here (a key, a paste, a deletion; leaving an
    // untouched box reads nothing): a text that is no number the slider
    // takes, or out of range, changes nothing until the edit is left; the
    // value stays at the last accepted entry, and a dialog that shows a
    // figure from it hears so.
    if (!SliderReadTyped(r_, text, v) || !SliderInBand(r_, v)) {
        emit unread(editId_);
        return;
    }
    v = static_cast<double>(static_cast<float>(v));
    r_.value = v;
    r_.scrollPos = SliderClampPos(r_, SliderPosFromValue(r_, v));
    if (QScrollBar* s = scrollBar()) {
        QSignalBlocker block(s);
        s->setValue(r_.scrollPos);
    }
    postChanged();
}

bool TessSlider::check() {
    // A box the user has not edited holds what the program wrote: nothing
    // to read, and nothing to tell the dialog.
    if (SliderUntouched(r_, GetText())) return true;
    readEdit();
    if (TessSliderLockFocus) return true;
    if (SliderTextAcceptable(r_, GetText())) return true;
    TessSliderLockFocus = 1;
    int id = editId_;
    // The text refused is the one reported, though the box may have gone
    // back to its own meanwhile (put out of use: dropRefused).
    QMetaObject::invokeMethod(
        this,
        [this, id, refused = GetText()] {
            emit invalid(id);
            if (auto* dlg = qobject_cast<appkit::Dialog*>(parent_)) dlg->notify(id, appkit::Event::SliderInvalid);
            reportInvalid(refused);
        },
        Qt::QueuedConnection);
    return false;
}

void TessSlider::reportInvalid(const std::string& refused) {
    if (parent_ && !parent_->isVisible()) {
        TessSliderLockFocus = 0;  // the dialog has ended meanwhile: nothing to report
        return;
    }
    SetFocus();
    appkit::MessageBox(parent_, SliderRefusalMessage(r_, refused), caption_, appkit::Icon::Error, appkit::Buttons::Ok);
    TessSliderLockFocus = 0;
}

void TessSlider::dropRefused() {
    if (TextAcceptable()) return;
    if (!r_.shownKnown) {
        // No text of the program's to go back to: the last value taken.
        SetText(SliderFormatValue(r_, r_.value));
        return;
    }
    const std::string text = r_.shownText, worked = r_.shownWorked;
    const double value = r_.shownValue;
    if (!worked.empty())
        ShowWorked(text, value, worked);
    else if (holdsStored_)
        SetText(text, value);
    else
        SetText(text);
}

void TessSlider::scrolled() {
    QScrollBar* s = scrollBar();
    if (!s) return;
    int pos = s->sliderPosition();
    SetFocus();
    if (TessSliderLockFocus) {
        if (pos != r_.scrollPos) s->setSliderPosition(r_.scrollPos);
        return;
    }
    r_.scrollPos = pos;
    r_.value = SliderValueFromPos(r_, pos);
    SliderMarkEdited(r_);
    showValue();
    showNote();
    postChanged();
}

void TessSlider::scrollPressed() {
    QLineEdit* e = edit();
    if (!e || e->hasFocus()) return;
    check();
    SetFocus();
}

double TessSlider::TypedValue() const {
    double v = r_.value;
    SliderTextValue(r_, GetText(), v);
    return v;
}

bool TessSlider::Untouched() const { return SliderUntouched(r_, GetText()); }

std::string TessSlider::UntypableNote() const { return note_ ? note_->text().toStdString() : std::string(); }

namespace {

// The layout holding `w` among its parent's layouts, or null.
QLayout* layoutHolding(QLayout* layout, QWidget* w) {
    if (!layout) return nullptr;
    if (layout->indexOf(w) >= 0) return layout;
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout* found = layoutHolding(layout->itemAt(i)->layout(), w)) return found;
    return nullptr;
}

}  // namespace

void TessSlider::showNote() {
    // A figure of the dialog's own is noted only when the dialog keeps it
    // beyond its text (ShowWorked), and then as what it is.
    const bool kept = holdsStored_ || !r_.shownWorked.empty();
    const std::string text = kept ? SliderUntypableNote(r_) : std::string();
    if (!note_ && text.empty()) return;
    QLineEdit* e = edit();
    if (!note_ && e && e->parentWidget()) {
        // The edit and its note share the edit's place in the dialog.
        QWidget* holder = e->parentWidget();
        QLayout* layout = layoutHolding(holder->layout(), e);
        if (!layout) return;
        QWidget* before = e->previousInFocusChain();
        const bool hidden = e->isHidden();  // a box the dialog hides stays hidden
        auto* box = new QWidget(holder);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        delete layout->replaceWidget(e, box);
        // The edit keeps room for its text beside the note.
        e->setMinimumWidth(
            std::max(e->minimumWidth(), e->fontMetrics().horizontalAdvance(QStringLiteral("0000000000"))));
        row->addWidget(e, 1);
        note_ = new QLabel(box);
        note_->setObjectName(QStringLiteral("note%1").arg(editId_));
        row->addWidget(note_);
        if (before && before != e) QWidget::setTabOrder(before, e);
        box->show();
        e->setVisible(!hidden);
    }
    if (!note_) return;
    note_->setText(QString::fromStdString(text));
    note_->setVisible(!text.empty() && e && !e->isHidden());
}

bool TessSlider::TextAcceptable() const { return SliderTextAcceptable(r_, GetText()); }

void TessSlider::ReadAmounts(bool amounts) { r_.amounts = amounts; }

void TessSlider::TakeFractions(bool fractions, unsigned decimals) {
    r_.fractions = fractions;
    r_.fractionDecimals = std::min(decimals, kSliderMaxDecimals);
}

void TessSlider::DecimalsHint(const std::string& hint) { r_.decimalsHint = hint; }

bool TessSlider::CheckTyped() {
    QLineEdit* e = edit();
    if (!e || !e->isVisibleTo(parent_) || !e->isEnabled()) return true;
    if (TextAcceptable()) return true;
    check();
    return false;
}

void TessShowStored(TessSlider& box, double value) {
    box.SetText(SliderFormatValue(box.range(), SliderWithin(box.range(), value)), value);
}

bool TessTakeValue(TessSlider& box, double& value) {
    if (TessSliderLockFocus != 0 || !box.CheckTyped()) return false;
    value = box.TypedValue();
    return true;
}

TessSlider* TessCoefficientBox(QWidget* dialog, int editId, double value, unsigned decimals, bool rate) {
    const double most = std::numeric_limits<float>::max();
    auto* box = new TessSlider(dialog, editId, kTessNoScrollBar, rate ? 0.0 : -most, most, 0.0, 1.0, decimals);
    TessShowStored(*box, value);
    return box;
}

TessSlider* TessExampleBox(QWidget* dialog, int editId, unsigned decimals, const std::string& text) {
    TessSlider* box = TessCoefficientBox(dialog, editId, 0.0, decimals, true);
    if (decimals == 0) box->TakeFractions(true, 1);
    box->SetText(text);
    return box;
}

bool TessAllTaken(std::initializer_list<const TessSlider*> boxes) {
    for (const TessSlider* b : boxes)
        if (!b->TextAcceptable()) return false;
    return true;
}

bool TessSliderTextsRead(QWidget* dialog) {
    if (TessSliderLockFocus != 0) return false;
    if (dialog)
        for (TessSlider* s : dialog->findChildren<TessSlider*>())
            if (!s->CheckTyped()) return false;
    return true;
}

bool TessSliderFocusOk(QWidget* dialog) {
    if (QWidget* ok = findById(dialog, appkit::IdOk)) ok->setFocus(Qt::OtherFocusReason);
    // A slider whose text changed while another control had the focus is
    // checked too: no OK over a text the slider would refuse.
    return TessSliderTextsRead(dialog) && TessSliderLockFocus == 0;
}
