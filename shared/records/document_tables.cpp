// Allocation of the caller's tables of the engine's working record: every
// table sits in one zeroed block, carved into the pointer tables and the
// float cells they lead to.
//
// The block is a private anonymous mapping offered to the kernel for
// transparent huge pages: the pointer tables come first (about 4 MB, written
// here), the cells after them from a 2 MB boundary on. The cells stay
// untouched (no memory behind them) until a run writes them, and then fault
// in 2 MB at a time instead of 4 kB: a first run clears about 16 MB of cells, which in
// 4 kB pages costs thousands of page faults (tens of milliseconds on a
// virtual machine), in every process that runs stands (the batch program's
// worker processes each start from untouched cells).
#include "document_tables.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
// The start of a block: the length of its mapping.
constexpr size_t kHeader = 64;

size_t round_up(size_t n, size_t to) { return (n + to - 1) / to * to; }

// Hands out aligned pieces of a block, pointer tables from one zone and
// cells from another; with a null base it only measures both zones.
class Carver {
public:
    Carver(unsigned char* pointers, unsigned char* cells) : pointers_(pointers), cells_(cells) {}

    template <class T> T* take(size_t count) {
        const bool pointer = std::is_pointer_v<T>;
        unsigned char* base = pointer ? pointers_ : cells_;
        size_t& used = pointer ? pointer_used_ : cell_used_;
        used = round_up(used, alignof(T));
        T* at = base ? reinterpret_cast<T*>(base + used) : nullptr;
        used += sizeof(T) * count;
        return at;
    }

    size_t pointer_bytes() const { return pointer_used_; }
    size_t cell_bytes() const { return cell_used_; }

private:
    unsigned char* pointers_;
    unsigned char* cells_;
    size_t pointer_used_ = 0;
    size_t cell_used_ = 0;
};

// Builds a table of `rows` row pointers, each aimed at its own run of
// `width` floats.
float** row_table(Carver& c, size_t rows, size_t width) {
    float** table = c.take<float*>(rows);
    float* cells = c.take<float>(rows * width);
    if (table)
        for (size_t r = 0; r < rows; ++r) table[r] = cells + r * width;
    return table;
}

// Lays out every table; with real zones also aims the record at them.
void lay_out(Carver& c, Document_Output_Tables& rec, bool with_results, bool fill) {
    float** rows = row_table(c, OUTPUT_ROWS, OUTPUT_COLUMNS);
    float* row_age = c.take<float>(OUTPUT_ROWS);
    float* row_height = c.take<float>(OUTPUT_ROWS);
    float** mai_rows = row_table(c, OUTPUT_ROWS, MAI_COLUMNS);
    float** merch_rows = row_table(c, OUTPUT_ROWS, MERCH_COLUMNS);
    float* lumber_recovery = c.take<float>(OUTPUT_ROWS);
    float** snag_rows = row_table(c, OUTPUT_ROWS, DBH_CLASSES);
    float** cwd_cum_volume = row_table(c, OUTPUT_ROWS, DBH_CLASSES);
    float** cwd_cum_number = row_table(c, OUTPUT_ROWS, DBH_CLASSES);
    if (fill) {
        rec.rows = rows;
        rec.row_age = row_age;
        rec.row_height = row_height;
        rec.mai_rows = mai_rows;
        rec.merch_rows = merch_rows;
        rec.lumber_recovery = lumber_recovery;
        rec.snag_rows = snag_rows;
        rec.cwd_cum_volume = cwd_cum_volume;
        rec.cwd_cum_number = cwd_cum_number;
    }

    for (int s = 0; s < MAX_SPECIES; ++s) {
        float** cohort_age = row_table(c, OUTPUT_ROWS, CWD_COHORTS);

        // [row] -> [cohort] -> DBH_CLASSES floats
        float*** cohort_volume = c.take<float**>(OUTPUT_ROWS);
        float** cohort_cells = c.take<float*>(size_t(OUTPUT_ROWS) * CWD_COHORTS);
        float* volume_cells = c.take<float>(size_t(OUTPUT_ROWS) * CWD_COHORTS * DBH_CLASSES);
        if (fill) {
            for (size_t r = 0; r < OUTPUT_ROWS; ++r) {
                cohort_volume[r] = cohort_cells + r * CWD_COHORTS;
                for (size_t k = 0; k < CWD_COHORTS; ++k)
                    cohort_volume[r][k] = volume_cells + (r * CWD_COHORTS + k) * DBH_CLASSES;
            }
        }

        float** lumber = row_table(c, OUTPUT_ROWS, LUMBER_COLUMNS);
        float** logs = row_table(c, OUTPUT_ROWS, LOG_GRADES);
        if (fill) {
            rec.cwd_cohort_age[s] = cohort_age;
            rec.cwd_cohort_volume[s] = cohort_volume;
            rec.lumber_by_species[s] = lumber;
            rec.logs_by_species[s] = logs;
        }
    }

    if (with_results) {
        EconomicResults* econ = c.take<EconomicResults>(1);
        JobsResults* jobs = c.take<JobsResults>(1);
        if (fill) {
            rec.economic_results = econ;
            rec.jobs_results = jobs;
        }
    } else if (fill) {
        rec.economic_results = nullptr;
        rec.jobs_results = nullptr;
    }
}

