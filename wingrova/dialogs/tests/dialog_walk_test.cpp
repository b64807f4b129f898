// The walk of every numeric box of wingrova's dialogs, in metric and
// imperial (slider_walk.h): each dialog is listed once in the table below,
// with how it is opened over a sample stand and which bytes its OK stores
// into; a new dialog joins by a line in the table.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "aktesting.h"
#include "custom_dialogs.h"
#include "dead_wood_views.h"
#include "harvest_model.h"
#include "harvest_view.h"
#include "density_dialogs.h"
#include "document.h"
#include "econ_dialogs.h"
#include "econ_fixture.h"
#include "fert_dialogs.h"
#include "gain_dwb_dialogs.h"
#include "labour_dialogs.h"
#include "labour_ui_model.h"
#include "oaf_dialogs.h"
#include "oaf.h"
#include "projectdesc_dialog.h"
#include "sample_stand.h"
#include "silv_dialogs.h"
#include "siteindex_dialogs.h"
#include "slider_walk.h"
#include "species_dialogs.h"
#include "stand_economics.h"
#include "standsim.h"
#include "standspec_dialog.h"
#include "table_dialogs.h"
#include "truck_dialogs.h"
#include "units.h"
#include "vraf_dialogs.h"
#include "vraf_model.h"

using namespace appkit;
using slider_walk::WalkedDialog;

namespace {

template <class T> std::string BytesOf(const T& v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); }

// Pastes `text` over the whole of edit `id`, as Ctrl+A then Ctrl+V do.
void PasteOver(QWidget* root, int id, const std::string& text) {
    QLineEdit* e = appkit::testing::findCtl<QLineEdit>(root, id);
    ASSERT_NE(e, nullptr) << id;
    if (!e->hasFocus()) appkit::testing::focusCtl(root, id);
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    appkit::testing::processEvents();
    ASSERT_EQ(e->text().toStdString(), text) << "the paste did not reach the box";
}

