/*
 * Reads a program's column catalogue as raw bytes in one of two 356-byte row layouts and turns a
 * selection list of catalogue row numbers into text tables: column widths, group headings centred
 * over runs of columns, three header lines and one line per output row, either padded to width or
 * delimited. The catalogue's row count comes from the constructor, from a registry keyed by the
 * catalogue's address, or from a scan for its "<end>" row. Values come through ResolveSource and,
 * when metric is off, are multiplied by the row's factor. The decimals set by SetAgeDecimals or
 * ResetPrecision and the column_gap, group_headings and fit_cells flags change formats and widths
 * for every later call.
 */
#include <algorithm>
#include <cstring>
#include <ostream>

#include "custom.h"
#include "custom_format.h"

// Every value the tables and value lookups use comes through this function, via Resolve.
bool ResolveSource(Document_Output_Tables* rec, int row, int source, float limit, double* out, std::string* text);

using custom_detail::FormatSpec;

namespace {

// Byte offsets of the two layouts of a catalogue row.
constexpr int kNameOff = 0, kImperialNameOff = 60, kUnitOff = 120, kImperialUnitOff = 130, kFormatOff = 140,
              kFactorOff = 160, kHeaderOff = 164, kImperialHeaderOff = 254, kWidthOff = 344, kGroupOff = 348,
              kSourceOff = 352, kRowSize = 356;
// If no "<end>" is found within this many rows, the catalogue counts as empty.
constexpr int kMaxScan = 4096;  // rows searched for "<end>"

// strnlen stops at n, so a text that fills its field with no terminator is read whole and never
// past the field.
std::string Text(const unsigned char* p, size_t n) {
    const char* c = reinterpret_cast<const char*>(p);
    return std::string(c, strnlen(c, n));
}

template <typename T> T Read(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

bool IsEndName(const unsigned char* row, bool batch) {
    return Text(row + kNameOff, batch ? 120 : 60).find("<end>") != std::string::npos;
}

// Besides the three named sources, every value from AgeBreastHeight up to AgeDisturbance counts as
// an age.
bool IsAgeSource(int s) {
    return s == CustomSource::Age || s == CustomSource::TotalAgeBatch || s == CustomSource::MorvPlotAge ||
           (s <= CustomSource::AgeDisturbance && s >= CustomSource::AgeBreastHeight);
}

const std::string& Pick(const std::string& metric, const std::string& imperial, bool useMetric) {
    // The imperial text is used only when metric is off and that text is not empty.
    return useMetric || imperial.empty() ? metric : imperial;
}

std::string RightAlign(const std::string& s, int width) {
    if (static_cast<int>(s.size()) >= width) return s;
    return std::string(width - s.size(), ' ') + s;
}

// The text is cut to the width and any odd space goes to the right: "ab" in 5 gives " ab  ".
std::string Centre(const std::string& s, int width) {
    std::string t = s.size() > static_cast<size_t>(width) ? s.substr(0, width) : s;
    int left = (width - static_cast<int>(t.size())) / 2;
    return std::string(left, ' ') + t + std::string(width - left - t.size(), ' ');
}

}  // namespace

namespace {
struct Registered {
    const void* base;
    int rows;
};
// Registering the same address again replaces its row count instead of adding a second entry.
std::vector<Registered>& Registry() {
    static std::vector<Registered> r;
    return r;
}
}  // namespace

// A call with an address already registered updates its row count in place.
void RegisterColumnCatalogue(const void* catalogue, int rows) {
    for (Registered& r : Registry())
        if (r.base == catalogue) {
            r.rows = rows;
            return;
        }
    Registry().push_back({catalogue, rows});
}

int RegisteredCatalogueRows(const void* catalogue) {
    for (const Registered& r : Registry())
        if (r.base == catalogue) return r.rows;
    return 0;
}

ColumnSelection::ColumnSelection(short* l, short* c, column* columns, column_groups* groups, column_set* sets,
                                 int catalogueRows)
    : list(l),
      count(c),
      base_(reinterpret_cast<const unsigned char*>(columns)),
      groups_(groups),
      sets_(sets),
      batch_(false),
      rows_(0) {
    // Both constructors differ only in the layout flag; Init sets the row count.
    Init(catalogueRows);
}

ColumnSelection::ColumnSelection(short* l, short* c, batch_column* columns, column_groups* groups, column_set* sets,
                                 int catalogueRows)
    : list(l),
      count(c),
      base_(reinterpret_cast<const unsigned char*>(columns)),
      groups_(groups),
      sets_(sets),
      batch_(true),
      rows_(0) {
    Init(catalogueRows);
}

// Precedence runs from a positive count passed in, to the registered count, to the scan. The scan
// counts the "<end>" row itself: an end at index 12 gives rows_ = 13.
void ColumnSelection::Init(int catalogueRows) {
    if (!base_) {
        rows_ = 0;
        return;
    }
    if (catalogueRows <= 0) catalogueRows = RegisteredCatalogueRows(base_);
    if (catalogueRows > 0) {
        rows_ = catalogueRows;
        return;
    }
    rows_ = 0;
    for (int i = 0; i < kMaxScan; ++i) {
        if (IsEndName(base_ + i * kRowSize, batch_)) {
            rows_ = i + 1;
            break;
        }
    }
}

ColumnSelection::RowView ColumnSelection::Row(int row) const {
    RowView v;
    // A null catalogue or a row out of range gives a default RowView.
    if (!base_ || row < 0 || row >= rows_) return v;
    const unsigned char* p = base_ + static_cast<size_t>(row) * kRowSize;
    if (batch_) {
        v.name = Text(p + kNameOff, 120);
    } else {
        v.name = Text(p + kNameOff, 60);
        v.imperial_name = Text(p + kImperialNameOff, 60);
    }
    v.unit = Text(p + kUnitOff, 10);
    v.imperial_unit = Text(p + kImperialUnitOff, 10);
    v.format = Text(p + kFormatOff, 20);
    v.factor = Read<float>(p + kFactorOff);
    for (int k = 0; k < 3; ++k) {
        v.header[k] = Text(p + kHeaderOff + 30 * k, 30);
        v.imperial_header[k] = Text(p + kImperialHeaderOff + 30 * k, 30);
    }
    if (batch_) {
        v.width = Read<int16_t>(p + kWidthOff);
        v.group = Read<int16_t>(p + kGroupOff);
    } else {
        v.width = Read<int32_t>(p + kWidthOff);
        v.group = Read<int32_t>(p + kGroupOff);
    }
    v.source = Read<int32_t>(p + kSourceOff);
    // Width is clamped to 0..255. A group at or past kColumnGroupCount, or any group when there is
    // no groups table, becomes -1; a negative group stays as read.
    if (v.width < 0) v.width = 0;
    if (v.width > 255) v.width = 255;
    if (v.group >= kColumnGroupCount || !groups_) v.group = -1;
    return v;
}

int ColumnSelection::SelectedCount() const {
    if (!list || !count) return 0;
    int n = *count;
    // The stored count is clamped to 0..kMaxSelectedColumns.
    return n < 0 ? 0 : (n > kMaxSelectedColumns ? kMaxSelectedColumns : n);
}

// Answers -1 for a position outside the count, a row outside the catalogue or the "<end>" row;
// every caller skips such entries.
int ColumnSelection::SelectedRow(int i) const {
    if (i < 0 || i >= SelectedCount()) return -1;
    int row = list[i];
    if (row < 0 || row >= rows_) return -1;
    if (IsEndName(base_ + static_cast<size_t>(row) * kRowSize, batch_)) return -1;
    return row;
}

// The valid entries are compacted to the front in their order. The number returned counts the
// dropped ones, including any stored beyond the clamped count.
int ColumnSelection::Clean() {
    if (!list || !count) return 0;
    int n = SelectedCount();
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        if (SelectedRow(i) >= 0) list[kept++] = list[i];
    }
    int removed = (*count < 0 ? 0 : *count) - kept;
    *count = static_cast<short>(kept);
    return removed < 0 ? 0 : removed;
}

