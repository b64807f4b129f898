// What the table-settings dialogs decide, free of windows: the range of
// the table rows as the Table Specifications dialog shows it (feet for an
// imperial height table, capped), its checks and what OK stores.
#pragma once

#include <string>

#include "inrcd.h"

// The range as shown: rows by height (report type other than 1) in feet
// when imperial; step at most 25, from and to at most 300.
struct ShownRange {
    double from = 0, to = 0, step = 0;
    bool byAge = true;
};
ShownRange ShowReportRange(const InRcd& in, bool metric);
// A slider without decimals shows a value rounded to the nearest integer.
double RoundedForSlider(double v);

struct StoredRange {
    bool ok = false;
    std::string message;  // the refusal (caption "GROVA Error")
    int16_t reportType = 1;
    float from = 0, to = 0, step = 0;
};
// Checks the edited range (from not above to at single precision; a zero
// step only with from equal to to) and gives what OK stores: rows by
// height are stored in metres.
StoredRange CheckReportRange(double from, double to, double step, bool byAge, bool metric);
// Writes a checked range into the record.
void StoreReportRange(InRcd& in, const StoredRange& r);