class DialogWalk : public dialogs_testing::SampleStand {
protected:
    void SetUp() override {
        SampleStand::SetUp();
        savedPrecision_ = Table_Precision;
        savedGain_ = gw_gain_type;
        gw_gain_type = 0;
        econ_.SetSpecies({{"FDC", 100.0f}});
        econ_.SetRow(0, 40, 100);
        econ_.SetRow(1, 80, 300);
        econ_.SetRowCount(2);
        econ_.geo() = SiteGeography{2, 1, 0, 20.0f};
        SetEconomicDefaults(&econ_.es(), &econ_.geo(), &econ_.rec());
        econ_.es().ti_species[0].flag = 1;  // the stand's species has improved seed
        econ_.es().silv_costs[SILV_TREE_IMPROVEMENT] = TreeImprovementAverage(econ_.es());
        const SPECIES_DESC& sp = rec->input.species[0];
        ASSERT_TRUE(GetCTHeightLimits(sp.SCd, &sp.options, sp.regen, sp.site_index, ctHeights_));
        input_ = rec->input;
        econInput_ = econ_.in();
        es_ = econ_.es();
        geo_ = econ_.geo();
        GetSiteBounds(sp.code, &sp.options, sp.regen, &siLow_, &siHigh_);
        std::memcpy(stockShift_, rec->stock_age_shift, sizeof stockShift_);
    }
    void TearDown() override {
        Table_Precision = savedPrecision_;
        gw_gain_type = savedGain_;
        SampleStand::TearDown();
    }
    // The stand's record, the dialogs' own stored values and the
    // economics copies, as the walk began.
    void Restore() {
        rec->input = input_;
        rec->input.range_from = 0;  // From and To each reach their label's ends
        rec->input.range_to = 300;
        density_ = 1500;
        residual_ = 1000;
        si_ = 30;
        thin_ = 0;
        basis_ = 100;
        ctrt_ = 500;
        ctAge_ = kCtAges[0];
        ctHeight_ = ctHeights_[0];
        ctVariable_ = 1;
        x_ = 100;
        low_ = medium_ = high_ = 1;
        eff_ = 50;
        fertAge_ = 20;
        for (float& v : costLab_) v = 100;
        econ_.in() = econInput_;
        es_ = econ_.es();
        geo_ = econ_.geo();
    }
    std::string Stored() {
        return BytesOf(rec->input) + BytesOf(density_) + BytesOf(residual_) + BytesOf(si_) + BytesOf(thin_) +
               BytesOf(es_) + BytesOf(geo_) + BytesOf(econ_.in()) + BytesOf(basis_) + BytesOf(ctrt_) + BytesOf(ctAge_) +
               BytesOf(ctHeight_) + BytesOf(ctVariable_) + BytesOf(x_) + BytesOf(low_) + BytesOf(medium_) +
               BytesOf(high_) + BytesOf(eff_) + BytesOf(fertAge_) + BytesOf(costLab_);
    }
    WalkedDialog Listed(const std::string& name, std::function<std::unique_ptr<Dialog>()> open,
                        std::map<int, std::string> skip = {}) {
        WalkedDialog d;
        d.name = name;
        d.open = std::move(open);
        d.units = [](bool metric) { Metric = metric ? 1 : 0; };
        d.bytes = [this] { return Stored(); };
        d.restore = [this] { Restore(); };
        d.skip = std::move(skip);
        d.plantUntypable = PlantFor(name);
        const auto worked = WorkedBoxes().find(name);
        if (worked != WorkedBoxes().end()) d.worked = worked->second;
        const auto texts = TextBoxes().find(name);
        if (texts != TextBoxes().end()) d.notSliders = texts->second;
        return d;
    }
    // The boxes of text (names) beside the numeric boxes, by the dialog's name.
    static const std::map<std::string, std::map<int, std::string>>& TextBoxes() {
        static const std::map<std::string, std::map<int, std::string>> texts = {
            {"Other Labour", {{102, "the job's name"}}},
            {"Project Description", {{2870, "the project's title"}}},
            {"Silviculture", {{130, "the other treatment's name"}}},
        };
        return texts;
    }
    // Stored values that boxes of a dialog cannot take as typed (more
    // decimals than the box shows, past its label's end), planted over the
    // restored record by the dialog's name: the walk wants a note beside
    // each box showing one.
    std::function<void()> PlantFor(const std::string& name) {
        const std::map<std::string, std::function<void()>> plants = {
            {"Initial Density", [this] { density_ = 3000; }},   // the label ends at 2500/ha
            {"Residual Density", [this] { residual_ = 700; }},  // the label begins at 800/ha
            {"Table Specifications", [this] { rec->input.range_from = 12.55f; }},
            {"Genetic Worth", [this] { rec->input.species[0].gw_gain = 12.55f; }},
            {"Discount Assumptions", [this] { es_.discount_rate = 4.05f; }},
            {"Finance",
             [this] {
                 es_.mill_rate = 0.0555f;
                 es_.property_value = 20000;  // the label ends at 10000/ha
             }},
            {"Stand Specifications",
             [this] {
                 rec->input.delay = 12.5f;  // the species hold the stand's delay
                 for (int i = 0; i < rec->input.num_species; ++i) rec->input.species[i].regen_delay = 12.5f;
                 rec->input.oaf1 = 0.4f;  // the label begins at 0.50
             }},
            {"Site Index",
             [this] {
                 // Not repressed: both top heights are the site index.
                 SPECIES_DESC& sp = rec->input.species[0];
                 sp.site_index = sp.Actual_TopHt = sp.Potential_TopHt = 27.555f;
             }},
            {"Fertiliser Costs", [this] { costLab_[0] = 5000; }},  // the label ends at 4000/ha
            {"Commercial Thinning", [this] { ctrt_ = 512.5f; }},
            {"Variable Retention", [this] { rec->input.vraf_percent = 25.55f; }},
            {"Truck",
             [this] {
                 es_.t2t_coefs[0][0] = 17.175f;  // with the cost estimate the coefficients give
                 es_.t2t_cost = TruckCostEstimate(&es_, &geo_, es_.tot_volume, es_.tree_volume, es_.merch);
             }},
            {"Other Costs", [this] { es_.other_harvest_cost = 4.555f; }},
            {"Milling", [this] { es_.mill_cap_cost = 5.555f; }},
            {"Spacing Labour",
             [this] {
                 es_.lr_pct_use = 2;  // the user's own rate, not the function's
                 es_.lr_pct = 2.345f;
             }},
            {"Silviculture", [this] { es_.prep_cost = 150.5f; }},
            {"Snag Specifications",
             [this] {
                 rec->input.snag_coefs[0][1] = 0.12345f;   // shown 0.1235
                 rec->input.snag_coefs[0][2] = -1.37125f;  // shown -1.3713 (rounded half away)
             }},
            {"CWD Volume Decay Function", [this] { rec->input.cwd_coefs[0] = 0.0125f; }},  // shown 0.013
        };
        const auto p = plants.find(name);
        return p == plants.end() ? std::function<void()>() : p->second;
    }
    // Boxes that show a figure the dialog works out while their source is
    // not the user's own, by the dialog's name.
    static const std::map<std::string, std::map<int, std::string>>& WorkedBoxes() {
        static const std::string rate = "the chosen function's or average's rate until a rate is typed";
        static const std::string trees = "the trees the stand holds at the age shown, until trees are typed";
        static const std::string spacing = "the spacing the density gives, until a spacing is typed";
        static const std::map<std::string, std::map<int, std::string>> worked = {
            {"Planting Labour", {{4105, rate}}},
            {"Spacing Labour", {{4112, rate}}},
            {"Brushing Labour", {{4112, rate}}},
            {"Silviculture, Spacing", {{4112, "the chosen equation's or average's cost until a cost is typed"}}},
            {"Pruning Lift 1", {{13218, "the total worked from the boxes above until a total is typed"}}},
            {"Pruning Lift 2", {{13218, "the total worked from the boxes above until a total is typed"}}},
            {"Tree Improvement", {{1103, "the per-tree cost per area, worked from the cost per tree"}}},
            {"Initial Density", {{2427, spacing}}},
            {"Residual Density", {{2427, spacing}}},
            {"Density Calculator, Initial Density", {{2442, trees}}},
            {"Density Calculator, Residual Density", {{2442, trees}}},
        };
        return worked;
    }
    // A dialog given the caller's working record, which it marks (ct_variable
    // 1) as its caller does before opening it.
    WalkedDialog WorkingRecord(WalkedDialog d) {
        d.restore = [this] {
            Restore();
            rec->input.ct_variable = 1;
        };
        return d;
    }
    std::vector<WalkedDialog> Dialogs() {
        std::vector<WalkedDialog> all = InputAndEconomicsDialogs();
        for (WalkedDialog& d : DeadWoodDialogs()) all.push_back(std::move(d));
        return all;
    }
    std::vector<WalkedDialog> InputAndEconomicsDialogs() {
        return {
            Listed("Initial Density",
                   [this] {
                       return std::make_unique<DensityDialog>(nullptr, rec.get(), &density_, &si_, nullptr, false, 1200,
                                                              2500, 0);
                   }),
            Listed("Residual Density",
                   [this] {
                       return std::make_unique<DensityDialog>(nullptr, rec.get(), &residual_, &si_, &thin_, false, 800,
                                                              1200, 1);
                   }),
            Listed("Table Specifications",
                   [this] { return std::make_unique<ReportSettingsDialog>(nullptr, rec.get()); }),
            Listed(
                "Genetic Worth",
                [this] { return std::make_unique<treatments::GenWorthSpeciesDialog>(nullptr, rec->input.species[0]); }),
            Listed("Discount Assumptions",
                   [this] { return std::make_unique<EconAssumDialog>(nullptr, es_, econ_.rec()); }),
            Listed("Finance", [this] { return std::make_unique<FinanceDialog>(nullptr, es_); }),
            Listed("Haul Costs", [this] { return std::make_unique<HaulDialog>(nullptr, es_, geo_); }),
            Listed("Stand Specifications", [this] { return std::make_unique<StandSpecDialog>(nullptr, *rec); }),
            Listed("Species Composition",
                   [this] { return std::make_unique<SpeciesCompDialog>(nullptr, rec->input.species[0]); }),
            Listed("Stock", [this] { return std::make_unique<StockDialog>(nullptr, rec->input.species[0]); }),
            Listed("Project Description",
                   [this] { return std::make_unique<ProjectDescDialog>(nullptr, *rec, es_, geo_); }),
            Listed("Variable Retention", [this] { return std::make_unique<treatments::VRAFDialog>(nullptr, *rec); }),
            Listed("OAF Response Step",
                   [this] {
                       return std::make_unique<treatments::ResponseDlg>(nullptr, &x_, &low_, &medium_, &high_, true,
                                                                        false);
                   }),
            Listed("Fertiliser Amount",
                   [this] {
                       return std::make_unique<treatments::AmountDialog>(nullptr, rec->input, 0, 100, &eff_, &fertAge_,
                                                                         0);
                   }),
            Listed("Fertiliser Costs",
                   [this] {
                       return std::make_unique<treatments::FertCostLabDialog>(nullptr, treatments::CostLabKind::Cost,
                                                                              rec->input, costLab_);
                   }),
            Listed("Fertiliser Labour",
                   [this] {
                       return std::make_unique<treatments::FertCostLabDialog>(nullptr, treatments::CostLabKind::Labour,
                                                                              rec->input, costLab_);
                   }),
            Listed("Site Index",
                   [this] {
                       SPECIES_DESC& sp = rec->input.species[0];
                       return std::make_unique<NewSiteIndexDialog>(nullptr, &sp, 'P', sp.stock_height, 0, false, 1.0f,
                                                                   1500, &basis_, rec.get());
                   }),
            Proposing(Listed("Site Index, a species being added",
                             [this] {
                                 SPECIES_DESC& sp = rec->input.species[0];
                                 return std::make_unique<NewSiteIndexDialog>(nullptr, &sp, 'P', sp.stock_height, 0,
                                                                             false, 1.0f, 1500, &basis_, rec.get(),
                                                                             true);
                             })),
            WorkingRecord(Listed("Commercial Thinning",
                                 [this] {
                                     return std::make_unique<CThinningDensityDialog>(nullptr, rec.get(), &ctrt_, 400,
                                                                                     600, &ctAge_, kCtAges, &ctHeight_,
                                                                                     ctHeights_, &ctVariable_);
                                 })),
            Listed("Truck", [this] { return std::make_unique<TruckDialog>(nullptr, es_, geo_, econ_.rec()); }),
            Listed("Tree to Truck, Thinning",
                   [this] { return std::make_unique<T2T_CTDialog>(nullptr, es_, geo_, econ_.rec()); }),
            Listed("Road", [this] { return std::make_unique<RoadDialog>(nullptr, es_, geo_, false); }),
            Listed("Other Costs", [this] { return std::make_unique<MiscDialog>(nullptr, es_, geo_); }),
            Listed("Milling", [this] { return std::make_unique<MillingDialog>(nullptr, es_, econ_.rec()); }),
            Listed("Log Prices",
                   [this] {
                       return std::make_unique<PriceEditorDialog>(nullptr, es_, econ_.in(), PriceTable::LogPrices);
                   }),
            Listed("Lumber Increases",
                   [this] {
                       return std::make_unique<PriceEditorDialog>(nullptr, es_, econ_.in(),
                                                                  PriceTable::LumberIncreases);
                   }),
            Listed("Labour", [this] { return std::make_unique<LabourDialog>(nullptr, es_, geo_, false, econ_.rec()); }),
            Listed("Planting Labour", [this] { return std::make_unique<LR_PlantingDialog>(nullptr, es_, geo_, 1000); }),
            Listed("Spacing Labour", [this] { return std::make_unique<LR_PCTDialog>(nullptr, es_, geo_, 50); }),
            Listed("Brushing Labour",
                   [this] { return std::make_unique<LR_BrushingDialog>(nullptr, es_, geo_, econ_.rec(), 50); }),
            Listed("Other Labour", [this] { return std::make_unique<LR_OtherDialog>(nullptr, es_, econ_.rec()); }),
            Listed("Silviculture",
                   [this] { return std::make_unique<SilvDialog>(nullptr, es_, geo_, econ_.rec(), false); }),
            Listed("Silviculture, Spacing",
                   [this] { return std::make_unique<Silv2Dialog>(nullptr, es_, geo_, 1000, 1); }),
            Listed("Tree Improvement",
                   [this] { return std::make_unique<TreeImprovementDialog>(nullptr, es_, econ_.in(), 1000); }),
            Listed("Brushing", [this] { return std::make_unique<BrushDialog>(nullptr, es_, geo_, econ_.rec()); }),
            Listed("Pruning Lift 1", [this] { return std::make_unique<PruneLRDialog>(nullptr, es_, geo_, 0); }),
            Listed("Pruning Lift 2", [this] { return std::make_unique<PruneLRDialog>(nullptr, es_, geo_, 1); }),
            Listed("Lumber Prices",
                   [this] {
                       return std::make_unique<PriceEditorDialog>(nullptr, es_, econ_.in(), PriceTable::LumberPrices);
                   }),
            Listed("Log Increases",
                   [this] {
                       return std::make_unique<PriceEditorDialog>(nullptr, es_, econ_.in(), PriceTable::LogIncreases);
                   }),
            WithRetentionCalc(Listed("Variable Retention, Cover from Basal Area",
                                     [this] {
                                         return std::make_unique<treatments::VRAFDialogCC>(
                                             nullptr, *rec, &retentionCover_, &retentionBasalArea_, 30.0f, 0.5f);
                                     })),
            WithPrecision(Listed("Table Specifications Preferences",
                                 [this] { return std::make_unique<TableSpecPrefsDialog>(nullptr); })),
            WithFertStep(Listed("Fertiliser Response Step",
                                [this] {
                                    return std::make_unique<treatments::FertCustRespEdit>(
                                        nullptr, &fertStepAge_, &fertStepResponse_, 'P', false);
                                })),
            AgeHeight(Listed("Age/Height, from Site Index",
                             [this] {
                                 return std::make_unique<AgeHeightDialog>(
                                     nullptr, &ahSpecies_, 'P', ahSpecies_.stock_height, 0, false, 1.0f, &basis_,
                                     siLow_, siHigh_, &ahAge_, &ahAgeType_, &ahHeightType_, nullptr, 0, rec.get());
                             })),
            AgeHeight(Listed("Age/Height, from the Density Calculator",
                             [this] {
                                 return std::make_unique<AgeHeightDialog>(
                                     nullptr, &ahSpecies_, 'P', ahSpecies_.stock_height, 0, false, 1.0f, &basis_,
                                     siLow_, siHigh_, &ahAge_, &ahAgeType_, &ahHeightType_, &ahLock_, 1, rec.get());
                             })),
            Planted(AgeHeight(Listed("Age/Height, from the Density Calculator, unlocked",
                                     [this] {
                                         return std::make_unique<AgeHeightDialog>(
                                             nullptr, &ahSpecies_, 'P', ahSpecies_.stock_height, 0, false, 1.0f,
                                             &basis_, siLow_, siHigh_, &ahAge_, &ahAgeType_, &ahHeightType_, &ahLock_,
                                             1, rec.get());
                                     })),
                    [](DialogWalk& t) { t.ahLock_ = 0; }),
            AgeHeight(Listed("Age/Height, from the Residual Density Calculator",
                             [this] {
                                 return std::make_unique<AgeHeightDialog>(
                                     nullptr, &ahSpecies_, 'P', ahSpecies_.stock_height, 0, false, 1.0f, &basis_,
                                     siLow_, siHigh_, &ahAge_, &ahAgeType_, &ahHeightType_, &ahLock_, 2, rec.get());
                             })),
            Listed("Density Calculator, Initial Density",
                   [this] {
                       return std::make_unique<KnownDensityDialog>(nullptr, rec.get(), &density_, &si_, 1200, 2500, 0);
                   }),
            Listed("Density Calculator, Residual Density",
                   [this] {
                       return std::make_unique<KnownDensityDialog>(nullptr, rec.get(), &residual_, &si_, 800, 1200, 1);
                   }),
        };
    }
    // The dead-wood views' dialogs: the snag and decay coefficients and the
    // debris table's options.
    std::vector<WalkedDialog> DeadWoodDialogs() {
        return {
            Listed("Snag Specifications",
                   [this] { return std::make_unique<SnagCoefDialog>(nullptr, *rec, Metric != 0); },
                   {{IdSnagYearsDead, kExample}, {IdSnagDbh, kExample}}),
            Listed("CWD Volume Decay Function",
                   [this] { return std::make_unique<CWDModelDialog>(nullptr, *rec, Metric != 0); },
                   {{IdCwdOldVolume, kExample}, {IdCwdTime, kExample}}),
            WithDebrisOptions(Listed("Coarse Woody Debris Table Options",
                                     [this] {
                                         return std::make_unique<CWDDialog>(nullptr, 100, &cwdFrom_, &cwdTo_, &cwdMode_,
                                                                            &cwdTrees_);
                                     })),
        };
    }
    static constexpr const char* kExample = "the worked example's figure, not stored";

