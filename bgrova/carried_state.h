// What a stand may read of what the stands before it left (the carried
// state), and a fingerprint of it: a worker's part is joined only when its
// first chunk starts from the fingerprint the part before it ended with.
// Nothing here changes the record, but ScrambleUncarriedState, which tests
// use to show that a run reads nothing the fingerprint leaves out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "batch_run.h"

// One piece of the run's state, as bytes.
struct StateRange {
    const void* data;
    std::size_t size;
};
// What a stand may read of what the stands before it left: the record's
// fields and small tables, the row tables up to the rows the last run wrote
// (rows 0 to ct_row; the debris and mortality rows up to num_rows), the
// per-species tables of the record's species only, the fertiliser offset
// points up to their count, and the run state's carried fields. A table's
// rows past those still hold values of older stands (the engine clears only
// the rows it writes), which no later stand reads, so they are left out:
// else a worker could never start from the state of a run in one process.
std::vector<StateRange> CarriedState(const Document_Output_Tables& tables, const RunState& state);
// A fingerprint of CarriedState.
std::uint64_t CarriedStateFingerprint(const Document_Output_Tables& tables, const RunState& state);
// For tests: every byte of the record and its tables that CarriedState
// leaves out set to `fill` (a run must write the same whatever they hold).
void ScrambleUncarriedState(Document_Output_Tables& tables, const RunState& state, unsigned char fill);

// A 64-bit fingerprint of `size` bytes, chained from `seed`.
std::uint64_t FingerprintBytes(const void* data, std::size_t size, std::uint64_t seed);
// The same value, without reading the pages of the range that this process
// never touched (they hold zeros; reading them would map each one).
std::uint64_t FingerprintMemory(const void* data, std::size_t size, std::uint64_t seed);
