#include "carried_state.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The fingerprint, fed in pieces: four independent word-wise multiply-
// rotate lanes over 32-byte blocks (so that the processor works on four
// words at once), folded together with the tail bytes and the size.
class Fingerprint {
public:
    Fingerprint(std::size_t size, std::uint64_t seed)
        : lane_{seed ^ (size * kMul), seed + kMul, seed ^ kMix, seed - kMul} {}

    void Add(const unsigned char* p, std::size_t n) {
        if (held_ > 0) {
            const std::size_t take = std::min(n, sizeof block_ - held_);
            std::memcpy(block_ + held_, p, take);
            held_ += take;
            p += take;
            n -= take;
            if (held_ < sizeof block_) return;
            Block(block_);
            held_ = 0;
        }
        for (; n >= sizeof block_; p += sizeof block_, n -= sizeof block_) Block(p);
        std::memcpy(block_, p, n);
        held_ = n;
    }

    std::uint64_t Finish() const {
        std::uint64_t h = lane_[0];
        for (int l = 1; l < 4; ++l) h = ((h ^ lane_[l]) * kMix) ^ (h >> 31);
        std::size_t i = 0;
        for (; i + 8 <= held_; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, block_ + i, 8);
            h = (h ^ (w * kMul)) * kMix;
            h ^= h >> 29;
        }
        for (; i < held_; ++i) h = (h ^ block_[i]) * 0x100000001B3ull;
        h ^= h >> 33;
        return h * 0xC4CEB9FE1A85EC53ull;
    }

private:
    static constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
    static constexpr std::uint64_t kMix = 0xFF51AFD7ED558CCDull;

    void Block(const unsigned char* p) {
        for (int l = 0; l < 4; ++l) {
            std::uint64_t w;
            std::memcpy(&w, p + 8 * l, 8);
            lane_[l] = (lane_[l] ^ (w * kMul)) * kMix;
            lane_[l] ^= lane_[l] >> 29;
        }
    }

    std::uint64_t lane_[4];
    unsigned char block_[32] = {};
    std::size_t held_ = 0;
};

constexpr std::size_t kPage = 4096;

// Which of the pages [first, first + count) of this process's memory were
// ever written or read: /proc/self/pagemap tells, per page, whether it is
// in memory or swapped out; a page that is neither was never touched and
// holds zeros. False when that cannot be read.
bool TouchedPages(std::uintptr_t first, std::size_t count, std::vector<bool>& touched) {
    // Opened anew each time: a worker is a fork, and "self" is the process
    // that opens it.
    const int fd = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::vector<std::uint64_t> entries(count);
    const std::size_t bytes = count * sizeof(std::uint64_t);
    const ssize_t got = ::pread(fd, entries.data(), bytes, static_cast<off_t>(first / kPage * sizeof(std::uint64_t)));
    ::close(fd);
    if (got != static_cast<ssize_t>(bytes)) return false;
    touched.resize(count);
    constexpr std::uint64_t kPresent = std::uint64_t(1) << 63, kSwapped = std::uint64_t(1) << 62;
    for (std::size_t i = 0; i < count; ++i) touched[i] = (entries[i] & (kPresent | kSwapped)) != 0;
    return true;
}

}  // namespace

std::uint64_t FingerprintBytes(const void* data, std::size_t size, std::uint64_t seed) {
    Fingerprint f(size, seed);
    f.Add(static_cast<const unsigned char*>(data), size);
    return f.Finish();
}

std::uint64_t FingerprintMemory(const void* data, std::size_t size, std::uint64_t seed) {
    const auto* p = static_cast<const unsigned char*>(data);
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t firstPage = start / kPage * kPage;
    const std::size_t pages = size == 0 ? 0 : (start + size - firstPage + kPage - 1) / kPage;
    static const bool pagesOfFour = ::sysconf(_SC_PAGESIZE) == static_cast<long>(kPage);
    std::vector<bool> touched;
    if (pages < 2 || !pagesOfFour || !TouchedPages(firstPage, pages, touched))
        return FingerprintBytes(data, size, seed);
    // The bytes of untouched pages are zeros, fed without reading them
    // (reading would make the kernel map each page).
    static const unsigned char kZeros[kPage] = {};
    Fingerprint f(size, seed);
    for (std::size_t i = 0; i < pages; ++i) {
        const std::uintptr_t from = std::max<std::uintptr_t>(start, firstPage + i * kPage);
        const std::uintptr_t to = std::min<std::uintptr_t>(start + size, firstPage + (i + 1) * kPage);
        f.Add(touched[i] ? p + (from - start) : kZeros, to - from);
    }
    return f.Finish();
}

