// The polygon form frmPolygon ("Forest Polygon") and the partial-cut form
// frmHarvMeth without Qt. PolygonFormModel holds the state of every
// control as plain values (texts, list indexes, checks, colours, tooltips,
// visibility) and has the form's reactions as methods; the Qt form
// (bkf_polygonwindow.h) only shows the model and forwards the user's
// entries to the reactions. Loading calls the reactions explicitly in the
// order the form's events would run, so filling the form from the records
// replays a user's entries.
//
// The caller has filled the workspace's working copies (CurPolyRec,
// CurCruise, CurCurve) and CurPolyIndex before load(); the reactions write
// into those copies and nothing else. done() says what the form must do
// next; storing is the main window's StorePolygon(). Texts of controls are
// single-byte (Windows-1252) like the records; tooltips and messages are
// the program's own texts. The name and species code boxes hold UTF-8 as
// typed: Done converts them, refusing what the project file cannot hold.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bkf_bounds.h"
#include "bkf_grovarun.h"
#include "bkf_workspace.h"

namespace bkf {

enum class FieldColour { Entry, Error, Form };

// A text box. `edited` tells the user's entries from the program's: the
// Qt form sets it on every edit (keys, paste, delete), and the program
// clears it whenever it writes the text itself (show(), or load() for every
// box). A box not edited since is never read as typed: Done keeps the
// figure the program wrote it for. `note` is the box's word on such a
// figure that cannot be typed into it ("keeps 27.25, which cannot be typed
// here"), shown as its tooltip while nothing else is to be said.
struct TextCtl {
    std::string text;
    bool visible = true;
    bool readOnly = false;
    FieldColour colour = FieldColour::Entry;
    std::string tip;
    bool edited = false;
    std::string note;
    // The user types the text (what the Qt form's edits do).
    void type(std::string t) {
        text = std::move(t);
        edited = true;
    }
    // The program writes the text: not an edit, and no note of a kept figure.
    void show(std::string t) {
        text = std::move(t);
        edited = false;
        if (tip == note) tip.clear();
        note.clear();
    }
};

struct ListCtl {
    std::vector<std::string> items;
    std::vector<int16_t> data;  // item data (the species number of species lists)
    int index = 0;
    bool visible = true;
    FieldColour colour = FieldColour::Entry;
    std::string tip;
    std::string tag;  // the site index of the last class looked up
};

struct LabelCtl {
    std::string text;
    FieldColour colour = FieldColour::Form;
    std::string tip;
};

struct InfoButton {
    bool enabled = false;
    std::string tip;
};

// The lists of the form.
extern const std::array<const char*, 11> kAgeClassItems;  // index 0 blank
extern const std::array<int16_t, 11> kAgeClassValues;     // 0, 10, 30, ..., 260, -1
extern const std::array<const char*, 6> kSiteClassItems;
extern const std::array<const char*, 3> kStockingItems;
extern const std::array<const char*, 3> kRegenItems;
extern const std::array<const char*, 2> kAreaUnits;
constexpr const char* kSpeciesBook = "Tree Species Guide";

// Validation messages.
constexpr const char* kMsgZeroPercent = "Species cannot have a 0% composition";
constexpr const char* kMsgOver100Unmanaged = "Species cannot have than 100% composition";
constexpr const char* kMsgOver100Managed = "Species cannot have more than 100% composition";
constexpr const char* kMsgNegativePercent = "Species cannot have less than 0% composition";
constexpr const char* kMsgNoCode = "Enter the species code or choose a species";
constexpr const char* kMsgFirstSpecies = "The first species is mandatory";
constexpr const char* kMsgVAF = "The VAF must be greater than 0 and Less than 10";
constexpr const char* kMsgCrownClosure = "The Crown Closure must be greater than 0 and less than 100";
constexpr const char* kMsgTotal100 = "Total Species must equal 100%";
constexpr const char* kMsgRegen = "Please select the Regeneration Method";
constexpr const char* kMsgDensity = "The initial Density must be greater than 330 stems/ha";
constexpr const char* kMsgThinTo330 = "The Thinto Density must be greater than 330 stems/ha";
constexpr const char* kMsgThinToInitial = "The Thinto Density must be less than the initial density";
constexpr const char* kMsgNegativeVolume = "Species cannot have less than 0m\u00b3 composition";
constexpr const char* kMsgStocking = "Please select the Stocking Class";
constexpr const char* kMsgSiteClass = "Please select the Site Class";
constexpr const char* kMsgSiteIndex = "The site index must be greater than 0";
constexpr const char* kMsgAgeClass = "Please select the Age Class, or Custom Age to type the age";
constexpr const char* kMsgArea = "The area must be greater than 0";
// A cruised polygon's curve grows by its increment: with no typed MAI the
// form estimates it from the volume, the area and the age, and without one
// of them there is no increment to grow by (the area has its own message).
constexpr const char* kMsgCruisedAgeForMai =
    "The age must be greater than 0 to estimate the MAI (or type the MAI under Advanced)";
constexpr const char* kMsgCruisedVolumeForMai =
    "Enter a cruised volume to estimate the MAI (or type the MAI under Advanced)";
// A managed polygon's site index is the first species' (the site classes
// look it up for the first row): bgrova takes it for the leading species and
// converts it for the others, so the first row must lead.
constexpr const char* kMsgFirstLeads = "The first species must have the largest percent: the site index is its own";
// The site index of a managed polygon outside the yield tables' range of
// its first species, by the name the species list shows and the code, e.g.
// "The site index of Douglas-fir (FD) on the coast must lie between 15 and
// 40" (the code alone when there is no name).
std::string siteIndexRangeMessage(const std::string& name, const std::string& code, bool interior, int low, int high);
// The managed stand checked against the yield tables bgrova runs it on
// (grovaTables), each reason in plain words naming its species, zone and
// range:
// - a species without tables: "There are no managed-stand yield tables for
//   Yellow-cedar (YC)";
// - a broadleaf among conifers: "Red alder (DR) cannot be mixed with
//   conifers in a managed stand";
// - a regeneration method the tables lack: "Natural regeneration is not
//   available for Douglas-fir (FD) on the coast: its yield tables hold
//   planted stands only";
// - the initial density outside what the tables of every species of the
//   stand hold: "The initial density of planted Douglas-fir (FD) and
//   Western redcedar (CW) on the coast must lie between 1,200 and 2,000
//   stems/ha";
// - the thin-to density likewise: "The thin-to density of Douglas-fir (FD)
//   on the coast must lie between 600 and 1,000 stems/ha".
// A box the user cannot type into adds kMsgTickAdvanced.
constexpr const char* kMsgTickAdvanced = " (tick Advanced to change it)";
// Why the harvest percent box of the polygon form or the partial-cut form
// refuses its text, "" when it takes it: one wording for both forms, the
// bound's ("The harvest percent must lie between 0 and 100 %", with "Type
// a whole number: " before it for "99.9").
std::string harvestPercentProblem(const std::string& text);
// The harvest percent a box holds: a whole number from 0 to 100 as
// written; none for anything else (a fraction is never rounded).
std::optional<int16_t> harvestPercentOf(const std::string& text);

constexpr int kRows = 17;  // rows 0-5 unmanaged, 6-10 managed, 11-16 cruised

class PolygonFormModel {
public:
    explicit PolygonFormModel(Workspace& ws);

