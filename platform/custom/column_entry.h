// Filling the rows of a program's column catalogue (custom.h): one entry
// given by field name, with designated initializers, e.g.
//
//   FillColumn(batch_columns[1], {
//       .name = "Top Height", .measure = measure::kHeight, .format = " %%5.1f",
//       .width = 6, .group = -2, .source = -10,
//       .header = {"Top", "Ht", "   (m)"}, .imperialHeader = {"", "", "  (ft)"}});
//
// wingrova's `column` and bgrova's `batch_column` records are filled from
// the same entry; fields left out are empty texts and zeros (a factor of
// 1). The texts are views: hand the entry to FillColumn in the same
// statement that makes it.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "aktext.h"
#include "column_measures.h"
#include "custom.h"

struct ColumnEntry {
    std::string_view name = {};
    std::string_view imperialName = {};  // `column` only: bgrova's records have none
    ColumnMeasure measure = {};          // units and factor (column_measures.h); none: factor 1
    std::string_view format = {};        // printf format with every '%' doubled
    int width = 0;                       // characters
    int group = 0;                       // group index (bgrova: category); negative: none
    int source = 0;                      // >= 0: output-row column; < 0: CustomSource
    std::string_view header[3] = {};
    std::string_view imperialHeader[3] = {};
};

// Clears the record and fills it from the entry. A `batch_column` gets the
// group as its category, level -1 for a negative category (else 0) and
// reserved 0.
void FillColumn(column& row, const ColumnEntry& entry);
void FillColumn(batch_column& row, const ColumnEntry& entry);

// Puts a text into a fixed text field of a catalogue record: the text and
// zeros to the end of the field, which keeps its end mark. A text past the
// field is refused, never cut: the field is left as it was and the reason,
// with the limit in characters, answered; "" when set. The catalogues' own
// texts, written in the programs' tables, are ASCII and fit their fields.
template <size_t N> [[nodiscard]] std::string SetColumnText(char (&field)[N], const appkit::Cp1252Text& text) {
    return appkit::putCp1252Field(field, text);
}
