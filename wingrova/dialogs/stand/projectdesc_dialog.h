// The project description dialog of the stand document
// (ProjectDescDialog, 10180 "Project Title and Stand Geography"): the
// project title, forest region, district, biogeoclimatic zone and slope.
//
// Callers pass copies of the stand's economics and geography and take
// them back on OK; the dialog writes the record's title on OK only, and
// re-derives the economics copy from the new geography (projectdesc_model.h).
// The zone-list choice ("All Zones" / "Regional") is the program's, kept
// however the dialog ends. Never runs the model.
#pragma once

#include "akdialog.h"
#include "document_tables.h"
#include "projectdesc_model.h"

class TessSlider;

// The zone-list choice of the dialog (true: the region's zones), held by
// the program while it runs.
bool& RegionalZoneChoice();

// The most characters of the project title (its field keeps a NUL).
inline constexpr int kProjectTitleLimit = 30;

class ProjectDescDialog : public appkit::Dialog {
    Q_OBJECT
public:
    ProjectDescDialog(QWidget* parent, Document_Output_Tables& rec, EconomicSpecs& econ, SiteGeography& geo);

private:
    void ShowGeography();
    void FillDistricts();
    void FillZones(bool regional);
    void OnRegion();
    void OnDistrict();
    void OnZone();
    void OnOk();

    Document_Output_Tables& rec_;
    EconomicSpecs& econ_;
    SiteGeography& geo_;
    GeographyAtSetup before_;
    int region_ = 0, district_ = 0, zone_ = 0;
    TessSlider* slope_;
};