    // The debris table's options (the program's, not the stand's) join the
    // bytes: a window of 20 to 60 years of the cumulative volume.
    WalkedDialog WithDebrisOptions(WalkedDialog d) {
        d.bytes = [this] {
            return Stored() + BytesOf(cwdFrom_) + BytesOf(cwdTo_) + BytesOf(cwdMode_) + BytesOf(cwdTrees_);
        };
        d.restore = [this] {
            Restore();
            cwdFrom_ = 20;
            cwdTo_ = 60;
            cwdMode_ = 2;
            cwdTrees_ = 0;
        };
        // From below To: each box's ends hold while the other keeps its own.
        d.crossLimited = {{IdCwdFrom, "From lies below To"}, {IdCwdTo, "To lies above From"}};
        return d;
    }

    // The retention calculator's cover and basal area join the bytes its OK
    // stores into, and are put back before each box is typed.
    WalkedDialog WithRetentionCalc(WalkedDialog d) {
        d.bytes = [this] { return Stored() + BytesOf(retentionCover_) + BytesOf(retentionBasalArea_); };
        d.restore = [this] {
            Restore();
            // The stored cover is the one the stored basal area gives (a
            // dispersed half at 30 m), as the calculator's OK stores it.
            const InRcd& in = rec->input;
            const std::string code(in.species[0].code, strnlen(in.species[0].code, sizeof in.species[0].code));
            retentionBasalArea_ = 20.0f;
            retentionCover_ = static_cast<float>(
                treatments::VrafCoverFromBasalArea(treatments::VrafEngineFor(code), 20.0, 0.5, 30.0));
        };
        return d;
    }
    // The response step form's age and response join the bytes.
    WalkedDialog WithFertStep(WalkedDialog d) {
        d.bytes = [this] { return Stored() + BytesOf(fertStepAge_) + BytesOf(fertStepResponse_); };
        d.restore = [this] {
            Restore();
            fertStepAge_ = 20.0f;
            fertStepResponse_ = 10.0f;
        };
        return d;
    }
    // The tables' decimals (a process-wide setting) join the bytes, put back
    // to the precision the walk runs under.
    WalkedDialog WithPrecision(WalkedDialog d) {
        const auto precision = Table_Precision;
        d.bytes = [this] { return Stored() + BytesOf(Table_Precision); };
        d.restore = [this, precision] {
            Restore();
            Table_Precision = precision;
        };
        return d;
    }

