// The outside addresses of the planner's Help menu and information form.
// They are configuration of the build: change them here.
#include "bkf_mainmodel.h"

namespace bkf {

const std::array<WebLink, 7>& webLinks() {
    static const std::array<WebLink, 7> links{{
        {"Brackenfold Planner Home Page", "https://example.org/brackenfold/"},
        {"Small Woodlands Programme", "https://example.org/woodlands/"},
        {"Woodlot Owners Association", "https://example.org/woodlot-owners/"},
        {"Community Forest Partners", "https://example.org/community-forests/"},
        {"Ministry of Forests", "https://example.org/forests/"},
        {"Tree Book", "https://example.org/forests/treebook/"},
        {"Timber Pricing", "https://example.org/forests/timber-pricing/"},
    }};
    return links;
}

const char* const kRegionalMapAddress = "https://example.org/forests/maps/regions-districts.pdf";
const char* const kSpeciesBookAddress = "https://example.org/forests/treebook/index.html";

}  // namespace bkf
