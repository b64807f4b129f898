// The forms layer of a single-window program over Qt 6 Widgets and appkit's
// user-interface services: placing controls in twips, control arrays,
// back and caption colours, menu items found by name, the input box, form
// timers and running a form modally through appkit's ui() so that tests
// answer it.
//
// Every control made here gets an objectName (its name, "name_<i>" inside a
// control array), so tests find it with findChild. A form is a QDialog (or
// the QMainWindow) made by the caller; these helpers neither own nor delete
// widgets beyond Qt's parent ownership.
#pragma once

#include <QAction>
#include <QColor>
#include <QFont>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "flexgrid_data.h"

class QGroupBox;
class QLabel;

namespace forms {

// Sets position and size from twips (left, top, width, height).
void placeTw(QWidget* w, int left, int top, int width, int height);
// Sets only the position from twips.
void moveTw(QWidget* w, int left, int top);
// The widget's geometry in twips.
int leftTw(const QWidget* w);
int topTw(const QWidget* w);
int widthTw(const QWidget* w);
int heightTw(const QWidget* w);

QColor qcolour(Colour c);
// Back colour of a label, button or other control (fills its background).
void setBackColour(QWidget* w, const QColor& c);
QColor backColour(const QWidget* w);
// The caption colour of a frame (group box title).
void setCaptionColour(QGroupBox* frame, const QColor& c);
// The forms' font: MS Sans Serif of the original forms, mapped to an
// installed sans-serif face of similar width (Liberation Sans, Arial).
QFont formFont(double points = 8.25);
// Bold font of a point size (0 keeps the size).
void setFontStyle(QWidget* w, double points, bool bold);

// A control array: controls of one kind addressed by index, each named
// "<name>_<index>".
template <class T> class ControlArray {
public:
    ControlArray() = default;
    explicit ControlArray(std::string name) : name_(std::move(name)) {}
    T* add(T* control) {
        control->setObjectName(QString::fromStdString(name_ + "_" + std::to_string(items_.size())));
        items_.push_back(control);
        return control;
    }
    T* operator()(int i) const { return items_.at(static_cast<std::size_t>(i)); }
    int count() const { return static_cast<int>(items_.size()); }
    const std::vector<T*>& items() const { return items_; }

private:
    std::string name_;
    std::vector<T*> items_;
};

// A button with a caption, named and placed in twips.
QPushButton* makeButton(QWidget* parent, const std::string& name, const std::string& caption, int left, int top,
                        int width, int height);

// A menu item with caption ("&Open"), shortcut ("Ctrl+O", may be empty),
// named for tests; the handler runs on triggered.
QAction* menuItem(QMenu* menu, const std::string& name, const std::string& caption, const std::string& shortcut,
                  std::function<void()> handler);
// Finds an action of a window by its objectName (nullptr when missing).
QAction* findAction(QWidget* window, const std::string& name);

// The input box: prompt, title and default answer; "" when cancelled.
std::string InputBox(QWidget* owner, const std::string& prompt, const std::string& title,
                     const std::string& defaultText);

// Runs a form modally through appkit's ui() (tests answer it with
// ScriptedUi::answerModal); answers the dialog's result.
int showModal(QDialog& form);

// A form timer: an interval in milliseconds (0 stops it) and an enabled
// flag, firing its handler on the user-interface thread.
class FormTimer : public QObject {
    Q_OBJECT
public:
    explicit FormTimer(QObject* parent = nullptr);
    void setInterval(int ms);
    int interval() const { return interval_; }
    void setEnabled(bool on);
    bool enabled() const { return enabled_; }
    std::function<void()> onTimer;
    // Fires the handler now, as an elapsed interval would (tests).
    void fire();

private:
    void apply();
    QTimer timer_;
    int interval_ = 0;
    bool enabled_ = false;
};

}  // namespace forms
