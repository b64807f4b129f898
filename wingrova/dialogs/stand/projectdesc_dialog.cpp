/*
 * Builds and runs the dialog that edits a stand's project title and geography (region, district,
 * BGC zone and slope). The constructor copies the geography into region_, district_ and zone_,
 * which the selection handlers update and from which ShowGeography, FillDistricts and FillZones
 * redraw the lists. OK stores the title only if it changed, writes the selections into the
 * caller's geography and re-derives the economics from the geography remembered at opening.
 */
#include "projectdesc_dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <cstring>

#include "akframe.h"
#include "aktext.h"
#include "grova_context.h"
#include "stand_desc.h"
#include "stand_economics.h"
#include "tessslider.h"

using namespace appkit;

// Gives the running GrovaContext's flag, or a function-static one when the application is not a
// GrovaContext, so the choice outlives each dialog either way.
bool& RegionalZoneChoice() {
    static bool fallback = false;
    // The running program keeps the choice while it runs.
    GrovaContext* app = dynamic_cast<GrovaContext*>(appkit::Application::instance());
    return app ? app->regionalZoneList : fallback;
}

ProjectDescDialog::ProjectDescDialog(QWidget* parent, Document_Output_Tables& rec, EconomicSpecs& econ,
                                     SiteGeography& geo)
    : Dialog(parent, 10180, "Project Title and Stand Geography"), rec_(rec), econ_(econ), geo_(geo) {
    addStatic(-1, "Project Title:", {0, 0});
    // The box holds any title whole: a longer one is refused at OK with the
    // limit in characters, never cut in the middle of one.
    addEdit(2870, {0, 1, 1, 3})->setMinimumWidth(260);
    holdWholeText(2870);
    addStatic(-1, "Forest Region:", {1, 0});
    addCombo(2103, false, {1, 1, 1, 3});
    addStatic(-1, "Forest District:", {2, 0});
    addCombo(2101, false, {2, 1, 1, 3});
    addStatic(-1, "BGC Zone:", {3, 0});
    addCombo(2202, false, {3, 1});
    addRadio(101, "All Zones", 1, {3, 2});
    addRadio(102, "Regional", 1, {3, 3});
    addStatic(-1, "Slope (%):", {4, 0});
    addEdit(3104, {4, 1});
    addScroll(3105, {4, 2, 1, 2})->setMinimumWidth(180);
    addRowButton(IdUseDefaults, "Use Defaults");
    addOkCancelHelp();
    setHelpContext(30519);

    // The region list is filled once; the district and zone lists are refilled whenever the region
    // or district moves.
    for (int r = 0; r < kRegionCount; ++r) addString(2103, RegionName(r));
    slope_ = new TessSlider(this, 3104, 3105, 0.0, 100.0, 50.0, 1.0, 0);
    region_ = geo_.region;
    district_ = geo_.district;
    zone_ = geo_.bgc_zone;
    ShowGeography();
    // A title filling the whole field need not end in a NUL, so strnlen stops the read at the
    // limit.
    setText(2870, cp1252ToUtf8(std::string(rec_.input.project_description,
                                           strnlen(rec_.input.project_description, kProjectTitleLimit))));
    // What the economics held at this location, to tell its defaults.
    before_ = RememberGeography(econ_, geo_);

    on(2103, Event::SelChange, [this] { OnRegion(); });
    on(2101, Event::SelChange, [this] { OnDistrict(); });
    on(2202, Event::SelChange, [this] { OnZone(); });
    on(101, Event::Clicked, [this] { FillZones(false); });
    on(102, Event::Clicked, [this] { FillZones(true); });
    on(3104, Event::SliderChanged, [] {});
    // Resets the caller's geography itself at once, not only the controls, then redraws from it.
    on(IdUseDefaults, Event::Clicked, [this] {
        ResetSiteGeography(&geo_);
        region_ = geo_.region;
        district_ = geo_.district;
        zone_ = geo_.bgc_zone;
        ShowGeography();
    });
    on(IdOk, Event::Clicked, [this] { OnOk(); });
}