    // Dialogs without a numeric box: the walk has nothing to type into them,
    // so they are only closed with OK over a stand whose agents, decay
    // levels, response steps and pruning lifts hold more than the dialogs
    // show.
    std::vector<WalkedDialog> WithoutBoxes() {
        using namespace treatments;
        return {
            WithAgents(Listed("Decay, Waste and Breakage",
                              [this] { return std::make_unique<DWBDialog>(nullptr, rec->input); })),
            WithAgents(Listed(
                "Custom OAFs Intensity, stand",
                [this] { return std::make_unique<SpecAgentsDlg>(nullptr, kStandAgents, &rec->input, nullptr); })),
            WithAgents(Listed("Custom OAFs Intensity, species",
                              [this] {
                                  return std::make_unique<SpecAgentsDlg>(nullptr, kSpeciesAgents, nullptr,
                                                                         &rec->input.species[0]);
                              })),
            WithAgents(
                Listed("Custom OAF Specifications, stand",
                       [this] { return std::make_unique<OAFAgent>(nullptr, kStandAgents, &rec->input, nullptr); })),
            WithAgents(Listed("Custom OAF Specifications, species",
                              [this] {
                                  return std::make_unique<OAFAgent>(nullptr, kSpeciesAgents, nullptr,
                                                                    &rec->input.species[0]);
                              })),
            Excluding(
                Listed("Fertiliser Response",
                       [this] {
                           return std::make_unique<treatments::FertResponse>(nullptr, rec->input, rec->input.species[0],
                                                                             30.0f);
                       }),
                [](DialogWalk& t) -> int16_t& { return t.rec->input.species[0].user_fert_response; },
                "the custom editor opens by itself the first time only: the flag that it has "
                "opened is set when it opens, Cancel included"),
            Planted(Listed("Fertilization Applications, held to more decimals than the list shows",
                           [this] {
                               return std::make_unique<treatments::FertApplicationDialog>(nullptr, rec->input, costLab_,
                                                                                          fertLabour_);
                           }),
                    [](DialogWalk& t) {
                        // Shown 52.5 (or 52.6), 81 %: the list's texts are no figures to store.
                        InRcd& in = t.rec->input;
                        in.fert_status = 1;
                        in.num_fert = 2;
                        in.fert[0].Fert_Start = 52.55f;
                        in.fert[0].fert_end = 62.55f;
                        in.fert[0].fert_effect = 80.55f;
                        in.fert[1].Fert_Start = 70.0f;
                        in.fert[1].fert_end = 80.25f;  // not start + 10
                        in.fert[1].fert_effect = 66.6f;
                    }),
            Excluding(
                Listed("Pruning", [this] { return std::make_unique<PruneMainDialog>(nullptr, es_, geo_); }),
                [](DialogWalk& t) -> int16_t& { return t.es_.prune_flag[0]; },
                "OK switches pruning on: the dialog is the pruning of a labour dialog whose "
                "pruning box is checked"),
            Excluding(
                Planted(Listed("Pruning, lift 3 stored on under lift 2 off",
                               [this] { return std::make_unique<PruneMainDialog>(nullptr, es_, geo_); }),
                        [](DialogWalk& t) {
                            t.es_.prune_flag[1] = 0;
                            t.es_.prune_flag[2] = 1;
                        }),
                [](DialogWalk& t) -> int16_t& { return t.es_.prune_flag[0]; }, "OK switches pruning on"),
            Excluding(
                Planted(Listed("Fertiliser Response, own steps held to more decimals than shown",
                               [this] {
                                   return std::make_unique<treatments::FertResponse>(nullptr, rec->input,
                                                                                     rec->input.species[0], 30.0f);
                               }),
                        [](DialogWalk& t) {
                            FertResponseMix& mix = t.rec->input.species[0].fert_response[0];
                            const float steps[3][2] = {{0.0f, 0.1234f}, {12.34f, 0.2567f}, {30.0f, 0.0f}};
                            mix.num_rows = 3;
                            for (int i = 0; i < 3; ++i) {
                                mix.set_age(i, steps[i][0]);
                                mix.set_increase(i, steps[i][1]);
                            }
                        }),
                [](DialogWalk& t) -> int16_t& { return t.rec->input.species[0].user_fert_response; },
                "the editor's flag set as it opens"),
        };
    }
    // Agents by height whose steps hold more digits than shown (12.34 m is
    // 40.5 ft, which is 12.3476 m; 0.987654 shows 0.99) and whose name has
    // bytes past its end; decay and waste on.
    WalkedDialog WithAgents(WalkedDialog d) {
        d.restore = [this] {
            Restore();
            Oaf a;
            EXPECT_EQ(a.Name(appkit::cp1252FromFile("Snow")), "");
            std::memcpy(a.name + 5, "xyz", 3);
            a.flags = OAF_BY_HEIGHT | 2;
            a.NumEntries(2);
            *a.Entry(0) = {12.34f, {0.987654f, 0.5f, 0.25f}};
            *a.Entry(1) = {30.05f, {0.9f, 0.8f, 0.7f}};
            InRcd& in = rec->input;
            in.num_oaf = 1;
            in.oaf_agent[0] = a;
            in.species[0].num_oaf = 1;
            in.species[0].spec_oaf_agent[0] = a;
            in.decay = 1;
            in.waste = 1;
            in.breakage = 0;
        };
        return d;
    }

