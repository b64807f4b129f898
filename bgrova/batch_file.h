// Reading and writing batch parameter files (*.gvx).
//
// A file of the current release is the 12,715-byte BatchRcd image. Files
// of every earlier release (2 to 18, and the oldest text form that begins
// with a "BGROVA" block) are read at their own sizes and converted step by
// step to the current layout; docs/batch-files.md lists the steps.
//
// Reading never shows anything: a refused file comes back with the
// message the program shows with a window (caption BATCH_ERROR_CAPTION)
// and a detail line for logs and the error file. A refused file leaves the
// record exactly as it was.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "batch_record.h"

inline constexpr const char* BATCH_ERROR_CAPTION = "BGROVA Error";
inline constexpr const char* BATCH_MSG_NOT_BATCH = "That is not a BatchGROVA file.";
inline constexpr const char* BATCH_MSG_NOT_VALID = "That is not a valid BatchGROVA file.";
inline constexpr const char* BATCH_MSG_NO_MEMORY = "BatchGROVA could not open that file.";
inline constexpr const char* BATCH_SAVE_CAPTION = "File Save";
inline constexpr const char* BATCH_MSG_SAVE_FAILED = "File was not saved - save file corrupted.  Try again.";

// Size of the oldest text form: two 256-byte blocks and the old record.
inline constexpr std::size_t BATCH_TEXT_BLOCK_SIZE = 256;
inline constexpr std::size_t BATCH_TEXT_RECORD_SIZE = 4286;
inline constexpr std::size_t BATCH_TEXT_FORM_SIZE = 2 * BATCH_TEXT_BLOCK_SIZE + BATCH_TEXT_RECORD_SIZE;
// The release number the text form is reported as.
inline constexpr int BATCH_TEXT_FORM_RELEASE = -1;

// Bytes of a file of `release` (2 to 19, the text form as -1); 0 for a
// release no reader knows (0, 1, 15, above 19).
std::size_t BatchReleaseSize(int release);

enum class BatchReadStatus {
    Ok,
    CannotOpen,    // the file could not be opened or read; no message
    NotBatchFile,  // BATCH_MSG_NOT_BATCH
    InvalidFile,   // BATCH_MSG_NOT_VALID
    OutOfMemory,   // BATCH_MSG_NO_MEMORY
};

struct BatchReadResult {
    BatchReadStatus status = BatchReadStatus::Ok;
    int release = 0;      // release found in the file (the text form: -1)
    std::string message;  // the message shown with a window ("" when none)
    std::string detail;   // what exactly was wrong, for logs
    bool ok() const { return status == BatchReadStatus::Ok; }
};

// Reads a batch parameter file of any release into `rec`, which must hold
// the defaults (InitBatchRcd) before the call. After a read:
//  - a release-18 file whose snag table does not begin with "SW" gets the
//    default snag and debris tables; files of release 17 and older get
//    them too (they carry none);
//  - every release but 19 gets ARMILLARIA unused; ranges that a conversion
//    inserted as zero bytes read as unused;
//  - unless output_format is Custom with a table range that is not all
//    zero, the table range becomes 0, 350, 10.
// Refused: a file shorter than its release's size, a signature other than
// 17, a version other than 2, an unknown release, column_count outside
// 0..1024, mapping_count outside 0..250, and an input, output or error
// path without its terminator. The header is left as the file has it.
BatchReadResult ReadBatchFile(BatchRcd& rec, const std::string& path,
                              const BatchCoefDefaults& coefs = DefaultBatchCoefs());
// The same over bytes already in memory; `path` is what the text form
// stores as the record's own path.
BatchReadResult ReadBatchImage(BatchRcd& rec, const std::uint8_t* data, std::size_t size, const std::string& path,
                               const BatchCoefDefaults& coefs = DefaultBatchCoefs());

// The file image of the record: its bytes with file_scratch 0.
std::array<std::uint8_t, BATCH_RECORD_SIZE> BatchRcdImage(const BatchRcd& rec);

// Writes the record image to `path` (through a temporary file beside it, so
// a failed save leaves an existing file as it was), sets file_scratch to 0
// and, on success, clears changed_since_save. Returns 0 on success, -1 on
// failure with the reason in *detail.
int WriteBatchRecord(BatchRcd& rec, const std::string& path, std::string* detail = nullptr);

// A batch parameter file built from code: fixtures of every release for
// the tests, and the planning program's copy of a template with its own
// paths. Offsets are those of the release's record; for the text form
// they count from the start of the old record (behind the two blocks).
class BatchImage {
public:
    // A zeroed file of `release` (2 to 19) with the header 17, 2, release.
    static BatchImage ForRelease(int release);
    // The oldest text form: "BGROVA", the second block (e.g. "BatchGROVA"
    // or "17 2 2") and a zeroed old record.
    static BatchImage TextForm(const std::string& secondBlock);
    // The image of a record (file_scratch 0).
    static BatchImage FromRecord(const BatchRcd& rec);
    // Any bytes (a template read from disk); offsets count from byte 0.
    static BatchImage FromBytes(std::vector<std::uint8_t> bytes);

    BatchImage& I16(std::size_t offset, std::int16_t value);
    BatchImage& F32(std::size_t offset, float value);
    BatchImage& U8(std::size_t offset, std::uint8_t value);
    BatchImage& Bytes(std::size_t offset, const void* data, std::size_t n);
    // `text` NUL-padded to `width` bytes (cut to width - 1 characters).
    BatchImage& Text(std::size_t offset, const std::string& text, std::size_t width);
    BatchImage& Range(std::size_t offset, std::int16_t used, std::int16_t start, std::int16_t end);

    std::int16_t GetI16(std::size_t offset) const;
    float GetF32(std::size_t offset) const;

    // The four path slots of a version-2 file (own, input, output, error at
    // 32, 288, 544, 800). False, changing nothing, when a path does not fit
    // in 255 characters.
    bool SetPaths(const std::string& own, const std::string& input, const std::string& output,
                  const std::string& error);

    // Writes the bytes to `path`. False with the reason in *detail.
    bool Save(const std::string& path, std::string* detail = nullptr) const;

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    BatchImage(std::vector<std::uint8_t> bytes, std::size_t base) : bytes_(std::move(bytes)), base_(base) {}
    std::uint8_t* at(std::size_t offset, std::size_t n);
    const std::uint8_t* at(std::size_t offset, std::size_t n) const;
    std::vector<std::uint8_t> bytes_;
    std::size_t base_ = 0;
};