void ProjectDescDialog::ShowGeography() {
    // Clamping keeps a stored index that lies outside the lists from selecting nothing;
    // std::max(0, ...) gives index 0 when the district list is empty.
    setSelIndex(2103, std::clamp(region_, 0, kRegionCount - 1));
    FillDistricts();
    setSelIndex(2101, std::clamp(district_, 0, std::max(0, count(2101) - 1)));
    FillZones(RegionalZoneChoice());
    slope_->SetText(cfmt("%.0f", static_cast<double>(geo_.slope)), geo_.slope);
}

void ProjectDescDialog::FillDistricts() {
    clearList(2101);
    for (int d = 0; d < DistrictCount(region_); ++d) addString(2101, DistrictName(region_, d));
}

// Stores the choice in the program's flag before refilling, so the next dialog opens on the same
// list.
void ProjectDescDialog::FillZones(bool regional) {
    RegionalZoneChoice() = regional;
    setCheck(regional ? 102 : 101, true);
    clearList(2202);
    if (!regional) {
        for (int z = 0; z < kZoneCount; ++z) addString(2202, ZoneName(z));
        setSelIndex(2202, std::clamp(zone_, 0, kZoneCount - 1));
        return;
    }
    const std::vector<int>& zones = RegionalZones(region_);
    // If zone_ is not among the region's zones, the first is selected and zone_ follows it: region
    // 5 lists zones {0, 3, 4, 8}, so zone_ 7 becomes 0.
    int sel = 0;
    for (size_t k = 0; k < zones.size(); ++k) {
        addString(2202, ZoneName(zones[k]));
        if (zones[k] == zone_) sel = static_cast<int>(k);
    }
    if (!zones.empty()) {
        setSelIndex(2202, sel);
        zone_ = zones[static_cast<size_t>(sel)];
    }
}

// The district falls back to 0, and the zone moves only if it was the old location's default zone.
void ProjectDescDialog::OnRegion() {
    const int oldRegion = region_, oldDistrict = district_;
    region_ = std::max(0, selIndex(2103));
    FillDistricts();
    district_ = 0;
    setSelIndex(2101, 0);
    zone_ = ZoneAfterMove(zone_, oldRegion, oldDistrict, region_, district_);
    FillZones(RegionalZoneChoice());
}

void ProjectDescDialog::OnDistrict() {
    const int oldDistrict = district_;
    district_ = std::max(0, selIndex(2101));
    zone_ = ZoneAfterMove(zone_, region_, oldDistrict, region_, district_);
    FillZones(RegionalZoneChoice());
}

// Matches by name because in the regional list the row number is not the zone index.
void ProjectDescDialog::OnZone() {
    const std::string code = text(2202);
    for (int z = 0; z < kZoneCount; ++z)
        if (code == ZoneName(z)) zone_ = z;
}

void ProjectDescDialog::OnOk() {
    // The dialog stays open when the slider's typed value is refused.
    if (!TessSliderFocusOk(this)) return;
    // The title as stored, unless the user changed it: then its characters
    // in Windows-1252, or the reason it cannot be stored.
    const size_t stored = strnlen(rec_.input.project_description, kProjectTitleLimit);
    const std::string before(rec_.input.project_description, stored);
    const std::optional<Cp1252Text> title = acceptedCp1252(2870, "the stand file", kProjectTitleLimit, "GROVA Error",
                                                           &before);
    // The limit is the field's: the title always fits.
    if (!title || (title->bytes() != before && !putCp1252Field(rec_.input.project_description, *title).empty())) return;
    geo_.region = static_cast<int16_t>(std::max(0, selIndex(2103)));
    geo_.district = static_cast<int16_t>(std::max(0, selIndex(2101)));
    // The zone comes from zone_, not the row, since regional rows are not zone indexes.
    geo_.bgc_zone = static_cast<int16_t>(zone_);
    geo_.slope = static_cast<float>(slope_->TypedValue());
    // (The coastal state follows from the geography: IsCoastal.)
    RederiveEconomics(rec_, econ_, before_, geo_);
    EndDialog(IdOk);
}
