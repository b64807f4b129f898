// A stand with hand-built output tables for the economics tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "stand_economics.h"

namespace econtest {

// Collects the warnings of the economics.
class CollectingSink : public IWarningSink {
public:
    void Warning(std::string_view title, std::string_view text) override {
        titles.emplace_back(title);
        texts.emplace_back(text);
    }
    std::vector<std::string> titles, texts;
};

// The stand's age at 5 m as the tests want it (instead of the site-index
// curves).
extern float g_age_at_5m;

class Stand {
public:
    Stand();
    ~Stand();
    Stand(const Stand&) = delete;
    Stand& operator=(const Stand&) = delete;

    Document_Output_Tables& rec() { return *rec_; }
    InRcd& in() { return rec_->input; }
    EconomicSpecs& es() { return rec_->input.econ; }
    SiteGeography& geo() { return rec_->input.geo; }

    // Species codes (code and table code alike) with their percents.
    void SetSpecies(const std::vector<std::pair<std::string, float>>& species);
    // Ordinary row r: age, merchantable volume 12.5+ (m3/ha), merchantable
    // stems (all in the first class), trees per ha, lumber board feet.
    void SetRow(int r, float age, float volume, float stems = 0.0f, float trees = 0.0f, float lumber = 0.0f);
    void SetLog(int species, int r, int grade, float volume);
    void SetLumber(int species, int r, int col, float volume);
    // n ordinary rows (the commercial-thinning row, if any, is row n).
    void SetRowCount(int n);

private:
    std::unique_ptr<Document_Output_Tables> rec_;
};

// Sets the code fields of a species descriptor.
void SetCode(SPECIES_DESC& sp, const std::string& code);

}  // namespace econtest
