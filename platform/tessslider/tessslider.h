// TessSlider: an edit control and a horizontal scroll bar of a dialog tied
// together into one numeric input with a range. Typing moves the scroll
// bar, moving the scroll bar writes the value, and leaving the edit with a
// text that is not a number in range keeps the focus there and shows the
// range message; a box disabled or hidden while it holds a text it refuses
// goes back to the text the program wrote, so that no dialog reads a
// refused figure from a box out of use. The dialog learns of accepted
// changes and rejected texts through notifications (appkit
// Event::SliderChanged / SliderInvalid with the edit's id, and the signals
// below).
#pragma once

#include <QLineEdit>
#include <QObject>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <initializer_list>
#include <string>

#include "slider_core.h"

class QLabel;
class QWidget;

// 1 while a rejected entry is being reported, else 0. One flag for all
// sliders of the process; dialogs read it in their OK handlers.
extern int TessSliderLockFocus;

// Notification numbers of the slider (kept for the dialogs' tables).
constexpr int TSN_CHANGED = 0x4FF;
constexpr int TSN_INVALID = 0x4FE;

class TessSlider;

// The edit part: watches the dialog's edit control.
class TessSlider_Edit : public QObject {
    Q_OBJECT
public:
    TessSlider_Edit(TessSlider* owner, QLineEdit* edit);
    // nullptr once the control is gone or going.
    QLineEdit* control() const { return qobject_cast<QLineEdit*>(edit_.data()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TessSlider* owner_;
    QPointer<QWidget> edit_;  // the dialog may delete it first
};

// The scroll-bar part: watches the dialog's scroll-bar control.
class TessSlider_Scroll : public QObject {
    Q_OBJECT
public:
    TessSlider_Scroll(TessSlider* owner, QScrollBar* bar);
    QScrollBar* control() const { return qobject_cast<QScrollBar*>(bar_.data()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TessSlider* owner_;
    QPointer<QWidget> bar_;
};

class TessSlider : public QObject {
    Q_OBJECT
public:
    // parent: the dialog holding an edit (objectName "id<editId>") and a
    // scroll bar ("id<scrollId>"), e.g. made by appkit::Dialog::addEdit and
    // addScroll. The scroll bar takes its range and the edit the value at once
    // (within the range); the text stands for the value given, not clamped
    // (a stored value past an end is kept and noted, as SetText(text, stands)).
    TessSlider(QWidget* parent, int editId, int scrollId, int min, int max, int value, unsigned step,
               unsigned decimals);
    TessSlider(QWidget* parent, int editId, int scrollId, long min, long max, long value, long step, unsigned decimals);
    TessSlider(QWidget* parent, int editId, int scrollId, double min, double max, double value, double step,
               unsigned decimals);
    ~TessSlider() override;

    // New range, value and step (the double one also new decimals); the
    // edit's text is left alone.
    void ResetSlider(int min, int max, int value, unsigned step);
    void ResetSlider(long min, long max, long value, long step);
    void ResetSlider(double min, double max, double value, double step, unsigned decimals);
    // Puts the text (up to 255 characters) into the edit, takes its number as
    // the value (not clamped) and moves the scroll bar; no check, no notice.
    // The program's text is the box's untouched text (SliderShow), standing
    // for the number it holds, or for `stands` when given (then the value
    // too, not clamped): while the edit
    // still holds it, TypedValue() answers that number bit for bit and the
    // text is accepted without a range check (a stored value at a converted
    // end shown rounded past the end the box takes). The constructors mark
    // the text they write for their value the same way.
    void SetText(const char* text);
    void SetText(const std::string& text) { SetText(text.c_str()); }
    void SetText(const std::string& text, double stands);
    // As SetText with `stands`, for a figure the dialog worked out (from
    // another box, another species, a default) and keeps at full precision
    // while the box is left as it is: its note, when the text cannot give
    // it back, says what it is ("17.3456, worked out from the age and
    // height"), never that the box keeps it. A figure the dialog does not
    // keep beyond its text is written with SetText(text) alone: OK with no
    // edit then stores what the box shows.
    void ShowWorked(const std::string& text, double value, const std::string& what);
    // The edit's text as the user left it (at most size - 1 characters).
    void GetText(char* buffer, int size) const;
    std::string GetText() const;
    void SetFocus();

    // The number the edit's text holds, read whole under the slider's rules
    // (SliderReadTyped) at full precision (value() is held at single
    // precision), or the value an untouched text stands for; the last
    // accepted value while the text is no number the slider takes. Read it in SliderChanged handlers and after
    // TessSliderFocusOk, when the text was accepted.
    double TypedValue() const;
    // The user has not edited the box (typed, pasted, deleted, scrolled)
    // since the program wrote it (SetText, or the constructor's text): a
    // dialog keeps its stored value for it. Any edit, even back to the same
    // characters, is read and checked as typed.
    bool Untouched() const;
    // The note shown beside an untouched box holding a stored value (the
    // constructor's, or SetText with `stands`) or a worked figure
    // (ShowWorked) that cannot be typed into it (SliderUntypableNote);
    // empty when none is shown.
    std::string UntypableNote() const;
    // The program's text stands for a stored value (the constructor's, or
    // SetText with `stands`), not for a figure the dialog worked out.
    bool HoldsStored() const { return holdsStored_; }
    // Whether leaving the edit now would accept its text (a number the
    // slider takes, within its range). A figure computed from the slider is
    // shown only while this holds.
    bool TextAcceptable() const;
    // Entries of numbers of trees and money read thousands marks and "$"
    // ("1,500") as the other programs' amount entries do.
    void ReadAmounts(bool amounts);
    // A slider written with no decimals whose texts the dialog writes with
    // decimals of its own takes fractions (SliderHoldsWholeNumbers), with at
    // most `decimals` of them.
    void TakeFractions(bool fractions, unsigned decimals = 1);
    // Said after the reason a text with more decimals than the slider takes
    // is refused: which box sets them.
    void DecimalsHint(const std::string& hint);
    // The title of the refusal message box ("GROVA Error" unless set).
    void ErrorCaption(const std::string& caption) { caption_ = caption; }
    // For TessSliderFocusOk: true when the edit is hidden or disabled or
    // its text is acceptable; otherwise reports it as leaving the edit does
    // (focus back, the refusal message) and answers false.
    bool CheckTyped();

    const SliderRange& range() const { return r_; }
    double value() const { return r_.value; }
    int editId() const { return editId_; }
    int scrollId() const { return scrollId_; }
    QLineEdit* edit() const;
    QScrollBar* scrollBar() const;

signals:
    void changed(int editId);  // TSN_CHANGED
    void invalid(int editId);  // TSN_INVALID
    // Typing left a text the slider does not take (no number for it, or
    // out of range); the value stays at the last accepted entry. Sent at
    // once, not queued.
    void unread(int editId);

private:
    friend class TessSlider_Edit;
    friend class TessSlider_Scroll;

    void bind(int scrollId, double given);
    void applyRange();
    void showValue();
    void readEdit();  // after typing and on command 20419
    bool check();     // when the edit is left; false: rejected
    // Focus back, the message for the text refused, flag cleared.
    void reportInvalid(const std::string& refused);
    // The box put out of use (disabled, or hidden) while it holds a text it
    // refuses: it goes back to the text the program wrote last, standing
    // for what it stood for (the stored value kept bit for bit), so that a
    // refused figure is never left in it for its dialog to read.
    void dropRefused();
    void scrolled();       // after a scroll-bar action
    void scrollPressed();  // left click on the bar
    void postChanged();
    void showNote();  // the untypable-value note beside the edit, kept current

    QWidget* parent_;
    int editId_;
    int scrollId_;
    SliderRange r_;
    TessSlider_Edit* editPart_ = nullptr;
    TessSlider_Scroll* scrollPart_ = nullptr;
    QPointer<QLabel> note_;
    // The program's text stands for a stored value (the constructor's, or
    // SetText with `stands`), not for a figure worked from another box.
    bool holdsStored_ = false;
    std::string caption_ = "GROVA Error";
};

// The scroll-bar id of a box with no scroll bar: the edit alone, with the
// slider's range, edit flag, note and refusal (a coefficient, say).
constexpr int kTessNoScrollBar = 0;

// Writes a stored value into a box: the text of the value within the ends
// the box accepts, standing for the value itself (SetText with `stands`:
// while left as it is, the box keeps the value bit for bit and notes one
// it cannot show).
void TessShowStored(TessSlider& box, double value);
// The value a box gives its dialog: the stored value while the box is
// untouched, else the number typed. False, with `value` untouched, when the
// typed text is refused: reported as leaving the edit reports it (focus
// back, the refusal message).
bool TessTakeValue(TessSlider& box, double& value);

// A box of a model coefficient held as a float: no scroll bar, any value a
// float holds ("1e39" is refused; a rate, none below 0), at most
// `decimals` decimals typed, showing `value` as stored (TessShowStored).
// A figure of the dialog's own (an example's input) is written into such
// a box with SetText(text) instead.
TessSlider* TessCoefficientBox(QWidget* dialog, int editId, double value, unsigned decimals, bool rate);
// A box of an example's input worked beside a model's coefficients: any
// figure at least 0 a float holds (TessCoefficientBox as a rate), a box
// with no decimals taking a tenth (TakeFractions); it holds `text`, the
// dialog's own figure (SetText), standing for no stored value.
TessSlider* TessExampleBox(QWidget* dialog, int editId, unsigned decimals, const std::string& text);
// Every one of the boxes holds a text it takes (TextAcceptable): a figure
// worked from them is shown only then.
bool TessAllTaken(std::initializer_list<const TessSlider*> boxes);

// For OK handlers: moves the focus to the dialog's OK button (id 1), so a
// slider being edited checks its text, then checks that every other shown
// slider of the dialog holds a text it accepts, and answers true when no rejected
// entry is being reported (TessSliderLockFocus is 0).
bool TessSliderFocusOk(QWidget* dialog);
// True when no rejected entry is being reported and every shown slider of
// the dialog holds a text it accepts; otherwise the first that does not is reported
// (focus back, the refusal message) and false is answered. For steps that
// read the sliders before OK (another species' row): they then read
// nothing.
bool TessSliderTextsRead(QWidget* dialog);
