/*
 * Builds a stand record whose output tables the economics tests fill by hand. The constructor
 * allocates the tables, installs stand query hooks (the tree counter, and an age-at-5 m hook that
 * returns g_age_at_5m) and begins an economics run. The destructor releases the tables and clears
 * the hooks and the warning sink. Tests set the species, rows and logs, then the row count.
 */
#include "econ_fixture.h"

#include <cstring>

#include "standsim.h"

namespace econtest {

// Read through AgeAt5m; a test that changes it sets it back to 100.
float g_age_at_5m = 100.0f;

namespace {

float AgeAt5m(const Document_Output_Tables*, float) { return g_age_at_5m; }

}  // namespace

// Both fields are zeroed first, so a code shorter than 5 characters stays zero-padded; at most 5
// characters are copied.
void SetCode(SPECIES_DESC& sp, const std::string& code) {
    std::memset(sp.code, 0, sizeof(sp.code));
    std::memset(sp.SCd, 0, sizeof(sp.SCd));
    std::memcpy(sp.code, code.data(), code.size() < 5 ? code.size() : 5);
    std::memcpy(sp.SCd, code.data(), code.size() < 5 ? code.size() : 5);
}

Stand::Stand() : rec_(new Document_Output_Tables()) {
    allocate_output_tables(*rec_, true);
    rec_->num_rows = 0;
    rec_->ct_row = 0;
    in().regen_type = 'P';
    in().Est = 1000.0f;
    StandQueries q{CalcTreesInStand, AgeAt5m};
    SetStandQueries(&q);
    BeginEconomicsRun();
}

Stand::~Stand() {
    release_output_tables(*rec_);
    SetStandQueries(nullptr);
    SetEconomicsWarningSink(nullptr);
}

void Stand::SetSpecies(const std::vector<std::pair<std::string, float>>& species) {
    in().num_species = static_cast<int16_t>(species.size());
    for (size_t i = 0; i < species.size() && i < MAX_SPECIES; ++i) {
        SetCode(in().species[i], species[i].first);
        in().species[i].comp = species[i].second;
    }
}

void Stand::SetRow(int r, float age, float volume, float stems, float trees, float lumber) {
    rec_->row_age[r] = age;
    rec_->merch_rows[r][0] = volume;
    // Column 44 is the first merchantable stem class, so all the stems land there.
    rec_->rows[r][44] = stems;
    rec_->rows[r][COL_TREES] = trees;
    rec_->rows[r][COL_LUMBER_TOTAL] = lumber;
}

void Stand::SetLog(int species, int r, int grade, float volume) { rec_->logs_by_species[species][r][grade] = volume; }

void Stand::SetLumber(int species, int r, int col, float volume) { rec_->lumber_by_species[species][r][col] = volume; }

void Stand::SetRowCount(int n) {
    rec_->num_rows = n;
    // ct_row equals n, so a commercial-thinning row is the one right after the ordinary rows.
    rec_->ct_row = n;
}

}  // namespace econtest
