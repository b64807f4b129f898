// The walk of every numeric box of wingrova's dialogs, in metric and
// imperial (slider_walk.h): each dialog is listed once in the table below,
// with how it is opened over a sample stand and which bytes its OK stores
// into; a new dialog joins by a line in the table.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "aktesting.h"
#include "density_dialogs.h"
#include "document.h"
#include "econ_dialogs.h"
#include "econ_fixture.h"
#include "gain_dwb_dialogs.h"
#include "sample_stand.h"
#include "slider_walk.h"
#include "standsim.h"
#include "table_dialogs.h"

using namespace appkit;
using slider_walk::WalkedDialog;

namespace {

template <class T> std::string BytesOf(const T& v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); }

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
        input_ = rec->input;
        es_ = econ_.es();
        geo_ = econ_.geo();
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
        es_ = econ_.es();
        geo_ = econ_.geo();
    }
    std::string Stored() const {
        return BytesOf(rec->input) + BytesOf(density_) + BytesOf(residual_) + BytesOf(si_) + BytesOf(thin_) +
               BytesOf(es_) + BytesOf(geo_);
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
        return d;
    }
    std::vector<WalkedDialog> Dialogs() {
        const std::map<int, std::string> spacing = {{2427, "the spacing is not stored: the density it gives is"}};
        return {
            Listed(
                "Initial Density",
                [this] {
                    return std::make_unique<DensityDialog>(nullptr, rec.get(), &density_, &si_, nullptr, false, 1200,
                                                           2500, 0);
                },
                spacing),
            Listed(
                "Residual Density",
                [this] {
                    return std::make_unique<DensityDialog>(nullptr, rec.get(), &residual_, &si_, &thin_, false, 800,
                                                           1200, 1);
                },
                spacing),
            Listed("Table Specifications",
                   [this] { return std::make_unique<ReportSettingsDialog>(nullptr, rec.get()); }),
            Listed(
                "Genetic Worth",
                [this] { return std::make_unique<treatments::GenWorthSpeciesDialog>(nullptr, rec->input.species[0]); }),
            Listed("Discount Assumptions",
                   [this] { return std::make_unique<EconAssumDialog>(nullptr, es_, econ_.rec()); }),
            Listed("Finance", [this] { return std::make_unique<FinanceDialog>(nullptr, es_); }),
            Listed("Haul Costs", [this] { return std::make_unique<HaulDialog>(nullptr, es_, geo_); }),
        };
    }

    econtest::Stand econ_;
    InRcd input_{};
    EconomicSpecs es_{};
    SiteGeography geo_{};
    float density_ = 1500, residual_ = 1000, si_ = 30;
    int16_t thin_ = 0;
    int16_t savedPrecision_ = 0;
    int16_t savedGain_ = 0;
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

}  // namespace