    // Controls.
    int timber = 0;        // optTimber: option k stands for type k + 1
    bool include = false;  // chkInclude
    // Texts of the boxes as Windows-1252, but the name's and the species
    // codes': UTF-8 as typed.
    TextCtl name, area, harvPerc;
    ListCtl areaUnit;
    bool harvPercVisible = false;
    bool advanced = false;  // chkExtra
    std::array<TextCtl, kRows> code, number;
    std::array<ListCtl, kRows> species;
    std::array<InfoButton, kRows> info;
    std::array<LabelCtl, 3> total;  // lblSpecTot(0..2)
    std::array<ListCtl, 3> ageClass;
    std::array<TextCtl, 3> age;
    std::array<ListCtl, 2> siteClass;
    std::array<TextCtl, 2> siteIndex;
    ListCtl stocking, regen;
    TextCtl crownClosure, vaf, density, thinTo, mai;
    std::array<TextCtl, 2> oaf;
    bool thin = false;  // chkThin
    // Whether the thin-to density shows, with its label: whenever the
    // valuation includes the thinning, with or without Advanced (which
    // only lets the user untick it or type its density).
    bool thinShown() const { return thin && thinTo.visible; }
    // Panel k shows the controls of type k + 1.
    bool panelShown(int k) const { return timber == k; }

    // Loading: the lists, then the working copies into the controls.
    void load();