void clear_addresses(Document_Output_Tables& rec) {
    rec.rows = nullptr;
    rec.row_age = nullptr;
    rec.row_height = nullptr;
    rec.mai_rows = nullptr;
    rec.merch_rows = nullptr;
    rec.lumber_recovery = nullptr;
    rec.snag_rows = nullptr;
    rec.cwd_cum_volume = nullptr;
    rec.cwd_cum_number = nullptr;
    for (int s = 0; s < MAX_SPECIES; ++s) {
        rec.cwd_cohort_age[s] = nullptr;
        rec.cwd_cohort_volume[s] = nullptr;
        rec.lumber_by_species[s] = nullptr;
        rec.logs_by_species[s] = nullptr;
    }
    rec.economic_results = nullptr;
    rec.jobs_results = nullptr;
    rec.table_block = nullptr;
}

}  // namespace

bool allocate_output_tables(Document_Output_Tables& record, bool with_results) {
    if (record.table_block) return false;
    Carver measure(nullptr, nullptr);
    lay_out(measure, record, with_results, false);
    const size_t cells_at = round_up(kHeader + measure.pointer_bytes(), kHugePage);
    const size_t size = round_up(cells_at + measure.cell_bytes(), kHugePage);
    // A mapping starts zeroed; it is mapped with room to start it on a 2 MB
    // boundary, and what lies outside [start, start + size) is given back.
    void* mapped = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return false;
    const auto at = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t start = round_up(at, kHugePage);
    if (start > at) ::munmap(mapped, start - at);
    if (const size_t tail = at + size + kHugePage - (start + size))
        ::munmap(reinterpret_cast<void*>(start + size), tail);
    auto* block = reinterpret_cast<unsigned char*>(start);
    ::madvise(block, size, MADV_HUGEPAGE);  // a hint: without it the block works the same
    std::memcpy(block, &size, sizeof size);
    Carver c(block + kHeader, block + cells_at);
    lay_out(c, record, with_results, true);
    record.table_block = block;
    record.num_rows = -1;
    return true;
}

bool copy_output_tables(Document_Output_Tables& copy, const Document_Output_Tables& from) {
    if (copy.table_block) return false;
    const bool with_results = from.economic_results != nullptr && from.jobs_results != nullptr;
    auto fresh = std::make_unique<Document_Output_Tables>(from);
    clear_addresses(*fresh);
    if (!allocate_output_tables(*fresh, with_results)) return false;
    fresh->num_rows = from.num_rows;
    if (from.table_block) {
        // Each table's cells are one run behind its row pointers.
        auto cells = [](float** to, float* const* source, size_t count) {
            if (source && source[0]) std::memcpy(to[0], source[0], count * sizeof(float));
        };
        auto flat = [](float* to, const float* source) {
            if (source) std::memcpy(to, source, OUTPUT_ROWS * sizeof(float));
        };
        cells(fresh->rows, from.rows, size_t(OUTPUT_ROWS) * OUTPUT_COLUMNS);
        flat(fresh->row_age, from.row_age);
        flat(fresh->row_height, from.row_height);
        cells(fresh->mai_rows, from.mai_rows, size_t(OUTPUT_ROWS) * MAI_COLUMNS);
        cells(fresh->merch_rows, from.merch_rows, size_t(OUTPUT_ROWS) * MERCH_COLUMNS);
        flat(fresh->lumber_recovery, from.lumber_recovery);
        cells(fresh->snag_rows, from.snag_rows, size_t(OUTPUT_ROWS) * DBH_CLASSES);
        cells(fresh->cwd_cum_volume, from.cwd_cum_volume, size_t(OUTPUT_ROWS) * DBH_CLASSES);
        cells(fresh->cwd_cum_number, from.cwd_cum_number, size_t(OUTPUT_ROWS) * DBH_CLASSES);
        for (int s = 0; s < MAX_SPECIES; ++s) {
            cells(fresh->cwd_cohort_age[s], from.cwd_cohort_age[s], size_t(OUTPUT_ROWS) * CWD_COHORTS);
            if (from.cwd_cohort_volume[s] && from.cwd_cohort_volume[s][0])
                cells(fresh->cwd_cohort_volume[s][0], from.cwd_cohort_volume[s][0],
                      size_t(OUTPUT_ROWS) * CWD_COHORTS * DBH_CLASSES);
            cells(fresh->lumber_by_species[s], from.lumber_by_species[s], size_t(OUTPUT_ROWS) * LUMBER_COLUMNS);
            cells(fresh->logs_by_species[s], from.logs_by_species[s], size_t(OUTPUT_ROWS) * LOG_GRADES);
        }
    }
    if (with_results) {
        *fresh->economic_results = *from.economic_results;
        *fresh->jobs_results = *from.jobs_results;
    }
    copy = *fresh;
    return true;
}

void release_output_tables(Document_Output_Tables& record) {
    if (!record.table_block) return;
    size_t size = 0;
    std::memcpy(&size, record.table_block, sizeof size);
    ::munmap(record.table_block, size);
    clear_addresses(record);
}
