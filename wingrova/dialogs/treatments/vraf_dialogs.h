// The variable retention dialogs of the interactive program.
//
// VRAFDialog (12195) sets the retained crown cover, the retained top height
// and the edge length, found by the groups' geometry, by the engine's
// formulas or entered by the user; VRAFDialogCC (12196) derives the crown
// cover from a retained basal area.
//
// Callers: VRAFDialog writes its record fields on IDOK, except
// `vraf_basal_area`, which Calculate and clearing the basal-area box write
// at once (also when the dialog is then cancelled). VRAFDialogCC writes only
// through its two result pointers. Neither runs the model on the record:
// VRAFDialog runs it once on a private copy of a record that has tables,
// so that the retained top height goes through the growth of the stand as
// it is given (its opener's changes, a fertilisation dropped, included),
// not through that of the record's last run.
#pragma once

#include <string>

#include <functional>

#include "akdialog.h"
#include "document_tables.h"
#include "private_record.h"
#include "vraf_model.h"

class TessSlider;

namespace treatments {

class VRAFDialog : public appkit::Dialog {
    Q_OBJECT
public:
    // engine: the retention curves (null: the engine's, for the stand's
    // first species).
    VRAFDialog(QWidget* parent, Document_Output_Tables& rec, const VrafEngine* engine = nullptr);

    int Method() const;

private:
    void SetUp();
    // Shows the boxes of the chosen method. A cover past the Geometry and
    // User Specified cap is brought down to it when the user switches, not
    // as the dialog opens: a stored one is kept (and noted) until then.
    void Layout(bool opening = false);
    void SliderChange(int id);
    void BasalAreaBox();
    void Calculate();
    void CoverFromBasalArea();
    // Shows a cover worked from the basal area in the figure and the cover
    // box, which then stands for the cover itself.
    void ShowWorkedCover(double cc);
    void GeometryEdge();
    void FormulaEdge();
    // Shows the computed edge, or nothing while a shown slider holds a text
    // it does not take (InputsRead false); `worked` says how it was worked
    // out, for the note beside the edge box.
    void ShowEdge(double metricEdge, const char* worked);
    bool InputsRead() const;
    int Shape() const;
    // The retained top height in metres, as the retention formulas take it
    // (Vraf_AdjustHt of the height shown).
    double AdjustedHeight() const;
    // The dispersed share of the retention, 0..1 (the share shown in %).
    double DispersedShare() const;
    double Cover() const;
    double Read(int id) const;

    Document_Output_Tables& rec_;
    InRcd& in_;
    // The stand as given, run once on a private copy (none for a record
    // without tables, or when no copy could be made), and the record whose
    // growth the retained top height goes through: that copy, else rec_.
    std::unique_ptr<PrivateStandRecord> trial_;
    const Document_Output_Tables* growth_;
    VrafEngine engine_;
    VrafUnits u_;
    TessSlider* height_;
    TessSlider* cover_;
    TessSlider* edge_;
    TessSlider* groupSize_;
    TessSlider* ratio_;
    TessSlider* aggCover_;
    TessSlider* aggSize_;
    TessSlider* dispCover_;
    TessSlider* dispArea_;
    // The cover worked from the basal area as the dialog opened (NaN when
    // it opened without one): while it has not moved, OK keeps the stored.
    double openedCover_;
    // The edge last worked and shown (in the shown units, every digit) and
    // its text: OK stores the edge itself, never the tenth it shows.
    double workedEdge_ = 0;
    std::string workedEdgeText_;
};

class VRAFDialogCC : public appkit::Dialog {
    Q_OBJECT
public:
    // height: m, already adjusted; dispersed: 0..1. *basalArea -1: none
    // stored (a basal area is searched for).
    VRAFDialogCC(QWidget* parent, const Document_Output_Tables& rec, float* cover, float* basalArea, float height,
                 float dispersed, const VrafEngine* engine = nullptr);

private:
    double CoverOfSlider() const;

    float* cover_;
    float* basalArea_;
    float adjustedHeight_;  // m, already adjusted
    float dispersedShare_;  // 0..1
    VrafEngine engine_;
    double f_;  // shown basal-area units per m2/ha
    TessSlider* slider_;
};

}  // namespace treatments