bool ColumnSelection::Metric() const {
    const CustomEngineLink& l = GetCustomEngineLink();
    // Metric is assumed when the engine link has no metric flag.
    return !l.metric || *l.metric != 0;
}

namespace {
// Whether a value can reach the left edge of its format's field.
bool CanFillField(const FormatSpec& f) {
    // A text fills its field unless a precision below the width caps it; a number can fill unless
    // the format's literal prefix starts with a blank.
    if (f.conv == 's') return f.precision < 0 || f.precision >= f.width;
    return f.prefix.empty() || f.prefix[0] != ' ';
}

FormatSpec SpecFor(const ColumnSelection::RowView& r, int ageDecimals, int heightDecimals, int ageWidth) {
    // The catalogue stores formats with every % doubled; they are undone before parsing. Only f/F
    // formats are adjusted, and a negative setting keeps the format's own precision.
    FormatSpec f = custom_detail::ParseFormat(custom_detail::UndoublePercent(r.format));
    if (f.valid && (f.conv == 'f' || f.conv == 'F')) {
        if (ageDecimals >= 0 && IsAgeSource(r.source)) {
            f = custom_detail::WithPrecision(f, ageDecimals);
            if (ageWidth >= 0) f.width = ageWidth;
        }
        if (heightDecimals >= 0 && r.source == CustomSource::TopHeight)
            f = custom_detail::WithPrecision(f, heightDecimals);
    }
    return f;
}
}  // namespace

