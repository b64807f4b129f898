// Test support of the input dialogs: a one-species stand on the sample
// species database (loaded from the build's bin folder) with its own
// site-index engine, made active, and its own output tables.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "document_tables.h"
#include "specbase.h"
#include "standsim.h"
#include "vexlor.h"

namespace dialogs_testing {

class SampleStand : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(GetSpecies(SUITE_BINARY_DIR "/bin")) << SpecLastError(); }
    // A stand of `code` (planted 'P' or natural 'N'), site index `si`,
    // reported by age from 10 to 100 every 10 years.
    void Make(const char* code, char regen, float si, float est) {
        InRcd& in = rec->input;
        in.report_type = 1;
        in.linear_rows = 1;
        in.range_from = 10;
        in.range_to = 100;
        in.range_step = 10;
        in.oaf1 = in.oaf2 = 1;
        in.util = 17.5f;
        in.Est = est;
        in.regen_type = regen;
        in.num_species = 1;
        in.si_anchor = 100;
        SPECIES_DESC& sp = in.species[0];
        sp = SPECIES_DESC{};
        std::memcpy(sp.code, code, std::min<size_t>(std::strlen(code), 4));
        std::memcpy(sp.SCd, code, std::min<size_t>(std::strlen(code), 4));
        std::memcpy(sp.Identity, code, std::min<size_t>(std::strlen(code), 4));
        sp.curve = static_cast<int16_t>(engine->SI_CodeToCurveIndex(code, regen));
        sp.comp = 100;
        sp.site_index = si;
        sp.Potential_TopHt = sp.Actual_TopHt = si;
        sp.regen = regen;
        sp.stock_height = regen == 'P' ? GetDefaultStockHeight(code) : 0.0f;
        GetOptName(code, &sp.options);
        in.startup_density_init = -1;
        in.startup_density_pct = -1;
        in.startup_bh_age_init = 20;
        in.startup_bh_age_pct = 20;
        UpdateStockingAge(rec.get());
    }
    void SetUp() override {
        engine = std::make_unique<Vexlor_Engine>(static_cast<const Vexlor_Engine*>(nullptr), nullptr);
        setActiveVexlorEngine(engine.get());
        rec = std::make_unique<Document_Output_Tables>();
        ASSERT_TRUE(allocate_output_tables(*rec, true));
        rec->si_engine = engine.get();
        Metric = 1;
        Make("FDC", 'P', 30, 1500);
    }
    void TearDown() override {
        release_output_tables(*rec);
        setActiveVexlorEngine(nullptr);
        Metric = 1;
    }
    // The record's bytes, to show that nothing changed.
    std::vector<unsigned char> Snapshot() const {
        const auto* p = reinterpret_cast<const unsigned char*>(rec.get());
        return std::vector<unsigned char>(p, p + sizeof(Document_Output_Tables));
    }
    bool Same(const std::vector<unsigned char>& bytes) const {
        return std::memcmp(bytes.data(), rec.get(), bytes.size()) == 0;
    }
    std::unique_ptr<Vexlor_Engine> engine;
    std::unique_ptr<Document_Output_Tables> rec;
};

}  // namespace dialogs_testing
