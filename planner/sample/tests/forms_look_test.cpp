// Every form of the planner, opened from the main window on the shipped
// sample in the program's own font: each caption, button, option and
// read-only box shows its whole text, and boxes the user cannot type into
// are drawn in the form colour, not the white of entry boxes. With
// BKF_SHOTS=<folder> in the environment each form is also saved there as a
// picture.
#include "bkf_calcwindow.h"  // the planner's headers before Qt's
#include "bkf_economicswindows.h"
#include "bkf_locationwindows.h"
#include "bkf_polygonwindow.h"
#include "bkf_reportwindows.h"
#include "bkf_yieldwindow.h"
#include "../../main/tests/main_window_host.h"
#include "../../workspace/tests/test_util.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QInputDialog>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QTreeWidget>
#include <cstdlib>

#include "aktesting.h"

using namespace bkf;

namespace {

// Drops each "&" that is not followed by another "&", so "&File" measures as "File" and "A && B"
// as "A & B", matching what the control draws.
QString plain(QString t) {
    t.remove(QRegularExpression("&(?!&)"));
    return t;
}

// The texts of a form that do not fit their controls, and the read-only
// boxes drawn as entry boxes.
std::vector<std::string> faults(QWidget& form) {
    std::vector<std::string> out;
    auto say = [&](QWidget* w, const QString& what) {
        out.push_back(form.objectName().toStdString() + "." + w->objectName().toStdString() + ": " +
                      what.toStdString());
    };
    // findChildren walks every descendant, so controls inside group boxes and frames are checked
    // too.
    for (QWidget* w : form.findChildren<QWidget*>()) {
        // Checked against the form rather than the screen, so a control hidden by its own or a
        // parent's setting is skipped even while the form is up.
        if (!w->isVisibleTo(&form)) continue;
        const QFontMetrics fm(w->font());
        if (auto* l = qobject_cast<QLabel*>(w)) {
            // Empty labels, picture labels and rich text are skipped: the plain-text measure below
            // cannot tell how they lay out.
            if (l->text().isEmpty() || !l->pixmap().isNull() || Qt::mightBeRichText(l->text())) continue;
            const QRect cr = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
            const int flags = static_cast<int>(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0);
            // The box is given a height of 100000 so the measured rect grows downward freely; a
            // wrapped label that needs more lines than it has then shows up as too tall, and an
            // unwrapped one as too wide.
            const QRect need = fm.boundingRect(cr.x(), cr.y(), cr.width(), 100000, flags, plain(l->text()));
            if (need.width() > cr.width() || need.height() > cr.height())
                say(l, "\"" + l->text() + "\" needs " + QString::number(need.width()) + "x" +
                           QString::number(need.height()) + ", has " + QString::number(cr.width()) + "x" +
                           QString::number(cr.height()));
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            auto* b = static_cast<QAbstractButton*>(w);
            // A check box's or option's size hint holds its indicator as well as its text, so a
            // button narrower than its hint clips something.
            if (!b->text().isEmpty() && b->width() < b->sizeHint().width())
                say(b, "\"" + b->text() + "\" needs " + QString::number(b->sizeHint().width()) + ", has " +
                           QString::number(b->width()));
        } else if (auto* p = qobject_cast<QPushButton*>(w)) {
            // A push button must fit its text plus 8 pixels; the mnemonic marks are dropped first
            // because they are not drawn.
            const int need = fm.horizontalAdvance(plain(p->text())) + 8;
            if (!p->text().isEmpty() && p->width() < need)
                say(p, "\"" + p->text() + "\" needs " + QString::number(need) + ", has " + QString::number(p->width()));
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            // A group box title must fit its text plus 16 pixels.
            const int need = fm.horizontalAdvance(plain(g->title())) + 16;
            if (!g->title().isEmpty() && g->width() < need)
                say(g,
                    "\"" + g->title() + "\" needs " + QString::number(need) + ", has " + QString::number(g->width()));
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // Only read-only boxes are held to their text's width; an entry box may scroll. The
            // text is measured as it stands, since a line edit draws "&" literally.
            const int need = fm.horizontalAdvance(e->text()) + 8;
            if (e->isReadOnly() && e->width() < need)
                say(e, "\"" + e->text() + "\" needs " + QString::number(need) + ", has " + QString::number(e->width()));
            // A white base is the entry-box colour, which a box the user cannot type into must not
            // have.
            if (e->isReadOnly() && e->palette().color(QPalette::Base) == QColor(255, 255, 255))
                say(e, "read-only box drawn as an entry box");
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            // A combo box must fit its current text plus a fixed 26 pixels.
            const int need = fm.horizontalAdvance(c->currentText()) + 26;
            if (!c->currentText().isEmpty() && c->width() < need)
                say(c, "\"" + c->currentText() + "\" needs " + QString::number(need) + ", has " +
                           QString::number(c->width()));
        }
    }
    return out;
}

// The program's own font, set before any window is made (as the program does).
struct ProgramFont {
    // Set before any window exists, so every widget built afterwards takes this font.
    ProgramFont() { QApplication::setFont(forms::formFont(8.25)); }
};

// ProgramFont comes first among the bases, so its constructor runs and sets the font before
// MainWindowHost builds the main window.
struct Planner : ProgramFont, bkftest::MainWindowHost {
    std::vector<std::string> found;
    std::vector<std::string> seen;
    explicit Planner(bool sample = true) {
        installLocationForms(main);
        installYieldForm(main);
        installPolygonForms(main);
        installEconomicsForms(main);
        installReportForms(main);
        // A new project is started with "x" in place of the sample's path.
        main.startUp({sample ? program + "samples/Sample Woodlot.BKF" : "x"});
        // Drops what start-up reported, so later messages are those of the commands alone.
        ui.messages.clear();
    }
    // Looks at a form as it is shown; shot names its picture.
    void look(QWidget& form, const std::string& shot) {
        // Showing the form and handling the pending events lays it out, so the widths and heights
        // measured next are the ones drawn.
        form.show();
        QApplication::processEvents();
        seen.push_back(form.objectName().toStdString());
        for (auto& f : faults(form)) found.push_back(f);
        if (const char* dir = std::getenv("BKF_SHOTS"))
            form.grab().save(QString::fromStdString(std::string(dir) + "/" + shot + ".png"));
    }
    // Answers the next modal form by looking at it and cancelling it.
    void lookAtNext(const std::string& shot, std::function<void(QDialog&)> more = {}) {
        // The script registers an answer for the next modal form; returning 0 is the result that
        // form ends with, so each form looked at is cancelled.
        ui.answerModal([this, shot, more](QDialog& d) {
            look(d, shot);
            if (more) more(d);
            return 0;
        });
    }
};

}  // namespace