// The width is the largest of the catalogue width, the formatted sample and the widest header
// line. With the gap it grows by one when the headers are the widest, and to the full field plus
// one when a value can fill its field. Example: "%5.1f", catalogue width 5, header "Age": sample "
// 0.0" gives 5, and the gap rule makes it 6.
int ColumnSelection::ColumnWidth(const RowView& r) const {
    FormatSpec f = SpecFor(r, age_decimals_, height_decimals_, age_width_);
    int w = r.width;
    int sample = static_cast<int>(f.conv == 's' ? custom_detail::FormatText(f, "").size()
                                                : custom_detail::FormatNumber(f, 0.0).size());
    w = std::max(w, sample);
    bool m = Metric();
    int header = 0;
    for (int k = 0; k < 3; ++k)
        header = std::max(header, static_cast<int>(Pick(r.header[k], r.imperial_header[k], m).size()));
    w = std::max(w, header);
    if (column_gap && header >= w) ++w;
    // With the gap a value that fills its field keeps a blank before it (an
    // age of 106.9 in "%5.1f" after 38.2 would read "38.2106.9", a table id
    // of 10 characters in "%10.10s" would touch the column before): a
    // number whose format does not begin with a blank, a text whose format
    // has no precision below its width.
    if (column_gap && f.valid && CanFillField(f)) {
        // (A number's sample holds the widest of 0; a text's, its padding.)
        const int value = f.conv == 's' ? f.width : std::max(f.width, sample);
        const int field = static_cast<int>(f.prefix.size() + f.suffix.size()) + value;
        w = std::max(w, field + 1);
    }
    return w;
}

// For each run of adjacent selected columns in the same group, the last column's pad is the
// shortfall between the group's title or unit line (one more with the gap) and the run's summed
// widths. Invalid entries inside a run do not break it. Example: two width-6 columns under a
// 15-character title with the gap need 16 against 12, so the pad is 4.
std::vector<int> ColumnSelection::SpanPads() const {
    int n = SelectedCount();
    std::vector<int> pads(n > 0 ? n : 0, 0);
    if (!group_headings || !groups_) return pads;
    bool m = Metric();
    int i = 0;
    while (i < n) {
        int row = SelectedRow(i);
        if (row < 0) {
            ++i;
            continue;
        }
        RowView r = Row(row);
        if (r.group < 0) {
            ++i;
            continue;
        }
        int width = 0, last = i, j = i;
        while (j < n) {
            int rj = SelectedRow(j);
            if (rj < 0) {
                ++j;
                continue;
            }
            RowView v = Row(rj);
            if (v.group != r.group) break;
            width += ColumnWidth(v);
            last = j;
            ++j;
        }
        const column_groups& g = groups_[r.group];
        std::string title = Pick(Text(reinterpret_cast<const unsigned char*>(g.title), 50),
                                 Text(reinterpret_cast<const unsigned char*>(g.imperial_title), 50), m);
        std::string unit = Pick(Text(reinterpret_cast<const unsigned char*>(g.unit_line), 50),
                                Text(reinterpret_cast<const unsigned char*>(g.imperial_unit_line), 50), m);
        int need = static_cast<int>(std::max(title.size(), unit.size()));
        if (column_gap && need > 0) ++need;
        if (need > width) pads[last] = need - width;
        i = j;
    }
    return pads;
}

