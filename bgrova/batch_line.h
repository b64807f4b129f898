// What the conversion of an input line (input_record.h), the run
// (batch_run.h) and its workers (batch_workers.h) share: the error file,
// the results of a line that the output writers read, the input layout's
// limits and the walk over an input file's stand lines. Neither side's
// header includes the other's for these.
//
// ErrorLog writes what it is given and never decides what a message says;
// a caller opens it before the first message (messages to a closed log are
// dropped) and closes it, checking the close, when the run ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/types.h>

#include "batch_text.h"
#include "text_lines.h"

inline constexpr int BATCH_LINE_LIMIT = 511;  // characters of an input line
inline constexpr int BATCH_LAYOUT_SPECIES = 5;

// The error file. Lines are written in text mode (LF becomes CR LF).
class ErrorLog {
public:
    // Opens `path` new ("w") or for appending; false when it cannot be
    // opened (the run then goes on without an error file).
    bool Open(const std::string& path, bool newFile);
    bool IsOpen() const { return buf_.IsOpen(); }
    // Why the last Open failed (TextFileBuf::OpenFailure); "" when it opened.
    const std::string& OpenFailure() const { return buf_.OpenFailure(); }
    // A stand's message: "Line %6lu - Table Number %-12.12s - %s" when the
    // line number is not -1 (a layout without a table number gives blanks
    // for it), else the text as it is. False when there is no file.
    bool Message(const std::string& text, long line, const std::string& table);
    // That prefix of a stand's message (its table number's control
    // characters shown escaped, ShownText).
    static std::string LinePrefix(long line, const std::string& table);
    // Text written as it is.
    void Raw(const std::string& text);
    void Flush() { buf_.FlushToFile(); }
    // What is written so far handed to the kernel.
    bool Commit() { return buf_.Commit(); }
    int Descriptor() const { return buf_.Descriptor(); }
    // Bytes written as they are (a worker's messages, already in file form).
    bool AppendRaw(const char* bytes, std::size_t n) { return buf_.AppendRaw(bytes, n); }
    // The whole of a file written as it is (a worker's messages).
    bool AppendFileContents(const std::string& path) { return buf_.AppendFileContents(path); }
    bool Close() { return buf_.Close(); }
    // Closes the file of a refused run (its banner could not be written)
    // and removes it where the last Open made it (nothing was at its name)
    // and its name still names it: a refused run leaves no new file.
    void Abandon();
    bool Failed() const { return buf_.Failed(); }
    int Reason() const { return buf_.Reason(); }

private:
    TextFileBuf buf_;
    // The file the last Open made, by name, device and inode (none: an
    // existing file was opened, or none at all).
    std::string madePath_;
    dev_t madeDevice_ = 0;
    ino_t madeInode_ = 0;
};

// A variable retention whose edge and cover are worked from the stand's
// height curve (the formula edge type): the line's figures, kept so that
// they can be worked again from the curves of the stand's own run.
struct RetentionFigures {
    bool fromCurves = false;
    float retention = 0;     // % cover, or basal area (m2/ha) when baOption
    float height = 0;        // top height of the retained trees (m)
    float groupM2 = 0;       // average area of the aggregated patches
    float crownM2 = 0;       // average crown area of a dispersed tree
    float dispersedPct = 0;  // share of the retention that is dispersed
    std::int16_t baOption = 0;
};

// Per-line conversion results read by the output writers.
struct LineResults {
    std::string table_number;
    float area = 0;
    float util = 12.5f;
    RetentionFigures retention;
    // A retention edge the line does not give but that is worked out from
    // its figures (the geometric edge type): what it was worked out from,
    // for a message about the edge ("" when the line gave the edge).
    std::string edge_worked_from;
};

// Calls f(line, lineNumber) for each stand line (past SKIP, not blank)
// until f answers false; false when the file could not be read to its end.
// `reader` is at line `lineNumber` + 1.
template <class F> bool ForEachStandLineOf(TextLineReader& reader, long lineNumber, std::int16_t skip, F f) {
    std::string line;
    while (reader.Next(line)) {
        ++lineNumber;
        if (lineNumber <= skip || IsBlankText(line)) continue;
        if (!f(line, lineNumber)) break;
    }
    return !reader.Error();
}

// The same over `in` from its start; `wait`, when given, is the reader's
// wait (TextLineReader::SetWait) for an input that does not wait itself.
template <class F>
bool ForEachStandLineIn(std::FILE* in, std::int16_t skip, F f, std::function<bool()> wait = nullptr) {
    TextLineReader reader(in, BATCH_LINE_LIMIT);
    if (wait) reader.SetWait(std::move(wait));
    return ForEachStandLineOf(reader, 0, skip, f);
}

// The same over the file at `path` from the start of line `lineNumber`,
// which lies at byte `offset`; false also when it cannot be opened.
template <class F> bool ForEachStandLineFrom(const std::string& path, std::uint64_t offset, long lineNumber, F f) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return false;
    bool ok = ::fseeko(in, static_cast<off_t>(offset), SEEK_SET) == 0;
    if (ok) {
        TextLineReader reader(in, BATCH_LINE_LIMIT, offset);
        ok = ForEachStandLineOf(reader, lineNumber - 1, 0, f);
    }
    std::fclose(in);
    return ok;
}