    // The caller's copy of the species and the values the age/height
    // dialog writes through its pointers, put back with the record.
    WalkedDialog AgeHeight(WalkedDialog d) {
        d.bytes = [this] {
            return Stored() + BytesOf(ahSpecies_) + BytesOf(ahAge_) + BytesOf(ahAgeType_) + BytesOf(ahHeightType_) +
                   BytesOf(ahLock_) + BytesOf(rec->stock_age_shift);
        };
        d.restore = [this] {
            Restore();
            ahSpecies_ = input_.species[0];
            ahAge_ = 50;
            ahAgeType_ = 0;
            ahHeightType_ = 0;
            ahLock_ = 1;
            std::memcpy(rec->stock_age_shift, stockShift_, sizeof stockShift_);
        };
        return d;
    }
    // The site-index dialog of a species being added: the site index is the
    // reference's converted to it (more digits than the box shows), which
    // OK with no edit stores as the box shows it.
    WalkedDialog Proposing(WalkedDialog d) {
        d.restore = [this] {
            Restore();
            SPECIES_DESC& sp = rec->input.species[0];
            sp.site_index = sp.Actual_TopHt = sp.Potential_TopHt = 21.030928f;
        };
        d.proposes = "the site index proposed for a species being added";
        return d;
    }
    // A dialog opened over the record with stored values of its own
    // (`plant`, after the record is put back).
    WalkedDialog Planted(WalkedDialog d, std::function<void(DialogWalk&)> plant) {
        d.restore = [this, restore = d.restore, plant] {
            restore();
            plant(*this);
        };
        return d;
    }
    // A dialog whose OK stores one field whatever was edited, as it is
    // meant to (`why`): the walk's bytes leave that field out.
    WalkedDialog Excluding(WalkedDialog d, std::function<int16_t&(DialogWalk&)> field, std::string why) {
        d.bytes = [this, field] {
            int16_t& f = field(*this);
            const int16_t kept = f;
            f = 0;
            const std::string bytes = Stored();
            f = kept;
            return bytes;
        };
        d.name += " (" + why + ")";
        return d;
    }