short ColumnSelection::GetWidth() {
    int n = SelectedCount();
    std::vector<int> pads = SpanPads();
    int w = 0;
    for (int i = 0; i < n; ++i) {
        int row = SelectedRow(i);
        if (row < 0) continue;
        w += ColumnWidth(Row(row)) + pads[i];
    }
    // The sum is capped at the largest short.
    return static_cast<short>(std::min(w, 32767));
}

void ColumnSelection::PrintDashes(std::ostream& os, const char* lineEnd) {
    os << std::string(GetWidth(), '-') << (lineEnd ? lineEnd : "\r\n");
}

void ColumnSelection::Header(std::ostream& os, const char* lineEnd, InRcd* /*record*/, bool groupHeadings) {
    const char* eol = lineEnd ? lineEnd : "\r\n";
    int n = SelectedCount();
    bool m = Metric();
    std::vector<int> pads = SpanPads();

    // The two group lines are written only when some selected column belongs to a group. Ungrouped
    // columns get blanks of their width plus pad.
    if (groupHeadings && groups_) {
        bool any = false;
        for (int i = 0; i < n && !any; ++i) {
            int row = SelectedRow(i);
            any = row >= 0 && Row(row).group >= 0;
        }
        if (any) {
            std::string lines[2];
            int i = 0;
            while (i < n) {
                int row = SelectedRow(i);
                if (row < 0) {
                    ++i;
                    continue;
                }
                RowView r = Row(row);
                if (r.group < 0) {
                    int w = ColumnWidth(r) + pads[i];
                    lines[0] += std::string(w, ' ');
                    lines[1] += std::string(w, ' ');
                    ++i;
                    continue;
                }
                int width = 0, j = i;
                while (j < n) {
                    int rj = SelectedRow(j);
                    if (rj < 0) {
                        ++j;
                        continue;
                    }
                    RowView v = Row(rj);
                    if (v.group != r.group) break;
                    // The pads are included here, so the widening SpanPads put on a run's last
                    // column widens the span the title is centred in.
                    width += ColumnWidth(v) + pads[j];
                    ++j;
                }
                const column_groups& g = groups_[r.group];
                auto t = [](const char* p) { return Text(reinterpret_cast<const unsigned char*>(p), 50); };
                lines[0] += Centre(Pick(t(g.title), t(g.imperial_title), m), width);
                lines[1] += Centre(Pick(t(g.unit_line), t(g.imperial_unit_line), m), width);
                i = j;
            }
            os << lines[0] << eol << lines[1] << eol;
        }
    }

    // Each of the three header lines is right-aligned to its column width and then padded as the
    // group lines are, so all lines line up.
    for (int k = 0; k < 3; ++k) {
        std::string line;
        for (int i = 0; i < n; ++i) {
            int row = SelectedRow(i);
            if (row < 0) continue;
            RowView r = Row(row);
            line += RightAlign(Pick(r.header[k], r.imperial_header[k], m), ColumnWidth(r));
            line += std::string(pads[i], ' ');
        }
        os << line << eol;
    }
}

namespace {
// A cell's text by its parsed format: nothing without a value or a valid
// format; a text column or a text value through %s; numbers as formatted.
void AppendCell(std::string& out, const FormatSpec& f, int source, bool has, double v, const std::string& text) {
    if (!f.valid || !has) return;
    if (f.conv == 's') {
        // A %s column prints the value's text when there is one or when the source is a text
        // source; otherwise the number is first formatted with %g and then placed in the %s field.
        if (!text.empty() || ClassifySource(source) == CustomSourceKind::kText) {
            custom_detail::AppendText(out, f, text);
            return;
        }
        custom_detail::FormatSpec g;
        g.valid = true;
        g.conv = 'g';
        custom_detail::AppendText(out, f, custom_detail::FormatNumber(g, v));
        return;
    }
    // A text source under a numeric format prints nothing.
    if (ClassifySource(source) == CustomSourceKind::kText) return;
    custom_detail::AppendNumber(out, f, v);
}
}  // namespace