    // Reactions.
    void optionClicked(int k);  // the panel switch
    void advancedClicked(bool on);
    void thinClicked(bool on);
    void speciesChosen(int row, int index);
    // The code lookup, run when the box is left and, for a box typed since,
    // at Done: a code or alias of a species of the row's list chooses that
    // species (the box shows its own code). A typed text that is none stays
    // as typed, marked with the reason, and Done refuses it, leaving the
    // record's code as it was. A code of the record that no species has is
    // cleared; one whose species the list lacks stays, and Done keeps it.
    void codeLostFocus(int row);
    void siteClassChosen(int b, int index);
    void siteIndexLostFocus(int b);
    void ageClassChosen(int k, int index);
    void ageLostFocus(int k);
    // The user's edits of a species percent or cruised volume, and of the
    // area (the box is marked edited).
    void numberChanged(int row, const std::string& text);
    // A regeneration method chosen (cmbRegen).
    void regenChosen(int index);
    void areaChanged(const std::string& text);
    void areaUnitChosen(int index);
    void maiEstimate();
    // The cruise's estimated increment (m3/ha/yr) from the area, age and
    // total the form shows; none when one of them is 0.
    std::optional<double> estimatedMai() const;
    // Whether every cruised volume box holds a text Done takes (the TOTAL
    // is shown only then), and moreover the area and the cruise's age (the
    // estimated increment is shown only then).
    bool cruisedVolumesRead() const;
    // Whether every species percent box of the unmanaged (0) or managed (1)
    // panel is blank or holds a percent Done takes (that panel's TOTAL is
    // shown only then).
    bool speciesPercentsRead(int panel) const;
    bool estimateInputsRead() const;
    // Up/Down in a row's box: the row that gets the focus (wrapping within
    // the panel's rows).
    static int arrowTarget(int row, bool down);

    // Done: the form into the record, the validation, then what the form
    // does next (store, run the yield model, or build the cruised curve).
    enum class DoneAction { Invalid, Store, Run, Cruise };
    void formToRecord();
    bool validate();
    DoneAction done();
    // The message box of an invalid Done: kMsgFixErrors, then, each after an
    // empty line, the reasons of the last validation: first those that
    // concern the yield run (the site index outside its range, a first row
    // that does not lead), then the tooltip of every control it marked, each
    // reason once.
    std::string invalidMessage() const;

    // The question Done asks before it works the yield out again when the
    // site class, as loaded, gives another site index in the project's zone
    // than the one the polygon's yield was worked out at (the zone's class
    // changed since, or species.dat): the class, both figures and the zone.
    // "" when there is none, or the user chose another class or typed the
    // site index, or chose another land type.
    std::string siteIndexFollowQuestion() const;

    // A box whose figure a yield model's input line carries: the bound its
    // text is read with and the field of the line. The managed percents'
    // fields are those of a stand whose earlier rows hold a percent (the
    // line packs the rows that hold one). Every such box holds only the
    // decimals its field carries; a figure of an older file with more is
    // shown as held with its note and refused at Done, which would run it,
    // naming the figure the run would take.
    enum class ModelLine { Morv, Grova };
    struct LineBox {
        TextCtl* box;
        FieldBound bound;
        ModelLine line;
        LineField field;
    };
    std::vector<LineBox> lineBoxes();
    // Every text box of the form.
    std::vector<TextCtl*> textBoxes();