    SPECIES_DESC ahSpecies_{};
    float ahAge_ = 50;
    int16_t ahAgeType_ = 0, ahHeightType_ = 0;
    char ahLock_ = 1;
    float siLow_ = 0, siHigh_ = 0;
    float stockShift_[MAX_SPECIES] = {};

    static constexpr float kCtAges[3] = {25.5f, 31.4f, 38.0f};
    econtest::Stand econ_;
    InRcd input_{}, econInput_{};
    EconomicSpecs es_{};
    SiteGeography geo_{};
    float density_ = 1500, residual_ = 1000, si_ = 30;
    int16_t thin_ = 0;
    int16_t basis_ = 100;
    float ctrt_ = 500, ctAge_ = 0, ctHeight_ = 0;
    float ctHeights_[3] = {};
    int16_t ctVariable_ = 1;
    float x_ = 100, low_ = 1, medium_ = 1, high_ = 1;
    float eff_ = 50, fertAge_ = 20;
    float costLab_[5] = {};
    int16_t savedPrecision_ = 0;
    int16_t savedGain_ = 0;
    float retentionCover_ = 35.0f, retentionBasalArea_ = 20.0f;
    float userLimit_ = 12.5f;
    int32_t cwdFrom_ = 20, cwdTo_ = 60, cwdMode_ = 2;
    uint8_t cwdTrees_ = 0;
    float fertLabour_[5] = {};
    float fertStepAge_ = 20.0f, fertStepResponse_ = 10.0f;
};

TEST_F(DialogWalk, EveryNumericBoxHoldsWhatWasTypedInBothUnitSystems) {
    for (int precision : {0, 1}) {
        Table_Precision = static_cast<decltype(Table_Precision)>(precision);
        for (const WalkedDialog& d : Dialogs()) {
            SCOPED_TRACE(d.name + ", table precision " + std::to_string(precision));
            for (const std::string& f : slider_walk::WalkDialog(d)) ADD_FAILURE() << f;
        }
    }
}

// The dead-wood coefficients hold floats: a number a float cannot hold,
// more decimals than the box shows and a negative decay rate are refused
// with the range taken, in both unit systems, and nothing is stored (never
// infinity, never a rate that grows the debris).
TEST_F(DialogWalk, CoefficientBoxesRefuseWhatTheyCannotHold) {
    const std::string floats = "Valid numbers are between -3.402823e+38 and 3.402823e+38.";
    const std::string rates = "Valid numbers are between 0.000 and 3.402823e+38.";
    struct Case {
        bool snag;
        int box;
        std::string typed;
        std::string said;  // the end of the message
        bool pasted;       // pasted over the box, else typed key by key
    } cases[] = {
        {true, IdSnagB0, "1e39", floats, false},
        {true, IdSnagB0 + 2, "-1e39", floats, false},
        {true, IdSnagB0 + 1, "0.00001", "Type at most four decimals, like 12.5555.  " + floats, false},
        // 256 characters, a 1 in the 254th decimal: read whole, never its
        // first 255 characters (0).
        {true, IdSnagB0 + 1, "0." + std::string(253, '0') + "1", "Type at most four decimals, like 12.5555.  " + floats,
         true},
        {false, IdCwdK, "1e39", rates, false},
        {false, IdCwdK, "-0.5", rates, false},
        {false, IdCwdK, "0.0125", "Type at most three decimals, like 12.555.  " + rates, false},
    };
    for (bool metric : {true, false}) {
        Metric = metric ? 1 : 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed.substr(0, 40) + (metric ? ", metric" : ", imperial"));
            Restore();
            const std::string before = Stored();
            appkit::testing::ScriptedUi ui;
            std::unique_ptr<Dialog> d;
            if (c.snag)
                d = std::make_unique<SnagCoefDialog>(nullptr, *rec, metric);
            else
                d = std::make_unique<CWDModelDialog>(nullptr, *rec, metric);
            ASSERT_TRUE(appkit::testing::activate(d.get()));
            if (c.pasted)
                PasteOver(d.get(), c.box, c.typed);
            else
                appkit::testing::replaceText(d.get(), c.box, c.typed);
            d->command(IdOk);
            appkit::testing::processEvents();
            EXPECT_NE(d->result(), IdOk);
            ASSERT_EQ(ui.messages.size(), 1u);
            const std::string& text = ui.messages[0].text;
            EXPECT_EQ(text.substr(text.size() - std::min(text.size(), c.said.size())), c.said) << text;
            EXPECT_TRUE(Stored() == before);
        }
    }
}