namespace {
// In a file's layout a value fits its column when it leaves a blank on its
// left (its own, or the column's), or starts the line.
bool CellFits(const std::string& cell, size_t width, bool first) {
    // Example: with width 6, "106.9" fits; "1106.9" fits only in the first column or when it
    // begins with a blank.
    return cell.size() < width || (cell.size() == width && (first || cell.empty() || cell[0] == ' '));
}

std::string Trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return std::string();
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// A cell that does not fit, in `room` characters: a number with as many of
// its decimals as fit (its format's padding left out), else stars; a text
// (`whole`, the cell as written) cut to its first characters.
std::string FittedCell(const FormatSpec& f, double v, const std::string& whole, size_t room) {
    // Example: "%6.2f", 12345.678, room 5: precision 1 gives "12345.7" (7 characters), precision 0
    // gives "12346", which is taken. Conversions other than f, F, e and E go straight to stars.
    if (f.conv == 's') return whole.substr(0, room);
    if (f.conv == 'f' || f.conv == 'F' || f.conv == 'e' || f.conv == 'E') {
        FormatSpec g = f;
        g.width = 0;
        g.prefix.clear();
        g.suffix.clear();
        for (int p = (f.precision < 0 ? 6 : f.precision) - 1; p >= 0; --p) {
            g.precision = p;
            const std::string fewer = custom_detail::FormatNumber(g, v);
            if (fewer.size() <= room) return fewer;
        }
    }
    return std::string(room, '*');
}
}  // namespace

// Only the format's own padding is applied; no alignment to the column.
std::string ColumnSelection::FormatValue(const RowView& r, bool has, double v, const std::string& text) const {
    std::string out;
    AppendCell(out, SpecFor(r, age_decimals_, height_decimals_, age_width_), r.source, has, v, text);
    return out;
}

bool ColumnSelection::Resolve(Document_Output_Tables* rec, int row, int source, float limit, double* out,
                              std::string* text) const {
    return ResolveSource(rec, row, source, limit, out, text);
}