TEST(FormsLook, EveryTextReadsWholeAndReadOnlyBoxesLookReadOnly) {
    Planner pl;
    pl.main.resize(1200, 800);
    pl.look(pl.main, "frmMain");
    // The advanced check box is ticked only if it is clear, so the advanced columns are on the
    // form when it is looked at.
    pl.lookAtNext("frmLocation", [&](QDialog& d) {
        if (auto* adv = d.findChild<QCheckBox*>("chkExtra"); adv && !adv->isChecked()) adv->click();
        pl.look(d, "frmLocation-advanced");
        // The map (shown read-only: the project has polygons, so the town
        // list is refused).
        pl.lookAtNext("frmMAP");
        if (auto* b = d.findChild<QPushButton*>("cmdMap")) b->click();
    });
    pl.command([](PlannerMain& m) { m.ProjectInfoCmd(); });
    // Index 0 is left empty so names[i] is polygon i; polygon i sits in grid column i + 2.
    const char* names[] = {"", "North Slope", "Creek Bottom", "Old Field", "Cruise Block"};
    for (int i = 1; i <= 4; ++i) {
        pl.command([i](PlannerMain& m) { m.GridMouseDown(i + 2); });
        const std::string n = names[i];
        pl.lookAtNext("frmPolygon-" + n, [&, i](QDialog& d) {
            if (auto* adv = d.findChild<QCheckBox*>("chkExtra")) adv->click();
            pl.look(d, "frmPolygon-" + n + "-advanced");
            // The first polygon's Done starts the run form, which is looked at and cancelled
            // before it runs.
            if (i == 1) {  // the run form, cancelled before it runs
                pl.lookAtNext("frmCalc");
                if (auto* b = d.findChild<QPushButton*>("cmdDone")) b->click();
            }
        });
        pl.command([](PlannerMain& m) { m.PolygonCmd(3); });
        // Polygon 3, land without timber, has no harvest-cost, yield or harvest-method form to
        // open.
        if (i != 3) {
            pl.lookAtNext("frmHarvest-" + n);
            pl.command([](PlannerMain& m) { m.PolygonCmd(4); });
            pl.lookAtNext("frmYield-" + n);
            pl.command([](PlannerMain& m) { m.YieldCmd(0); });
            pl.lookAtNext("frmHarvMeth-" + n);
            pl.command([](PlannerMain& m) { m.YieldCmd(1); });
        }
        pl.lookAtNext("frmNTFP-" + n, [&, i](QDialog& d) {
            if (i != 1) return;
            // Only the first polygon's product form opens the catalogue entry through its Edit
            // menu.
            pl.lookAtNext("frmAddNF");  // the catalogue entry of the product shown
            if (QAction* a = forms::findAction(&d, "mnuEdit")) a->trigger();
        });
        pl.command([](PlannerMain& m) { m.PolygonCmd(5); });
    }
    pl.lookAtNext("frmSpecCost", [&](QDialog& d) {
        auto* list = d.findChild<QTreeWidget*>();
        // With no priced species in the list there is nothing to select, so the price calculator
        // is not opened.
        if (!list || list->topLevelItemCount() == 0) return;
        list->setCurrentItem(list->topLevelItem(0));
        list->topLevelItem(0)->setSelected(true);
        pl.lookAtNext("frmSpec");  // the price calculator of Douglas-fir
        if (auto* b = d.findChild<QPushButton*>("cmdEditCost")) b->click();
    });
    pl.command([](PlannerMain& m) { m.SellingPricesCmd(); });
    pl.lookAtNext("frmAbout");
    pl.command([](PlannerMain& m) { m.AboutCmd(); });
    pl.lookAtNext("frmInformation");
    pl.command([](PlannerMain& m) { m.InformationCmd(); });
    pl.lookAtNext("frmPrint");
    pl.command([](PlannerMain& m) { m.PrintCmd(); });
    // The silviculture form is not modal.
    pl.command([](PlannerMain& m) { m.SilvicultureCmd(); });
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "frmSilvi" && w->isVisible()) {
            // Both cases on the polygon with the longest name, the advanced columns shown.
            for (const char* c : {"cmbYield_0", "cmbYield_1"})
                if (auto* cb = w->findChild<QComboBox*>(c)) cb->setCurrentIndex(cb->findText("Creek Bottom"));
            if (auto* adv = w->findChild<QCheckBox*>("chkAdvanced")) adv->setChecked(true);
            pl.look(*w, "frmSilvi");
            w->close();
        }
    // The forms reached only through another form's button are checked by name, since a button not
    // found would skip them without a failure.
    for (const char* form : {"frmSilvi", "frmMAP", "frmCalc", "frmAddNF", "frmSpec"})
        EXPECT_NE(std::find(pl.seen.begin(), pl.seen.end(), form), pl.seen.end()) << form;
    for (const auto& f : pl.found) ADD_FAILURE() << f;
}