// The same boxes take a figure written with an exponent when its value is
// one they hold ("1e10" is ten billion, as "99999999999999999999" is a
// figure of its own), and store it; a long pasted figure is read whole,
// 255 characters as 256 (2.5, never the 2 of its first 255).
TEST_F(DialogWalk, CoefficientBoxesTakeAnExponentTheyHold) {
    const struct {
        std::string typed;
        float stored;
        bool pasted;
    } cases[] = {{"1e10", 1e10f, false},
                 {"99999999999999999999", 1e20f, false},
                 {"-2.5e-3", -0.0025f, false},
                 {std::string(252, '0') + "2.5", 2.5f, true},
                 {std::string(253, '0') + "2.5", 2.5f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.substr(0, 40) + ", " + std::to_string(c.typed.size()) + " characters");
        Restore();
        appkit::testing::ScriptedUi ui;
        SnagCoefDialog d(nullptr, *rec, true);
        ASSERT_TRUE(appkit::testing::activate(&d));
        if (c.pasted)
            PasteOver(&d, IdSnagB0 + 1, c.typed);
        else
            appkit::testing::replaceText(&d, IdSnagB0 + 1, c.typed);
        d.command(IdOk);
        appkit::testing::processEvents();
        EXPECT_EQ(d.result(), IdOk);
        EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text;
        EXPECT_EQ(+rec->input.snag_coefs[0][1], c.stored);
    }
}

// The utilisation limit boxes: plain boxes of two bands (0 - 7.5 and
// 12.5 - 32.5 cm, or those in inches rounded inward), with the sliders'
// edit flag, note and refusal.
struct UtilBox {
    std::string name;
    std::function<std::unique_ptr<Dialog>()> open;
    int editId;
    int switchOn;  // the check box that makes the limit count (0: none)
    std::function<float&()> stored;
};

class UtilizationWalk : public DialogWalk {
protected:
    // The custom dialogs learn the session's units through the engine's
    // link, as in the program.
    void SetUp() override {
        DialogWalk::SetUp();
        savedLink_ = GetCustomEngineLink();
        CustomEngineLink link = savedLink_;
        link.metric = &Metric;
        SetCustomEngineLink(link);
    }
    void TearDown() override {
        SetCustomEngineLink(savedLink_);
        DialogWalk::TearDown();
    }
    CustomEngineLink savedLink_;
    std::vector<UtilBox> Boxes() {
        return {
            {"Merchantability Limits, Other Utilization",
             [this] { return std::make_unique<MSYTMAIDialog>(nullptr, rec.get(), UtilTable::Yield, 0, 8); },
             IdUserLimit, IdUserLevel, [this]() -> float& { return rec->input.util; }},
            {"Harvest Summary, Other Utilization",
             [this] { return std::make_unique<AIEditDialog>(nullptr, rec.get(), nullptr, false); }, IdAIUserLimit,
             IdAIRowFirst + 7, [this]() -> float& { return rec->input.util; }},
            {"User Utilization", [this] { return std::make_unique<UtilDialog>(nullptr, rec.get(), &userLimit_); },
             IdUtilLimit, 0, [this]() -> float& { return userLimit_; }},
        };
    }
    std::string Bytes() { return Stored() + BytesOf(userLimit_); }
    // Opens the dialog over the stored limit, types `text` (none: null) or
    // pastes it over the box (`pasted`), presses OK; answers whether it
    // ended, with the messages it gave. The limit is switched on first
    // when it is typed or `switching`.
    bool Attempt(const UtilBox& b, const char* text, std::vector<std::string>* said = nullptr, bool switching = false,
                 bool pasted = false) {
        appkit::testing::ScriptedUi ui;
        std::unique_ptr<Dialog> dlg = b.open();
        appkit::testing::activate(dlg.get());
        if ((text || switching) && b.switchOn && !dlg->isChecked(b.switchOn))
            appkit::testing::clickCtl(dlg.get(), b.switchOn);
        if (text && pasted)
            PasteOver(dlg.get(), b.editId, text);
        else if (text)
            appkit::testing::replaceText(dlg.get(), b.editId, text);
        dlg->command(IdOk);
        appkit::testing::processEvents();
        if (said)
            for (const auto& m : ui.messages) said->push_back(m.text);
        return dlg->result() == IdOk;
    }
    std::string Note(Dialog& d, int editId) {
        auto* note = d.findChild<QLabel*>(QStringLiteral("note%1").arg(editId));
        return note && note->isVisible() ? note->text().toStdString() : std::string();
    }
};