namespace {

int ClampRows(long rows, int limit) { return static_cast<int>(std::clamp<long>(rows, 0, limit)); }

// The extent of a table reached through row pointers (its rows lie one
// after the other from the first).
template <class T> StateRange TableCells(T* const* table, int rows, std::size_t rowBytes) {
    if (!table || !table[0] || rows <= 0) return {nullptr, 0};
    return {table[0], static_cast<std::size_t>(rows) * rowBytes};
}

// The tables reached through the record's pointers, in the record's order:
// those the engine keeps clear past the rows it wrote (the rows, their ages
// and heights, the snag and debris rows, the species' debris cohorts) up to
// row `clear`, the row summaries up to row `summaries`, the other per-row
// tables up to row `rows`; the per-species tables of the first `species`.
void AddRowTables(std::vector<StateRange>& r, const Document_Output_Tables& t, int clear, int summaries, int rows,
                  int species) {
    auto flat = [&](const float* table, int n) { r.push_back({table, table ? n * sizeof(float) : 0}); };
    r.push_back(TableCells(t.rows, clear, OUTPUT_COLUMNS * sizeof(float)));
    flat(t.row_age, clear);
    flat(t.row_height, clear);
    r.push_back(TableCells(t.mai_rows, summaries, MAI_COLUMNS * sizeof(float)));
    r.push_back(TableCells(t.merch_rows, summaries, MERCH_COLUMNS * sizeof(float)));
    flat(t.lumber_recovery, summaries);
    r.push_back(TableCells(t.snag_rows, clear, DBH_CLASSES * sizeof(float)));
    r.push_back(TableCells(t.cwd_cum_volume, clear, DBH_CLASSES * sizeof(float)));
    r.push_back(TableCells(t.cwd_cum_number, clear, DBH_CLASSES * sizeof(float)));
    for (int sp = 0; sp < species; ++sp) {
        r.push_back(TableCells(t.cwd_cohort_age[sp], clear, CWD_COHORTS * sizeof(float)));
        if (t.cwd_cohort_volume[sp])
            r.push_back(TableCells(t.cwd_cohort_volume[sp][0], clear, CWD_COHORTS * DBH_CLASSES * sizeof(float)));
        r.push_back(TableCells(t.lumber_by_species[sp], rows, LUMBER_COLUMNS * sizeof(float)));
        r.push_back(TableCells(t.logs_by_species[sp], rows, LOG_GRADES * sizeof(float)));
    }
    if (t.economic_results) r.push_back({t.economic_results, sizeof(EconomicResults)});
    if (t.jobs_results) r.push_back({t.jobs_results, sizeof(JobsResults)});
}

// The record's tables whole: the record itself and every table reached
// through its pointers.
std::vector<StateRange> WholeTables(const Document_Output_Tables& t) {
    std::vector<StateRange> r;
    r.push_back({&t, sizeof t});
    AddRowTables(r, t, OUTPUT_ROWS, OUTPUT_ROWS, OUTPUT_ROWS, MAX_SPECIES);
    return r;
}

}  // namespace