void ColumnSelection::ViewOutputTable(std::ostream& os, Document_Output_Tables* rec, const char* delimiter,
                                      const char* lineEnd, short mode) {
    // An empty delimiter selects the padded layout.
    if (!rec || !rec->rows || rec->num_rows < 0) return;
    const char* eol = lineEnd ? lineEnd : "\r\n";
    std::string delim = delimiter ? delimiter : "";
    bool padded = delim.empty();
    bool m = Metric();
    int n = SelectedCount();
    std::vector<int> pads = SpanPads();

    std::vector<int> rows;
    int last = std::min<int>(rec->num_rows, OUTPUT_ROWS);
    for (int r = 0; r < last; ++r) rows.push_back(r);
    const CustomEngineLink& link = GetCustomEngineLink();
    bool displayCt = !link.display_ct || *link.display_ct != 0;
    int ct = rec->ct_row;
    // The CT row is added only in mode 0 when it is displayed, its height is positive and did not
    // overflow, and it lies past the listed rows but within OUTPUT_ROWS.
    if (mode == 0 && displayCt && rec->input.CTHt > 0.0f && !rec->ct_height_overflow && ct >= last && ct < OUTPUT_ROWS)
        rows.push_back(ct);

    // The selected columns' catalogue rows, widths and parsed formats, read
    // once for all rows.
    struct Column {
        int index;
        RowView view;
        int width;
        bool text;
        FormatSpec spec;
    };
    std::vector<Column> columns;
    for (int i = 0; i < n; ++i) {
        int row = SelectedRow(i);
        if (row < 0) continue;
        RowView c = Row(row);
        const int width = padded ? ColumnWidth(c) : 0;
        const bool text = ClassifySource(c.source) == CustomSourceKind::kText;
        FormatSpec spec = SpecFor(c, age_decimals_, height_decimals_, age_width_);
        columns.push_back(Column{i, std::move(c), width, text, std::move(spec)});
    }

    // Each line is built in one buffer and written at once.
    std::string line, text;
    const size_t eolSize = std::strlen(eol);
    // unfit_cells is rebuilt on each call, and noted keeps only the first unfit cell of each
    // column.
    unfit_cells.clear();
    std::vector<bool> noted(columns.size(), false);
    for (int r : rows) {
        if (!rec->rows[r]) continue;
        line.clear();
        bool first = true;
        for (size_t k = 0; k < columns.size(); ++k) {
            const Column& col = columns[k];
            const RowView& c = col.view;
            double v;
            bool has = Resolve(rec, r, c.source, rec->input.util, &v, &text);
            // (Converted as a float, the figure the views show.)
            if (has && !m && !col.text && c.factor != 1.0f) v = static_cast<float>(v) * c.factor;
            if (padded) {
                const size_t at = line.size();
                AppendCell(line, col.spec, c.source, has, v, text);
                size_t cell = line.size() - at;
                const size_t width = static_cast<size_t>(col.width);
                // Fitting needs both fit_cells and column_gap. Any column but the first keeps one
                // character of its width free for the separating blank.
                if (fit_cells && column_gap && !CellFits(line.substr(at), width, at == 0)) {
                    const std::string whole = Trimmed(line.substr(at));
                    line.resize(at);
                    line += FittedCell(col.spec, v, whole, at == 0 ? width : width - 1);
                    cell = line.size() - at;
                    if (!noted[k]) {
                        unfit_cells.push_back(
                            UnfitCell{static_cast<short>(col.index), r, whole, Trimmed(line.substr(at))});
                        noted[k] = true;
                    }
                }
                // Blanks are inserted before the cell to right-align it. A cell wider than its
                // column gets one blank only when neither it nor the text before it has one.
                if (cell < width) {
                    line.insert(at, static_cast<size_t>(col.width) - cell, ' ');
                } else if (column_gap && at > 0 && cell > 0 && line[at - 1] != ' ' && line[at] != ' ') {
                    line.insert(at, 1, ' ');  // a value wider than its column still stands apart
                }
                line.append(static_cast<size_t>(pads[col.index]), ' ');
            } else {
                // Delimited lines use no widths, fitting or group pads.
                if (!first) line += delim;
                AppendCell(line, col.spec, c.source, has, v, text);
            }
            first = false;
        }
        line.append(eol, eolSize);
        os.write(line.data(), static_cast<std::streamsize>(line.size()));
    }
}

short ColumnSelection::GetIndex(short i) {
    int row = SelectedRow(i);
    // An invalid position answers source 0, while GetColumnNumber answers -1.
    return row < 0 ? 0 : static_cast<short>(Row(row).source);
}

short ColumnSelection::GetColumnNumber(short i) {
    int row = SelectedRow(i);
    return static_cast<short>(row);
}

std::string ColumnSelection::GetName(short i, const char* species) {
    int row = SelectedRow(i);
    if (row < 0) return std::string();
    RowView r = Row(row);
    std::string name = Pick(r.name, r.imperial_name, Metric());
    // Only the first "%s" is replaced, with up to four characters of the species code minus
    // trailing blanks; a null species removes it.
    size_t at = name.find("%s");
    if (at != std::string::npos) {
        std::string code;
        if (species) code = Text(reinterpret_cast<const unsigned char*>(species), 4);
        while (!code.empty() && code.back() == ' ') code.pop_back();
        name.replace(at, 2, code);
    }
    return name;
}

const char* ColumnSelection::GetUnit(short i) {
    int row = SelectedRow(i);
    if (row < 0) return "";
    const unsigned char* p = base_ + static_cast<size_t>(row) * kRowSize;
    const unsigned char* unit = p + kUnitOff;
    // The imperial unit is used when metric is off and its field's first byte is not zero.
    if (!Metric() && p[kImperialUnitOff] != 0) unit = p + kImperialUnitOff;
    // The unit is returned in place; one that fills its whole field has no
    // terminator and is returned through a copy.
    if (std::memchr(unit, 0, 10)) return reinterpret_cast<const char*>(unit);
    // The copy stays valid until the next such call on the same thread.
    thread_local std::string held;
    held = Text(unit, 10);
    return held.c_str();
}