TEST_F(UtilizationWalk, EveryUtilizationBoxHoldsWhatWasTypedAndSaysWhatItKeeps) {
    for (const UtilBox& b : Boxes()) {
        for (bool metric : {true, false}) {
            SCOPED_TRACE(b.name + (metric ? ", metric" : ", imperial"));
            Metric = metric ? 1 : 0;
            const UtilLimitBands bands = UtilLimitBandsShown(metric);
            auto hundredths = [](double v) { return appkit::cfmt("%.2f", v); };
            const double mid1 = std::round((bands.low1 + bands.high1) * 50.0) / 100.0;
            const double mid2 = std::round((bands.low2 + bands.high2) * 50.0) / 100.0;
            // Taken: each band's ends and a value between; stored as typed,
            // shown so on reopening, OK with no edit then keeps every byte.
            for (double v : {bands.low1, bands.high1, mid1, bands.low2, bands.high2, mid2}) {
                const std::string typed = hundredths(v);
                SCOPED_TRACE(typed);
                Restore();
                userLimit_ = 12.5f;
                std::vector<std::string> said;
                ASSERT_TRUE(Attempt(b, typed.c_str(), &said)) << (said.empty() ? "" : said[0]);
                EXPECT_EQ(b.stored(), units::OverInImperial(static_cast<float>(v), units::kCmToInF, metric));
                const std::string kept = Bytes();
                appkit::testing::ScriptedUi ui;
                std::unique_ptr<Dialog> again = b.open();
                EXPECT_EQ(again->text(b.editId), UtilLimitText(static_cast<float>(b.stored()), metric));
                EXPECT_EQ(ParseUtilLimit(again->text(b.editId), metric).limit_cm, b.stored());
                EXPECT_EQ(Note(*again, b.editId), "");
                EXPECT_TRUE(Attempt(b, nullptr));
                EXPECT_TRUE(Bytes() == kept) << "reopened, OK with no edit changed the record";
            }
            // Refused with the bands named, nothing stored: past each end,
            // in the gap between the bands, a third decimal.
            const std::string named = b.name == "User Utilization" ? "User Utilization must be between"
                                                                   : "Other Utilization must be between";
            for (const std::string& typed :
                 {hundredths(bands.low1 - 0.01), hundredths(bands.high1 + 0.01), hundredths(bands.low2 - 0.01),
                  hundredths(bands.high2 + 0.01), hundredths(mid2) + "5"}) {
                SCOPED_TRACE(typed);
                Restore();
                userLimit_ = 12.5f;
                const std::string before = Bytes();
                std::vector<std::string> said;
                EXPECT_FALSE(Attempt(b, typed.c_str(), &said));
                ASSERT_EQ(said.size(), 1u);
                EXPECT_NE(said[0].find(named), std::string::npos) << said[0];
                EXPECT_TRUE(Bytes() == before);
            }
            // Pasted, the limit is read whole however long: 32 characters
            // and 33 are taken as written (2.5, never the 2 of the first 32
            // characters of 30 zeros and "2.5"), and a 1 in the 31st
            // decimal is refused for its decimals, never taken as 2.50.
            const std::string bandsSaid = metric ? " must be between 0 and 7.5, or between 12.5 and 32.5."
                                                 : " must be between 0 and 2.95, or between 4.93 and 12.79.";
            const std::string boxName = b.name == "User Utilization" ? "User Utilization" : "Other Utilization";
            const struct {
                std::string pasted;
                std::string said;  // "": taken as 2.5
            } pastes[] = {
                {"2.5" + std::string(29, '0'), ""},
                {std::string(30, '0') + "2.5", ""},
                {"2.5" + std::string(29, '0') + "1", "Type at most two decimals, like 12.55.  " + boxName + bandsSaid},
            };
            for (const auto& p : pastes) {
                SCOPED_TRACE(p.pasted + ", " + std::to_string(p.pasted.size()) + " characters");
                Restore();
                userLimit_ = 12.5f;
                const std::string before = Bytes();
                std::vector<std::string> said;
                const bool taken = Attempt(b, p.pasted.c_str(), &said, false, true);
                if (p.said.empty()) {
                    EXPECT_TRUE(taken) << (said.empty() ? "" : said[0]);
                    EXPECT_EQ(b.stored(), units::OverInImperial(2.5f, units::kCmToInF, metric));
                    continue;
                }
                EXPECT_FALSE(taken);
                EXPECT_EQ(said, std::vector<std::string>{p.said});
                EXPECT_TRUE(Bytes() == before);
            }
            // Stored limits the text cannot stand for are kept by OK with no
            // edit and noted; typed back as shown, they are refused or stored
            // as another limit. A limit the text stands for has no note.
            const float typable = units::OverInImperial(static_cast<float>(mid2), units::kCmToInF, metric);
            for (float planted : {17.175f, 999999.0f, typable}) {
                SCOPED_TRACE(planted);
                Restore();
                userLimit_ = 12.5f;
                b.stored() = planted;
                const bool noted = planted != typable;
                // A first OK, the limit switched on and left as it is,
                // marks the settings confirmed once (a flag of the record,
                // as it is meant to); from then on, OK with nothing edited
                // changes no byte.
                EXPECT_TRUE(Attempt(b, nullptr, nullptr, true));
                EXPECT_EQ(b.stored(), planted);
                const std::string before = Bytes();
                std::string shown, note;
                {
                    appkit::testing::ScriptedUi ui;
                    std::unique_ptr<Dialog> dlg = b.open();
                    appkit::testing::activate(dlg.get());
                    shown = dlg->text(b.editId);
                    note = Note(*dlg, b.editId);
                }
                EXPECT_EQ(note.empty(), !noted) << note;
                EXPECT_TRUE(Attempt(b, nullptr));
                EXPECT_TRUE(Bytes() == before) << "OK with no edit changed the record";
                std::vector<std::string> said;
                const bool taken = Attempt(b, shown.c_str(), &said);
                EXPECT_EQ(!taken || Bytes() != before, noted) << shown;
                b.stored() = planted;
            }
        }
    }
}

TEST_F(DialogWalk, DialogsWithoutNumericBoxesKeepEveryByteOnOkWithNothingDone) {
    for (const WalkedDialog& d : WithoutBoxes()) {
        for (bool metric : {true, false}) {
            SCOPED_TRACE(d.name + (metric ? ", metric" : ", imperial"));
            d.units(metric);
            d.restore();
            const std::string before = d.bytes();
            appkit::testing::ScriptedUi ui;
            std::unique_ptr<Dialog> dlg = d.open();
            appkit::testing::activate(dlg.get());
            dlg->command(IdOk);
            appkit::testing::processEvents();
            EXPECT_EQ(dlg->result(), IdOk);
            EXPECT_TRUE(ui.messages.empty());
            EXPECT_TRUE(d.bytes() == before) << "OK with nothing done changed the record";
        }
    }
}

}  // namespace