std::vector<StateRange> CarriedState(const Document_Output_Tables& t, const RunState& st) {
    std::vector<StateRange> r;
    r.reserve(96);
    auto field = [&](const void* from, const void* to) {
        r.push_back({from, static_cast<std::size_t>(static_cast<const char*>(to) - static_cast<const char*>(from))});
    };
    const int ns = ClampRows(t.input.num_species, MAX_SPECIES);
    const int rows = ClampRows(std::max<long>(t.ct_row + 1L, t.num_rows), OUTPUT_ROWS);
    const int reported = ClampRows(t.num_rows, OUTPUT_ROWS);

    // The record, in the order of its fields: the input record with its
    // species and fertiliser applications in use, the flags and table
    // addresses, the debris and mortality rows of the reported rows, the
    // species' fertiliser curves, gains and factor tables, the rest whole.
    // Left out besides: fields written only under a condition, before any
    // reader that asks the same condition: a repressed stand's top heights
    // (the conversion), the commercial-thinning age (the engine), and the
    // fertiliser product names (read by no run).
    const InRcd& in = t.input;
    const int nf = ClampRows(in.num_fert, MAX_FERT_APPLICATIONS);
    field(&t, &in.species[0]);
    // (A failed stand's record shows the first species of the stands
    // before it.)
    for (int sp = 0; sp < std::max(ns, 1); ++sp) {
        field(&in.species[sp], &in.species[sp].Actual_TopHt);
        field(&in.species[sp].reserved_52, &in.species[sp + 1]);
    }
    field(&in.econ_species, &in.ct_age);
    field(&in.ct_variable, &in.snag_coefs[ns]);
    field(&in.snag_coefs[MAX_SPECIES], &in.fert[nf]);
    field(&in.fert[MAX_FERT_APPLICATIONS], &in.cwd_coefs[ns]);
    field(&in.cwd_coefs[MAX_SPECIES], &in.num_fert_types);
    field(&in.num_fert, &t.mort_rows);
    r.push_back({t.mort_rows, sizeof t.mort_rows[0] * reported});
    r.push_back({t.cwd_periodic_number, sizeof t.cwd_periodic_number[0] * reported});
    r.push_back({t.cwd_periodic_volume, sizeof t.cwd_periodic_volume[0] * reported});
    r.push_back({t.cwd_volume_less_decay, sizeof t.cwd_volume_less_decay[0] * reported});
    for (int sp = 0; sp < ns; ++sp) {
        const std::size_t points = static_cast<std::size_t>(ClampRows(t.fert_offset_count[sp], FERT_OFFSET_POINTS));
        r.push_back({t.fert_offset_curve[sp].height, points * sizeof(float)});
        r.push_back({t.fert_offset_curve[sp].offset, points * sizeof(float)});
    }
    r.push_back({t.fert_offset_count, sizeof t.fert_offset_count[0] * ns});
    for (int sp = 0; sp < ns; ++sp) {
        r.push_back({t.fert_volume_gain[sp], sizeof(float) * nf});
        r.push_back({t.fert_response_pct[sp], sizeof(float) * nf});
    }
    for (int sp = 0; sp < ns; ++sp) {
        r.push_back({t.vraf_factors[sp], sizeof t.vraf_factors[sp]});
        r.push_back({t.dwb_factors[sp], sizeof t.dwb_factors[sp]});
        r.push_back({t.oaf_factors[sp], sizeof t.oaf_factors[sp]});
    }
    r.push_back({t.gw_gain_realised, sizeof t.gw_gain_realised[0] * ns});
    r.push_back({t.stock_age_shift, sizeof t.stock_age_shift[0] * ns});
    r.push_back({t.fert_state, sizeof t.fert_state[0] * nf});
    field(&t.max_mai, &t + 1);

    // The row tables: those the engine keeps clear past the rows it wrote
    // whole, the others up to the rows written (the row summaries have the
    // removal row only when a thinning was made).
    const int summaries = ClampRows(t.ct_row + (t.input.CTHt != 0.0f && !t.ct_height_overflow ? 1L : 0L), OUTPUT_ROWS);
    AddRowTables(r, t, OUTPUT_ROWS, summaries, rows, ns);

    // The run state's fields a line does not set afresh.
    r.push_back({st.descriptors, sizeof st.descriptors[0] * ns});
    r.push_back({&st.dropped_columns, sizeof st.dropped_columns});
    r.push_back({st.results.table_number.data(), st.results.table_number.size()});
    r.push_back({&st.results.area, sizeof st.results.area});
    r.push_back({&st.results.util, sizeof st.results.util});
    return r;
}

std::uint64_t CarriedStateFingerprint(const Document_Output_Tables& tables, const RunState& state) {
    std::uint64_t h = 0;
    for (const StateRange& range : CarriedState(tables, state)) {
        // The size goes in too: rows moving from one table to the next
        // must not look the same.
        h = FingerprintBytes(&range.size, sizeof range.size, h);
        // (The debris cohort tables are large and mostly never touched.)
        if (range.size > 0) h = FingerprintMemory(range.data, range.size, h);
    }
    return h;
}

void ScrambleUncarriedState(Document_Output_Tables& tables, const RunState& state, unsigned char fill) {
    // The gaps that the carried ranges leave in each whole table. Every
    // range is worked out before the first byte changes (the ranges depend
    // on the record's counts).
    std::vector<StateRange> carried = CarriedState(tables, state);
    std::sort(carried.begin(), carried.end(),
              [](const StateRange& a, const StateRange& b) { return std::less<const void*>()(a.data, b.data); });
    std::vector<std::pair<unsigned char*, std::size_t>> gaps;
    for (const StateRange& whole : WholeTables(tables)) {
        if (whole.size == 0) continue;
        auto* at = static_cast<unsigned char*>(const_cast<void*>(whole.data));
        auto* const end = at + whole.size;
        for (const StateRange& c : carried) {
            const auto* from = static_cast<const unsigned char*>(c.data);
            const auto* to = from + c.size;
            if (c.size == 0 || !std::less<const void*>()(from, end) || !std::less<const void*>()(at, to)) continue;
            if (std::less<const void*>()(at, from)) gaps.emplace_back(at, static_cast<std::size_t>(from - at));
            if (std::less<const void*>()(at, to)) at += to - at;
        }
        if (at < end) gaps.emplace_back(at, static_cast<std::size_t>(end - at));
    }
    for (const auto& [at, size] : gaps) std::memset(at, fill, size);
}