    // The information button of a row: a document, a web address, a message
    // or nothing.
    struct InfoAction {
        enum Kind { None, OpenFile, OpenUrl, Message } kind = None;
        std::string text;
    };
    InfoAction infoAction(int row, bool localDocuments, const std::string& docFolder) const;

private:
    int group(int row) const { return row < 6 ? 0 : row < 11 ? 1 : 2; }
    int zone() const { return ws_.CurProject.Interior != 0 ? 1 : 0; }
    int speciesOf(int row) const;
    void siteIndexRefresh(int b);
    // A row's percent or volume shown; numberChanged() without the edit.
    void numberShown(int row, const std::string& text);
    void fillSpeciesList(int row);
    // A code box's text looked up: the item of the row's list it chooses,
    // or the reason it chooses none (known: a code of species.dat whose
    // species the list lacks).
    struct CodeLookup {
        int item = -1;
        bool known = false;
        std::string refusal;
    };
    CodeLookup lookUpCode(int row) const;
    // The record's field of a row's code.
    FixedText<2>& codeField(int row);
    const FixedText<2>& codeField(int row) const;
    // The code a row stands for: its species' own code, or the record's code
    // the box keeps unedited (a species the list lacks); "" for none.
    std::string rowCode(int row) const;
    // Done's store of a row's code into the record: the chosen species' own
    // code bytes; a typed text that chose none leaves the field as it was,
    // and its reason is answered ("" when stored).
    std::string storeCode(int row);
    // The stand bgrova runs: the managed rows with a percent and a code,
    // with the tables of each.
    struct StandRow {
        std::size_t row;
        std::string code, name;  // name: as the species list shows it
        std::optional<GrovaTables> tables;
    };
    std::vector<StandRow> managedStand() const;
    bool interiorRun() const;
    // The initial or thin-to densities every species of the stand holds
    // for the regeneration method (1 natural, 2 planted); none when a
    // species lacks them or they hold none in common.
    std::optional<TableRange> standDensities(const std::vector<StandRow>& stand, int regeneration) const;
    std::optional<TableRange> standThinTo(const std::vector<StandRow>& stand) const;
    // While the densities are the program's (Advanced unticked: the boxes
    // are read-only), they are kept to what the stand's tables hold: the
    // district's default when they hold it, else the density shown when
    // they hold it, else the nearest end of their range. So Natural gets a
    // density that runs.
    void keepDensitiesInTables();
    // The steps of validate(), in the order they run (kCheckSteps). Each
    // takes the land kind (unmanaged, managed or cruised), marks the controls it
    // checks and clears ok when one is in error.
    using CheckStep = void (PolygonFormModel::*)(LandKind type, bool& ok);
    static const std::array<CheckStep, 17> kCheckSteps;
    // The name holds only characters of Windows-1252, as its field does.
    void checkName(bool& ok);
    void checkHarvestPercent(LandKind type, bool& ok);
    void checkSpeciesRows(LandKind type, bool& ok);   // a managed or unmanaged row's percent and code
    void checkSpeciesTotal(LandKind type, bool& ok);  // the percents add up to 100
    void checkFirstSpecies(LandKind type, bool& ok);
    void checkStandInputs(LandKind type, bool& ok);  // stocking, VAF, crown closure; regeneration, densities
    void checkSiteAndRun(LandKind type, bool& ok);   // site class and index, and what bgrova can run
    // A kept figure of a box of the land kind's input line that the line
    // would carry otherwise (lineBoxes).
    void checkCarriedFigures(LandKind type, bool& ok);
    void checkAgeClass(LandKind type, bool& ok);
    void checkAge(LandKind type, bool& ok);
    void checkCruisedRows(LandKind type, bool& ok);
    // A code box of the shown panel whose typed text Done refused: its reason.
    void checkCodes(LandKind type, bool& ok);
    void checkTypedMai(LandKind type, bool& ok);
    void checkKnownMai(LandKind type, bool& ok);  // a cruised curve needs an increment, typed or estimated
    void checkArea(LandKind type, bool& ok);
    // The figures worked out at Done that a project file holds to bounds
    // (bkf_recordbounds.h): an estimated increment above its bound is
    // refused on the MAI box; an age that leaves the project's years till
    // harvest beyond their bound (maxHarvestYears) on the age box.
    void checkEstimatedMai(LandKind type, bool& ok);
    void checkHarvestYears(LandKind type, bool& ok);
    // checkSiteAndRun's checks of a managed stand against its tables.
    void validateAgainstTables(bool& ok);
    // The range the yield tables of the managed stand hold for the site
    // index, the initial or the thin-to density box, as a sentence ("The
    // site index of Douglas-fir (FD) on the coast must lie between 15 and
    // 40"); "" for another box, or when the tables hold no such range.
    std::string tablesRangeText(const TextCtl& box) const;
    // validate()'s last check: a box whose text the reader of typed numbers
    // refuses is marked with the reader's reason, which for a comma ("12,5")
    // replaces the reason of a check above (it says how to write it).
    void markRefusedEntries(LandKind type, bool& ok);
    template <class Ctl> void markError(Ctl& ctl, const std::string& tip, bool& ok);
    // The text the program writes into a box for the record's figure
    // behind it, exactly (none for a box Done reads whatever it holds).
    std::optional<std::string> storedText(const TextCtl& box) const;
    // Whether the box, not edited, still shows the record's figure.
    bool keeps(const TextCtl& box) const;
    // Whether the last formToRecord() kept the figure behind the box.
    bool kept(const TextCtl& box) const;
    // load()'s last step: a box keeping a figure that cannot be typed into
    // it says so in its note.
    void noteUntypable();
    // load()'s note of a site index its class gives otherwise than the
    // polygon holds: the panel (-1: none), the class and the text as loaded,
    // and the figure held.
    struct SiteFollow {
        int panel = -1;
        int classIndex = 0;
        std::string shown, held;
    };
    SiteFollow siteFollow_;
    Workspace& ws_;
    std::vector<const TextCtl*> kept_;
    std::vector<std::string> runReasons_;
    std::vector<const std::string*> markedTips_;
    std::array<std::string, kRows>
        codeRefusals_;  // the last formToRecord()'s refused codes  // the tooltips of the controls the last validation marked
};

// The cruised curve into curve: a straight line through the present volume
// per hectare at the present age, rising by the increment (split by the
// species' shares of the volume) up to age 120 and flat after.
void buildCruisedCurve(const PolygonRec& poly, const CruiseRec& cruise, YieldCurveRec& curve);

// frmHarvMeth: the partial-cut form.
struct HarvMethModel {
    bool partial = false;  // optSilv(1) chosen
    std::string percentText = "100";
    static HarvMethModel load(int16_t stored);
    // The harvest percent Done stores: 100 for a clearcut, else the box's
    // (harvestPercentOf); none when the box holds no percent from 0 to 100,
    // and Done then refuses with harvestPercentProblem's reason.
    std::optional<int16_t> result() const;
};

}  // namespace bkf
