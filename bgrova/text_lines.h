// Physical lines of the text files bgrova reads (input file, format file,
// mapping files).
//
// A line ends at LF, at CR LF or at a CR that no LF follows (files of old
// Macintosh editors), or at the end of the file; the line end is no part of
// the line. A UTF-8 byte-order mark at the start of the file (which some
// editors write) is no part of the first line. A line longer than the reader's limit keeps its first `limit`
// characters and the rest of it is passed over, so that the next line is
// read normally.
//
// The reader reads from an open FILE* that the caller owns and closes; it
// never seeks, writes or closes the file. A file whose descriptor does not
// wait (a pipe opened with O_NONBLOCK) has the reader call its wait, when
// one is set, whenever no byte is there yet (OpenWithoutWaiting and
// WaitForBytes below open such a file and wait on it). It tells where each line starts,
// so that a later reader can be started there (the batch's worker
// processes start at their share of the file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

class TextLineReader {
public:
    // `startOffset`: the file's position when reading starts (a reader
    // may start in the middle of a file, at the start of a line).
    TextLineReader(std::FILE* file, std::size_t limit, std::uint64_t startOffset = 0)
        : file_(file), limit_(limit), base_(startOffset), atFileStart_(startOffset == 0) {}
    TextLineReader(const TextLineReader&) = delete;
    TextLineReader& operator=(const TextLineReader&) = delete;

    // The next line into `line`; false at the end of the file.
    bool Next(std::string& line);
    // Called when a read finds no byte yet (the descriptor does not wait):
    // true once bytes or the end may be there (the read is tried again),
    // false to stop reading (Next then answers false, Stopped() true).
    void SetWait(std::function<bool()> wait) { wait_ = std::move(wait); }
    // True when a read failed (the file then ended early).
    bool Error() const { return error_; }
    // True when the wait stopped the reading before the file's end.
    bool Stopped() const { return stopped_; }
    // True when the line Next gave last was longer than the limit (its
    // rest was passed over).
    bool Cut() const { return cut_; }
    // The file offset of the first character of the line Next gave last:
    // a reader started there reads the same lines from it on.
    std::uint64_t LineStart() const { return line_start_; }

private:
    bool Fill();
    std::size_t Read(char* into, std::size_t n);
    void SkipByteOrderMark();

    std::FILE* file_;
    std::size_t limit_;
    char buf_[1 << 16];
    std::size_t pos_ = 0, len_ = 0;
    std::uint64_t base_ = 0;  // file offset of buf_[0]
    std::uint64_t line_start_ = 0;
    std::function<bool()> wait_;
    bool error_ = false;
    bool stopped_ = false;
    bool cut_ = false;
    bool skipLf_ = false;       // the last line ended with a CR: an LF next belongs to it
    bool atFileStart_ = false;  // nothing read yet from the start of the file
};

// Opens `path` for reading without waiting for a writer: a FIFO that no
// program writes to yet opens at once. A pipe's descriptor (a FIFO,
// /dev/stdin, <(...)) is left not waiting and `pipe` set: its reader calls
// WaitForBytes before its first read (a FIFO read before its first writer
// came looks ended) and whenever no byte is there yet. Any other file
// waits as files do. Null when it cannot be opened.
std::FILE* OpenWithoutWaiting(const std::string& path, bool& pipe);

// Whether the open file `in` is a regular file (one that can be read again
// from any place).
bool IsRegularFile(std::FILE* in);

// The number of the first line of the regular file `in` that holds a
// character written in UTF-8 (a lead byte and its continuation bytes, as
// Windows-1252 text almost never has them; a byte-order mark at the start
// is none), 0 when none does or `in` is no regular file. Read beside the
// stream: its place and buffer stay.
long FirstUtf8Line(std::FILE* in);

// Waits until the pipe `fd` has bytes or has ended; true then. With no
// `whileWaiting` it waits as long as that takes (an ending signal ends the
// program meanwhile); with one, that is called after every 50 ms of the
// wait (a window lets its events run and reads its Cancel there), and its
// false ends the wait with false.
bool WaitForBytes(int fd, const std::function<bool()>& whileWaiting);
