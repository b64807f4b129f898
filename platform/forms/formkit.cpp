/*
 * Implements the twips-based form helpers on top of Qt. Geometry is converted through
 * pixelsFromTwips and twipsFromPixels, and colours through qcolour. Controls and actions made here
 * get an objectName so they can be found again. The input box and modal forms go through
 * appkit::ui(). FormTimer wraps a QTimer whose running state is recomputed from its interval and
 * enabled flag after every change.
 */
#include "formkit.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>

#include "akui.h"

namespace forms {

void placeTw(QWidget* w, int left, int top, int width, int height) {
    // Sizes round to the nearest pixel and never go negative: 900 twips becomes (900 + 7) / 15 =
    // 60 pixels, and widthTw reads back the same twips only for multiples of 15.
    w->setGeometry(pixelsFromTwips(left), pixelsFromTwips(top), std::max(0, pixelsFromTwips(width)),
                   std::max(0, pixelsFromTwips(height)));
}
void moveTw(QWidget* w, int left, int top) { w->move(pixelsFromTwips(left), pixelsFromTwips(top)); }
int leftTw(const QWidget* w) { return twipsFromPixels(w->x()); }
int topTw(const QWidget* w) { return twipsFromPixels(w->y()); }
int widthTw(const QWidget* w) { return twipsFromPixels(w->width()); }
int heightTw(const QWidget* w) { return twipsFromPixels(w->height()); }

QColor qcolour(Colour c) {
    // The default colour maps to an invalid QColor, leaving the choice to the widget. System
    // colours come from the application palette: any index other than the info and button-face
    // ones, window included, falls back to Base.
    if (c == kDefaultColour) return QColor();
    if (isSysColour(c)) {
        const QPalette pal = QApplication::palette();
        switch (sysColourIndex(c)) {
            case kColorInfoBk: return pal.color(QPalette::ToolTipBase);
            case kColorBtnFace: return pal.color(QPalette::Button);
            default: return pal.color(QPalette::Base);
        }
    }
    return QColor((c >> 16) & 255, (c >> 8) & 255, c & 255);
}

void setBackColour(QWidget* w, const QColor& c) {
    // Window, Button and Base are set together so whichever role a widget fills from gets the
    // colour. autoFillBackground makes plain widgets paint Window. The property lets backColour()
    // answer exactly what was set.
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, c);
    pal.setColor(QPalette::Button, c);
    pal.setColor(QPalette::Base, c);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
    w->setProperty("backColour", c);
}

QColor backColour(const QWidget* w) {
    const QVariant v = w->property("backColour");
    return v.isValid() ? v.value<QColor>() : w->palette().color(QPalette::Window);
}

void setCaptionColour(QGroupBox* frame, const QColor& c) {
    // The sheet replaces any earlier one on the frame, so each call restates border, bold title
    // and margins along with the colour as #rrggbb.
    frame->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; border: 1px solid palette(mid);"
                                        " margin-top: 8px; padding-top: 4px; }"
                                        "QGroupBox::title { subcontrol-origin: margin; left: 8px;"
                                        " padding: 0 3px; color: %1; }")
                             .arg(c.name()));
}

QFont formFont(double points) {
    QFont f;
    f.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("MS Sans Serif")});
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    return f;
}

void setFontStyle(QWidget* w, double points, bool bold) {
    QFont f = w->font();
    if (points > 0) f.setPointSizeF(points);
    f.setBold(bold);
    w->setFont(f);
}

QPushButton* makeButton(QWidget* parent, const std::string& name, const std::string& caption, int left, int top,
                        int width, int height) {
    auto* b = new QPushButton(QString::fromStdString(caption), parent);
    b->setObjectName(QString::fromStdString(name));
    placeTw(b, left, top, width, height);
    return b;
}

QAction* menuItem(QMenu* menu, const std::string& name, const std::string& caption, const std::string& shortcut,
                  std::function<void()> handler) {
    QAction* a = menu->addAction(QString::fromStdString(caption));
    a->setObjectName(QString::fromStdString(name));
    if (!shortcut.empty()) a->setShortcut(QKeySequence(QString::fromStdString(shortcut)));
    // The action is the connection's context, so the handler goes away with the action; the
    // triggered flag is ignored.
    if (handler) QObject::connect(a, &QAction::triggered, a, [h = std::move(handler)] { h(); });
    return a;
}

QAction* findAction(QWidget* window, const std::string& name) {
    return window->findChild<QAction*>(QString::fromStdString(name));
}

std::string InputBox(QWidget* owner, const std::string& prompt, const std::string& title,
                     const std::string& defaultText) {
    std::string text = defaultText;
    // The answer comes back through text; a cancelled box and an empty answer both give an empty
    // string.
    if (!appkit::ui().inputText(owner, title, prompt, text)) return std::string();
    return text;
}

int showModal(QDialog& form) { return appkit::ui().runModal(form); }

FormTimer::FormTimer(QObject* parent) : QObject(parent) {
    connect(&timer_, &QTimer::timeout, this, [this] { fire(); });
}
void FormTimer::setInterval(int ms) {
    interval_ = std::max(0, ms);
    apply();
}
void FormTimer::setEnabled(bool on) {
    enabled_ = on;
    apply();
}
void FormTimer::apply() {
    // Runs after every setter, so changing the interval of a running timer restarts its countdown;
    // a zero interval or a disabled timer stops it.
    if (enabled_ && interval_ > 0)
        timer_.start(interval_);
    else
        timer_.stop();
}
void FormTimer::fire() {
    if (onTimer) onTimer();
}

}  // namespace forms
