/*
 * Keeps status-bar panes showing Caps Lock, Num Lock, Scroll Lock and Overtype. A single Watch
 * object, made on first use and owned by the application, filters every key press to toggle its
 * own flags. When an X display is available, it also reads the server's lock lights through
 * libX11, which is loaded at run time. Panes are registered by AddKeyIndicators and refreshed on
 * every toggle and on a 500 ms timer. KeyModeOn polls before answering. Overtype follows key
 * presses only, because the X lights read here cover only the three locks.
 */
#include "akindicators.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>

#include <dlfcn.h>

namespace appkit {

namespace {

// Listed in KeyMode order, so Index(m) also indexes kPaneNames and on_.
constexpr KeyMode kModes[] = {KeyMode::Caps, KeyMode::Num, KeyMode::Scroll, KeyMode::Overtype};
constexpr const char* kPaneNames[] = {"indCaps", "indNum", "indScroll", "indOvertype"};

int Index(KeyMode m) { return static_cast<int>(m); }

// The lock lights of the X server's core keyboard (bit 0 Caps, 1 Num,
// 2 Scroll), through libX11 loaded at run time; none without an X server.
class XLocks {
public:
    // False when X is unavailable, leaving *state untouched; the call's zero result is X's
    // Success.
    bool Read(unsigned* state) {
        if (!Ready()) return false;
        return getState_(display_, 0x0100 /* XkbUseCoreKbd */, state) == 0;
    }

private:
    // The lookup runs once. Later calls reuse its outcome, so a missing X display (for example, a
    // non-X11 platform where nativeInterface gives null) costs a single attempt.
    bool Ready() {
        if (tried_) return getState_ != nullptr;
        tried_ = true;
        auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!x11 || !x11->display()) return false;
        void* lib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (!lib) return false;
        getState_ = reinterpret_cast<GetState>(::dlsym(lib, "XkbGetIndicatorState"));
        display_ = x11->display();
        return getState_ != nullptr;
    }
    using GetState = int (*)(void*, unsigned, unsigned*);
    bool tried_ = false;
    GetState getState_ = nullptr;
    void* display_ = nullptr;
};

// Watches the program's keys and the server's lights; updates every pane.
class Watch : public QObject {
public:
    static Watch& Get() {
        // Heap-made and parented to qApp, so Qt deletes it with the application; a QApplication
        // must already exist.
        static Watch* watch = nullptr;
        if (!watch) watch = new Watch;  // lives as long as the application
        return *watch;
    }
    bool On(KeyMode m) {
        Poll();
        return on_[Index(m)];
    }
    void Add(QLabel* pane, KeyMode m) {
        // Shown at once, so that a new pane reflects the current state before the first refresh.
        panes_.push_back({pane, m});
        Show(pane, m);
    }

private:
    Watch() : QObject(qApp) {
        // An application-wide filter sees each key press before any widget does.
        qApp->installEventFilter(this);
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] { Refresh(); });
        timer->start(500);  // lock keys pressed in other programs
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        // A key press that no widget takes travels up to the parents, and
        // reaches the filter again for each: only its first delivery counts.
        if (e->type() == QEvent::KeyPress && watched->isWidgetType()) {
            auto* k = static_cast<QKeyEvent*>(e);
            auto* w = static_cast<QWidget*>(watched);
            // An ignored key is resent as the same event object to the parent of the last
            // receiver. For example, a press ignored by a line edit reaches its parent group box
            // with the same pointer, so it is not counted a second time.
            const bool passedUp = k == lastKey_ && lastWidget_ && lastWidget_->parentWidget() == w;
            lastKey_ = k;
            lastWidget_ = w;
            // Auto-repeats are skipped, so holding a lock key toggles its mode once.
            if (!passedUp && !k->isAutoRepeat()) {
                switch (k->key()) {
                    case Qt::Key_CapsLock: Toggle(KeyMode::Caps); break;
                    case Qt::Key_NumLock: Toggle(KeyMode::Num); break;
                    case Qt::Key_ScrollLock: Toggle(KeyMode::Scroll); break;
                    case Qt::Key_Insert:
                        // The keypad flag is masked out so that keypad Insert counts; Shift+Insert
                        // and Ctrl+Insert do not toggle.
                        if ((k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) Toggle(KeyMode::Overtype);
                        break;
                    default: break;
                }
            }
        }
        return QObject::eventFilter(watched, e);
    }
    // When X is readable, the Poll inside Refresh overwrites the three lock flags with the
    // server's lights, so toggling decides them only without X.
    void Toggle(KeyMode m) {
        on_[Index(m)] = !on_[Index(m)];
        Refresh();
    }
    void Poll() {
        unsigned state = 0;
        if (!x_.Read(&state)) return;
        // Bits as in XLocks' comment: 1 Caps, 2 Num, 4 Scroll; Overtype keeps its toggled value.
        on_[Index(KeyMode::Caps)] = (state & 1) != 0;
        on_[Index(KeyMode::Num)] = (state & 2) != 0;
        on_[Index(KeyMode::Scroll)] = (state & 4) != 0;
    }
    void Refresh() {
        Poll();
        // Walks backwards so removeAt does not skip the next entry. A pane deleted with its bar
        // shows as a null QPointer and is dropped.
        for (int i = static_cast<int>(panes_.size()) - 1; i >= 0; --i) {
            if (!panes_[i].first) {
                panes_.removeAt(i);
                continue;
            }
            Show(panes_[i].first, panes_[i].second);
        }
    }
    void Show(QLabel* pane, KeyMode m) {
        // An off mode shows an empty text; setText is skipped when nothing changed.
        const QString text = on_[Index(m)] ? QString::fromLatin1(KeyModeText(m)) : QString();
        if (pane->text() != text) pane->setText(text);
    }

    bool on_[4] = {false, false, false, false};
    XLocks x_;
    QList<QPair<QPointer<QLabel>, KeyMode>> panes_;
    const QKeyEvent* lastKey_ = nullptr;
    QPointer<QWidget> lastWidget_;
};

}  // namespace

const char* KeyModeText(KeyMode mode) {
    switch (mode) {
        case KeyMode::Caps: return "CAP";
        case KeyMode::Num: return "NUM";
        case KeyMode::Scroll: return "SCRL";
        case KeyMode::Overtype: return "OVR";
    }
    // Reached only for a value outside the four enumerators.
    return "";
}

bool KeyModeOn(KeyMode mode) { return Watch::Get().On(mode); }

void AddKeyIndicators(QStatusBar* bar) {
    for (KeyMode m : kModes) {
        auto* pane = new QLabel(bar);
        pane->setObjectName(kPaneNames[Index(m)]);
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pane->setAlignment(Qt::AlignCenter);
        // Wide enough for the longest text, so the panes never move.
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 10);
        bar->addPermanentWidget(pane);
        Watch::Get().Add(pane, m);
    }
}

}  // namespace appkit