// A new project has no polygons, so the town list and the map can be opened.
TEST(FormsLook, TheLocationFormsOfANewProjectAndTheErrorReport) {
    Planner pl(false);
    pl.lookAtNext("frmLocation", [&](QDialog& d) {
        pl.lookAtNext("frmList");
        if (auto* b = d.findChild<QPushButton*>("cmdList")) b->click();
        pl.lookAtNext("frmMAP");
        if (auto* b = d.findChild<QPushButton*>("cmdMap")) b->click();
    });
    pl.command([](PlannerMain& m) { m.ProjectInfoCmd(); });
    // The error report is built directly from one line of report text and the program's name.
    ErrorForm report("Line      1 - Table Number 1            - Error: Site Index out of range: 36.00", "bgrova",
                     &pl.main);
    report.setObjectName("frmError");
    pl.look(report, "frmError");
    // The exact order shows each nested form was reached from the one before it.
    EXPECT_EQ(pl.seen, (std::vector<std::string>{"frmLocation", "frmList", "frmMAP", "frmError"}));
    for (const auto& f : pl.found) ADD_FAILURE() << f;
}

TEST(FormsLook, TheYearsTillHarvestBoxHasRoomForItsTitle) {
    // The real input box (no scripted answers): looked at while it is up,
    // then cancelled.
    ProgramFont font;
    int width = 0, titleWidth = 0;
    // The zero-length timer fires once the input box's own event loop is running, so the box is
    // the active modal widget when it is looked at.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Years Till Harvest");
        QFont bold = box->font();
        bold.setBold(true);
        // The title is measured in the bold of the box's own font.
        titleWidth = QFontMetrics(bold).horizontalAdvance(box->windowTitle());
        width = box->width();
        // Rejecting the box makes InputBox return an empty string, which the line below expects.
        box->reject();
    });
    EXPECT_EQ(forms::InputBox(nullptr, "How many years till harvest?", "Years Till Harvest", "10"), "");
    // The box must be wide enough for its bold title plus kTitleBarRoom.
    EXPECT_GE(width, titleWidth + appkit::kTitleBarRoom);
}
