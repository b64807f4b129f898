/*
 * Builds tool-bar icons by drawing each command's picture as vector shapes in a 24 x 24 box.
 * ToolIcon looks the command up in kPictures, falls back to a blank page for unknown ids, and
 * renders the picture at 16, 24, 32 and 48 pixels into one QIcon. The pictures share a few helpers
 * for pages, trees, arrows, a pencil and log ends, together with one colour palette.
 */
#include "tool_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>
#include <functional>

#include "app.h"
#include "text_view.h"

namespace {

// Drawing in a 24 x 24 box, scaled to the pixmap.
using Draw = std::function<void(QPainter&)>;

// The palette shared by every picture; the pictures also use some one-off colours written inline.
const QColor kInk(45, 45, 50);
const QColor kPaper(252, 252, 248);
const QColor kLeaf(46, 125, 50);
const QColor kLeafLight(102, 170, 80);
const QColor kBark(121, 85, 52);
const QColor kWood(214, 170, 110);
const QColor kBlue(33, 100, 190);
const QColor kRed(200, 50, 40);
const QColor kGrey(130, 130, 130);

QPixmap Render(const Draw& draw, int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Scales the 24-unit drawing box to the pixmap, for example by 2 at 48 px, so every picture is
    // written once in box units.
    p.scale(size / 24.0, size / 24.0);
    draw(p);
    return pm;
}

QIcon Icon(const Draw& draw) {
    QIcon icon;
    // Each pixmap size is rendered separately rather than scaled from one bitmap, so small icons
    // stay sharp.
    for (int size : {16, 24, 32, 48}) icon.addPixmap(Render(draw, size));
    return icon;
}

// Round caps and joins keep thin strokes from looking ragged once they are antialiased at small
// sizes.
QPen Pen(const QColor& c, double w = 1.2) { return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// A page with a folded corner.
void Page(QPainter& p, QRectF r = QRectF(4, 2, 15, 20)) {
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    // The top-right corner is cut 4 units in both directions to form the fold.
    path.lineTo(r.right() - 4, r.top());
    path.lineTo(r.right(), r.top() + 4);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(Pen(kInk, 1.0));
    p.setBrush(kPaper);
    p.drawPath(path);
    // These two lines draw the fold's inner edges over the filled outline.
    p.drawLine(QPointF(r.right() - 4, r.top()), QPointF(r.right() - 4, r.top() + 4));
    p.drawLine(QPointF(r.right() - 4, r.top() + 4), QPointF(r.right(), r.top() + 4));
}

// A page with the ruled columns of a table.
void TablePage(QPainter& p) {
    Page(p);
    p.setPen(Pen(kGrey, 0.8));
    // Rules five rows, at y = 7, 10, 13, 16 and 19, and then two column dividers.
    for (double y = 7; y <= 19; y += 3) p.drawLine(QPointF(6, y), QPointF(17, y));
    p.drawLine(QPointF(9.5, 6), QPointF(9.5, 20));
    p.drawLine(QPointF(13.5, 6), QPointF(13.5, 20));
}

// An emblem disc in the lower right corner.
void Badge(QPainter& p, const QColor& fill) {
    p.setPen(Pen(Qt::white, 1.0));
    p.setBrush(fill);
    // With its centre at (17, 17) and radius 6.3, the disc reaches 23.3, just inside the box.
    p.drawEllipse(QPointF(17, 17), 6.3, 6.3);
}

void Conifer(QPainter& p, double x, double base, double h, const QColor& c = kLeaf) {
    p.setPen(Qt::NoPen);
    p.setBrush(kBark);
    // The trunk is 12% of the height wide and 22% tall; the crown triangle runs from the apex down
    // to 20% above the base, with a half-width of 0.32 h. Conifer(p, 12, 22, 20) thus has its apex
    // at y 2 and its crown base at y 18, 6.4 to each side.
    p.drawRect(QRectF(x - h * 0.06, base - h * 0.22, h * 0.12, h * 0.22));
    p.setBrush(c);
    QPolygonF tree;
    tree << QPointF(x, base - h) << QPointF(x + h * 0.32, base - h * 0.2) << QPointF(x - h * 0.32, base - h * 0.2);
    p.drawPolygon(tree);
}

void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& c) {
    p.setPen(Pen(c, 2.0));
    p.drawLine(from, to);
    // The angle of the shaft; the two head corners lie 4 units back from the tip, at ±0.5 radians
    // from it.
    const double a = std::atan2(to.y() - from.y(), to.x() - from.x());
    QPolygonF head;
    head << to << to - QPointF(std::cos(a - 0.5) * 4, std::sin(a - 0.5) * 4)
         << to - QPointF(std::cos(a + 0.5) * 4, std::sin(a + 0.5) * 4);
    p.setBrush(c);
    // The head is filled with the arrow's colour and leaves the brush set for later drawing.
    p.drawPolygon(head);
}

void Pencil(QPainter& p) {
    // save/restore keeps the rotation and translation from reaching the shapes drawn after the
    // pencil.
    p.save();
    p.translate(17, 17);
    // The pencil is drawn upright around (17, 17) and turned -45°, so it lies diagonally in the
    // lower right corner.
    p.rotate(-45);
    p.setPen(Pen(kInk, 0.8));
    p.setBrush(QColor(240, 190, 60));
    p.drawRect(QRectF(-2, -7, 4, 10));
    QPolygonF tip;
    tip << QPointF(-2, 3) << QPointF(2, 3) << QPointF(0, 7);
    p.setBrush(kWood);
    p.drawPolygon(tip);
    p.restore();
}

void LogEnd(QPainter& p, QPointF c, double r) {
    p.setPen(Pen(kBark, 1.2));
    p.setBrush(kWood);
    p.drawEllipse(c, r, r);
    // The growth rings, at 0.55 and 0.2 of the radius, are drawn unfilled over the end face.
    p.setBrush(Qt::NoBrush);
    p.setPen(Pen(kBark, 0.6));
    p.drawEllipse(c, r * 0.55, r * 0.55);
    p.drawEllipse(c, r * 0.2, r * 0.2);
}

// The picture of each tool-bar command, by its command id.
struct CommandPicture {
    int command;
    // A plain function pointer, so only lambdas without captures can go into the table.
    void (*draw)(QPainter&);
};

// Looked up by linear search in Picture, so when a command appears twice the first entry wins.
const CommandPicture kPictures[] = {
    // Save As: a disk and a pencil
    {appkit::CmFileSaveAs,
     [](QPainter& p) {
         p.setPen(Pen(kInk, 1.0));
         p.setBrush(kBlue);
         p.drawRoundedRect(QRectF(2, 2, 16, 16), 1.5, 1.5);
         p.setBrush(kPaper);
         p.drawRect(QRectF(5, 2, 10, 6));
         p.setBrush(QColor(200, 200, 200));
         p.drawRect(QRectF(6, 12, 8, 6));
         Pencil(p);
     }},
    // Plot: axes and a rising curve
    {CmToolPlot,
     [](QPainter& p) {
         p.setPen(Pen(kInk, 1.4));
         p.drawLine(QPointF(4, 3), QPointF(4, 20));
         p.drawLine(QPointF(4, 20), QPointF(21, 20));
         QPainterPath curve;
         curve.moveTo(5, 19);
         curve.cubicTo(10, 18, 12, 6, 20, 5);
         p.setPen(Pen(kBlue, 2.0));
         p.setBrush(Qt::NoBrush);
         p.drawPath(curve);
     }},
    // Export: a page and an arrow out of it
    {CmExport,
     [](QPainter& p) {
         Page(p, QRectF(2, 2, 13, 19));
         p.setPen(Pen(kGrey, 0.8));
         for (double y = 7; y <= 17; y += 3) p.drawLine(QPointF(4, y), QPointF(12, y));
         Arrow(p, QPointF(9, 14), QPointF(22, 14), kLeaf);
     }},
    // Print: a printer with a sheet
    {CmToolPrint,
     [](QPainter& p) {
         p.setPen(Pen(kInk, 1.0));
         p.setBrush(kPaper);
         p.drawRect(QRectF(6, 2, 12, 8));
         p.setBrush(QColor(170, 170, 175));
         p.drawRoundedRect(QRectF(2, 9, 20, 9), 2, 2);
         p.setBrush(kPaper);
         p.drawRect(QRectF(6, 15, 12, 7));
         p.setPen(Pen(kGrey, 0.8));
         p.drawLine(QPointF(8, 18), QPointF(16, 18));
         p.setPen(Qt::NoPen);
         p.setBrush(kLeafLight);
         p.drawEllipse(QPointF(19, 12), 1, 1);
     }},
    // Font: the letter A in a serif face
    {CmFont,
     [](QPainter& p) {
         // Qt substitutes another family when the named face is missing, so the letters may differ
         // between systems.
         QFont f("Liberation Serif");
         f.setPixelSize(20);
         f.setBold(true);
         p.setFont(f);
         p.setPen(kInk);
         p.drawText(QRectF(0, 0, 17, 24), Qt::AlignCenter, "A");
         f.setPixelSize(12);
         p.setFont(f);
         p.setPen(kBlue);
         p.drawText(QRectF(12, 8, 12, 16), Qt::AlignCenter, "a");
     }},
    // Species: one tree
    {CmEditSpecies, [](QPainter& p) { Conifer(p, 12, 22, 20); }},
    // Stand: three trees
    {CmEditStand,
     [](QPainter& p) {
         Conifer(p, 6, 21, 13, kLeafLight);
         Conifer(p, 18, 21, 14, kLeafLight);
         Conifer(p, 12, 23, 19);
     }},
    // Options of the view: three sliders
    {CmEditViewParams,
     [](QPainter& p) {
         const double knobs[3] = {8, 15, 11};
         for (int i = 0; i < 3; ++i) {
             const double y = 6 + 6 * i;
             p.setPen(Pen(kGrey, 1.6));
             p.drawLine(QPointF(3, y), QPointF(21, y));
             p.setPen(Pen(kInk, 1.0));
             p.setBrush(kBlue);
             p.drawEllipse(QPointF(knobs[i], y), 2.4, 2.4);
         }
     }},
    // Stand description: a page of text
    {CmStandDescription,
     [](QPainter& p) {
         Page(p);
         p.setPen(Pen(kInk, 1.0));
         for (double y = 7; y <= 18; y += 2.75) p.drawLine(QPointF(6.5, y), QPointF(y < 9 ? 12 : 16.5, y));
     }},
    // Yield: a table and a tree
    {CmYieldTable,
     [](QPainter& p) {
         TablePage(p);
         Badge(p, kLeafLight);
         // A white tree drawn over the badge disc.
         Conifer(p, 17, 22, 10, QColor(255, 255, 255));
     }},
    // Stand, stock or VPT: diameter classes
    {CmStandStockVptTable,
     [](QPainter& p) {
         p.setPen(Pen(kInk, 1.0));
         p.drawLine(QPointF(2, 21), QPointF(22, 21));
         const double h[6] = {6, 12, 16, 13, 8, 4};
         p.setBrush(kLeafLight);
         // Six bars of width 2.8 at steps of 3.2, leaving 0.4 between bars; the last bar ends at
         // 21.8.
         for (int i = 0; i < 6; ++i) p.drawRect(QRectF(3 + 3.2 * i, 21 - h[i], 2.8, h[i]));
     }},
    // Lumber: stacked planks
    {CmLumberTable,
     [](QPainter& p) {
         p.setPen(Pen(kBark, 1.0));
         p.setBrush(kWood);
         // Odd planks are shifted 2 units right, so the stack looks staggered.
         for (int i = 0; i < 4; ++i) p.drawRect(QRectF(2 + (i % 2) * 2, 5 + 4 * i, 18, 3.4));
     }},
    // Log: a log seen from its end and its side
    {CmLogTable,
     [](QPainter& p) {
         p.setPen(Pen(kBark, 1.2));
         p.setBrush(QColor(150, 105, 65));
         p.drawRect(QRectF(8, 7, 14, 12));
         // The end face is drawn after the side, so it covers the log's left edge.
         LogEnd(p, QPointF(8, 13), 6.5);
     }},
    // Economic analysis: a coin
    {CmEconomicsTable,
     [](QPainter& p) {
         p.setPen(Pen(QColor(150, 110, 0), 1.2));
         p.setBrush(QColor(240, 200, 60));
         p.drawEllipse(QPointF(12, 12), 10, 10);
         QFont f("Liberation Sans");
         f.setPixelSize(14);
         f.setBold(true);
         p.setFont(f);
         p.setPen(QColor(120, 85, 0));
         p.drawText(QRectF(2, 2, 20, 20), Qt::AlignCenter, "$");
     }},
    // Jobs: a worker
    {CmJobsTable,
     [](QPainter& p) {
         p.setPen(Qt::NoPen);
         p.setBrush(QColor(230, 120, 30));
         p.drawEllipse(QPointF(12, 6), 4, 4);
         QPainterPath body;
         body.moveTo(4, 22);
         body.cubicTo(4, 12, 20, 12, 20, 22);
         body.closeSubpath();
         p.setBrush(kBlue);
         p.drawPath(body);
         p.setBrush(QColor(250, 200, 40));  // hard hat
         // QPainter angles are in sixteenths of a degree, so 0 to 180 * 16 is the upper half
         // ellipse, forming the hat's dome.
         p.drawChord(QRectF(7.5, 1, 9, 7), 0, 180 * 16);
     }},
    // Mortality: a dead tree
    {CmMortalityTable,
     [](QPainter& p) {
         p.setPen(Pen(kGrey, 2.0));
         p.drawLine(QPointF(12, 22), QPointF(12, 3));
         p.setPen(Pen(kGrey, 1.3));
         p.drawLine(QPointF(12, 8), QPointF(7, 5));
         p.drawLine(QPointF(12, 11), QPointF(17, 7));
         p.drawLine(QPointF(12, 15), QPointF(6, 12));
         p.drawLine(QPointF(12, 17), QPointF(18, 14));
         p.setPen(Pen(kRed, 1.8));
         p.drawLine(QPointF(15, 17), QPointF(21, 23));
         p.drawLine(QPointF(21, 17), QPointF(15, 23));
     }},
    // Snags: a broken standing trunk
    {CmSnagsTable,
     [](QPainter& p) {
         QPolygonF trunk;
         trunk << QPointF(9, 22) << QPointF(9, 8) << QPointF(11, 4) << QPointF(12, 7) << QPointF(14, 3)
               << QPointF(15, 9) << QPointF(15, 22);
         p.setPen(Pen(kInk, 1.0));
         p.setBrush(QColor(160, 140, 120));
         p.drawPolygon(trunk);
         p.setPen(Pen(kBark, 1.4));
         p.drawLine(QPointF(3, 22), QPointF(21, 22));
     }},
    // Coarse woody debris: logs on the ground
    {CmDebrisTable,
     [](QPainter& p) {
         p.setPen(Pen(kBark, 1.6));
         p.drawLine(QPointF(1, 21), QPointF(23, 21));
         p.setPen(Pen(kBark, 1.0));
         p.setBrush(QColor(150, 105, 65));
         p.drawRect(QRectF(6, 13, 16, 7));
         // The brush is set again after LogEnd, which leaves no brush behind, before the second
         // log is drawn.
         LogEnd(p, QPointF(6, 16.5), 3.6);
         p.setBrush(QColor(150, 105, 65));
         p.save();
         p.translate(12, 9);
         p.rotate(-12);
         p.drawRect(QRectF(-8, -2.5, 16, 5));
         p.restore();
     }},
    // Custom: a table and a pencil
    {CmCustomTable,
     [](QPainter& p) {
         TablePage(p);
         Pencil(p);
     }},
    // MORV: a curve with its culmination marked
    {CmMorvTable,
     [](QPainter& p) {
         p.setPen(Pen(kInk, 1.2));
         p.drawLine(QPointF(3, 3), QPointF(3, 21));
         p.drawLine(QPointF(3, 21), QPointF(21, 21));
         QPainterPath mai;
         mai.moveTo(4, 20);
         mai.cubicTo(8, 4, 13, 5, 21, 13);
         p.setPen(Pen(kLeaf, 2.0));
         p.setBrush(Qt::NoBrush);
         p.drawPath(mai);
         p.setPen(Pen(kRed, 1.0));
         p.setBrush(kRed);
         p.drawEllipse(QPointF(10.5, 8.3), 2, 2);
     }},
    // Timber supply: a pile of logs
    {CmTimberSupplyTable,
     [](QPainter& p) {
         // A pyramid of log ends, three, two and one, spaced 6.5 apart on rows 5.7 units apart.
         const QPointF ends[6] = {{5.5, 18}, {12, 18}, {18.5, 18}, {8.75, 12.3}, {15.25, 12.3}, {12, 6.6}};
         for (const QPointF& c : ends) LogEnd(p, c, 3.3);
     }},
    // Harvest summary: a stump and an axe
    {CmHarvestSummaryTable,
     [](QPainter& p) {
         p.setPen(Pen(kBark, 1.0));
         p.setBrush(QColor(150, 105, 65));
         p.drawRect(QRectF(4, 13, 12, 8));
         p.setBrush(kWood);
         p.drawEllipse(QRectF(4, 10.5, 12, 5));
         p.setPen(Pen(kBark, 1.6));
         p.drawLine(QPointF(13, 12), QPointF(21, 3));
         p.setPen(Pen(kInk, 1.0));
         p.setBrush(QColor(190, 195, 200));
         QPolygonF head;
         head << QPointF(18, 2) << QPointF(23, 6) << QPointF(21, 8) << QPointF(17.5, 5);
         p.drawPolygon(head);
     }},
    // Silvicultural events: a seedling on a time line
    {CmSilvicultureTable,
     [](QPainter& p) {
         p.setPen(Pen(kInk, 1.2));
         p.drawLine(QPointF(2, 20), QPointF(22, 20));
         // Tick marks on the time line at x = 5, 12 and 19.
         for (double x : {5.0, 12.0, 19.0}) p.drawLine(QPointF(x, 18.5), QPointF(x, 21.5));
         p.setPen(Pen(kLeaf, 1.6));
         p.drawLine(QPointF(12, 18), QPointF(12, 9));
         p.setPen(Qt::NoPen);
         p.setBrush(kLeafLight);
         p.drawEllipse(QRectF(12, 5, 7, 5));
         p.drawEllipse(QRectF(5, 8, 7, 5));
     }},
    // BatchGROVA: a stack of pages
    {CmStartBatch,
     [](QPainter& p) {
         Page(p, QRectF(8, 1, 13, 16));
         Page(p, QRectF(5.5, 4, 13, 16));
         // The pages are drawn back to front, so each later page covers part of the one before.
         Page(p, QRectF(3, 7, 13, 16));
         Arrow(p, QPointF(6, 17), QPointF(14, 17), kBlue);
     }},
};

Draw Picture(int command) {
    for (const CommandPicture& entry : kPictures)
        if (entry.command == command) return entry.draw;
    // Any command without an entry gets a blank page, so every id yields an icon.
    return [](QPainter& p) { Page(p); };
}

}  // namespace

QIcon ToolIcon(int command) { return Icon(Picture(command)); }
