/*
 * Builds the modal yield-curve dialog: a fixed-size black picture box with axis labels over a grid
 * of the curve's figures. fillYieldTable fills the grid's data and returns the summary that both
 * scrolls the grid and feeds yieldGraph, so it runs before the graph is drawn. installYieldForm
 * hooks the dialog to the main window's workspace records.
 */
#include "bkf_yieldwindow.h"

#include <QLabel>
#include <QPainter>

namespace bkf {

YieldForm::YieldForm(const PolygonRec& poly, const CruiseRec& cruise, const YieldCurveRec& curve, QWidget* parent)
    : QDialog(parent) {
    setObjectName("frmYield");
    setWindowTitle("Yield Curve");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(forms::pixelsFromTwips(9195), forms::pixelsFromTwips(6720));
    picYld_ = new forms::PictureBox(this);
    picYld_->setObjectName("picYld");
    forms::placeTw(picYld_, 60, 60, 9060, 3810);
    picYld_->setBackColour(Qt::black);
    // Twips under the box: "Year" starts at 60 + 4530 - 600 = 3990 and, 1200 wide, centres on
    // 4590, the box's middle; "300" ends at 9120, its right edge.
    const struct {
        const char* text;
        int left;
        Qt::Alignment align;
    } axis[] = {{"0", 60, Qt::AlignLeft},
                {"Year", 60 + 9060 / 2 - 600, Qt::AlignHCenter},
                {"300", 60 + 9060 - 1200, Qt::AlignRight}};
    for (const auto& a : axis) {
        auto* l = new QLabel(a.text, this);
        forms::placeTw(l, a.left, 3900, 1200, 255);
        l->setAlignment(a.align | Qt::AlignVCenter);
        forms::setFontStyle(l, 0, true);
    }
    grd_ = new forms::FlexGrid(data_, this);
    grd_->setObjectName("grd");
    forms::placeTw(grd_, 15, 4170, 9165, 2520);

    summary_ = fillYieldTable(data_, poly, cruise, curve);
    if (summary_.highlightAge > 0) grd_->setTopRow(summary_.highlightAge);  // the row of age h - 1 first

    // The graph, drawn once into the box's picture.
    picYld_->cls();
    QImage img(picYld_->size(), QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    const auto lines = yieldGraph(curve, summary_);
    // An empty line list leaves only this white text on the black picture.
    if (lines.empty()) {
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, img.width(), img.height()), Qt::AlignLeft | Qt::AlignTop, kNoYieldCurve);
    }
    for (const auto& l : lines) {
        p.setPen(forms::qcolour(l.colour));
        QPolygon poly;
        for (const auto& [x, y] : l.points) poly << QPoint(x, y);
        p.drawPolyline(poly);
    }
    p.end();
    picYld_->setImage(img);
}

void installYieldForm(BkfMainWindow& main) {
    // The workspace is read on each call, so each opening shows the records current at that
    // moment; the form lives on the stack until the modal loop returns.
    main.setFormHook(FormId::Yield, [&main] {
        Workspace& ws = main.workspace();
        YieldForm form(ws.CurPolyRec, ws.CurCruise, ws.CurCurve, &main);
        forms::showModal(form);
    });
}

}  // namespace bkf