bool ColumnSelection::ProcessValueFloat(Document_Output_Tables* rec, int row, int i, float* out) {
    if (!out) return false;
    *out = kCustomNoValue;
    int r = SelectedRow(i);
    if (r < 0 || !rec) return false;
    RowView c = Row(r);
    if (ClassifySource(c.source) == CustomSourceKind::kText) return false;
    double v;
    if (!Resolve(rec, row, c.source, rec->input.util, &v, nullptr)) return false;
    const float f = static_cast<float>(v);
    *out = Metric() ? f : f * c.factor;
    return true;
}

bool ColumnSelection::LookupColumnValue(Document_Output_Tables* rec, int row, int source, float* out, float limit) {
    if (!out) return false;
    *out = kCustomNoValue;
    if (ClassifySource(source) == CustomSourceKind::kText) return false;
    double v;
    // No unit conversion is done here, and the caller's limit is passed on.
    if (!Resolve(rec, row, source, limit, &v, nullptr)) return false;
    *out = static_cast<float>(v);
    return true;
}

void ColumnSelection::PrintValue(short i, std::ostream& os, float value) {
    int row = SelectedRow(i);
    if (row < 0) return;
    RowView c = Row(row);
    // A value at or below kCustomNoValue prints as blanks of the column's width.
    bool has = value > kCustomNoValue;
    os << RightAlign(FormatValue(c, has, value, std::string()), ColumnWidth(c));
}

bool ColumnSelection::ValueFits(short i, double value) {
    const int row = SelectedRow(i);
    if (row < 0) return true;
    // The first valid selected column needs no leading blank, so its index is found first. An
    // invalid column always fits.
    int first = 0;
    while (first < i && SelectedRow(first) < 0) ++first;
    const RowView c = Row(row);
    return CellFits(FormatValue(c, true, value, std::string()), static_cast<size_t>(ColumnWidth(c)), first == i);
}

int ColumnSelection::TextRoom(short i) {
    const int row = SelectedRow(i);
    if (row < 0) return 0;
    int first = 0;
    while (first < i && SelectedRow(first) < 0) ++first;
    const RowView c = Row(row);
    const FormatSpec f = SpecFor(c, age_decimals_, height_decimals_, age_width_);
    // Example: width 11, not the first column, "%10.10s" with no literal text gives 11 - 1 = 10,
    // capped by the precision at 10.
    int room = ColumnWidth(c) - (first == i ? 0 : 1) - static_cast<int>(f.prefix.size() + f.suffix.size());
    if (f.conv == 's' && f.precision >= 0) room = std::min(room, f.precision);
    return std::max(room, 0);
}

void ColumnSelection::PadforSpannedHeader(std::ostream& os, int i, char fill) {
    // The pads are recomputed on every call.
    std::vector<int> pads = SpanPads();
    if (i < 0 || i >= static_cast<int>(pads.size()) || pads[i] <= 0) return;
    os << std::string(pads[i], fill);
}

void ColumnSelection::RemoveColumn(short i) {
    int n = SelectedCount();
    if (i < 0 || i >= n) return;
    // The later entries shift down one place; the slot at the old end keeps its value.
    for (int k = i; k + 1 < n; ++k) list[k] = list[k + 1];
    *count = static_cast<short>(n - 1);
}

void ColumnSelection::SetAgeDecimals(int decimals, int width) {
    // Decimals are clamped to 0..4; a negative width becomes -1, which keeps the format's own
    // width, and others are capped at 64.
    age_decimals_ = std::clamp(decimals, 0, 4);
    age_width_ = width < 0 ? -1 : std::min(width, 64);
}

void ColumnSelection::ResetPrecision(short reportType) {
    const CustomEngineLink& l = GetCustomEngineLink();
    // The table precision defaults to 1 and is clamped to 0..4. By-age reports apply it to age
    // columns and fix height at one decimal; other reports apply it to height and give ages one
    // decimal.
    int p = l.table_precision ? *l.table_precision : 1;
    if (p < 0) p = 0;
    if (p > 4) p = 4;
    age_width_ = -1;
    if (reportType == REPORT_BY_AGE) {
        age_decimals_ = p;
        height_decimals_ = 1;
    } else {
        age_decimals_ = 1;
        height_decimals_ = p;
    }
}
