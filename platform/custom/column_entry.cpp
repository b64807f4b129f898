/*
 * Copies a ColumnEntry into the fixed-layout catalogue records of both kinds. A shared template
 * clears the record and fills the fields both layouts have, and one overload per record kind then
 * sets the fields only that kind has. Every text goes through the CP-1252 conversion and
 * SetColumnText, and the refusal reasons SetColumnText answers are dropped.
 */
#include "column_entry.h"

#include <cstdint>

namespace {

// The fields the two record layouts share. The entries are the catalogues'
// own texts, each within its field (a catalogue test reads them back).
template <typename Record> void FillCommon(Record& row, const ColumnEntry& entry) {
    // Clearing first leaves every byte a shorter text or a left-out field does not cover at zero,
    // so each text field keeps its end mark and a later byte-wise read of the row finds no
    // leftovers.
    std::memset(&row, 0, sizeof row);
    (void)SetColumnText(row.name, appkit::cp1252FromFile(entry.name));
    (void)SetColumnText(row.unit, appkit::cp1252FromFile(entry.measure.unit));
    (void)SetColumnText(row.imperial_unit, appkit::cp1252FromFile(entry.measure.imperialUnit));
    (void)SetColumnText(row.format, appkit::cp1252FromFile(entry.format));
    row.factor = entry.measure.factor;
    for (int i = 0; i < 3; ++i) {
        (void)SetColumnText(row.header[i], appkit::cp1252FromFile(entry.header[i]));
        (void)SetColumnText(row.imperial_header[i], appkit::cp1252FromFile(entry.imperialHeader[i]));
    }
    row.source = entry.source;
}

}  // namespace

void FillColumn(column& row, const ColumnEntry& entry) {
    FillCommon(row, entry);
    (void)SetColumnText(row.imperial_name, appkit::cp1252FromFile(entry.imperialName));
    row.width = entry.width;
    row.group = entry.group;
}

void FillColumn(batch_column& row, const ColumnEntry& entry) {
    FillCommon(row, entry);
    // The batch record holds width and category as 16-bit values, so an entry's int is narrowed
    // here.
    row.width = static_cast<int16_t>(entry.width);
    row.reserved = 0;
    row.category = static_cast<int16_t>(entry.group);
    // A negative group, meaning none, gives level -1; any other group gives level 0.
    row.level = entry.group < 0 ? -1 : 0;
}
