#include "column_entry.h"

#include <cstdint>

namespace {

// The fields the two record layouts share.
template <typename Record> void FillCommon(Record& row, const ColumnEntry& entry) {
    std::memset(&row, 0, sizeof row);
    SetColumnText(row.name, entry.name);
    SetColumnText(row.unit, entry.measure.unit);
    SetColumnText(row.imperial_unit, entry.measure.imperialUnit);
    SetColumnText(row.format, entry.format);
    row.factor = entry.measure.factor;
    for (int i = 0; i < 3; ++i) {
        SetColumnText(row.header[i], entry.header[i]);
        SetColumnText(row.imperial_header[i], entry.imperialHeader[i]);
    }
    row.source = entry.source;
}

}  // namespace

void FillColumn(column& row, const ColumnEntry& entry) {
    FillCommon(row, entry);
    SetColumnText(row.imperial_name, entry.imperialName);
    row.width = entry.width;
    row.group = entry.group;
}

void FillColumn(batch_column& row, const ColumnEntry& entry) {
    FillCommon(row, entry);
    row.width = static_cast<int16_t>(entry.width);
    row.reserved = 0;
    row.category = static_cast<int16_t>(entry.group);
    row.level = entry.group < 0 ? -1 : 0;
}
