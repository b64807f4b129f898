// Physical lines of the text files bgrova reads (input file, format file,
// mapping files).
//
// A line ends at LF, at CR LF or at a CR that no LF follows (files of old
// Macintosh editors), or at the end of the file; the line end is no part of
// the line. A line longer than the reader's limit keeps its first `limit`
// characters and the rest of it is passed over, so that the next line is
// read normally.
//
// The reader reads from an open FILE* that the caller owns and closes; it
// never seeks, writes or closes the file.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

class TextLineReader {
  public:
    TextLineReader(std::FILE* file, std::size_t limit) : file_(file), limit_(limit) {}
    TextLineReader(const TextLineReader&) = delete;
    TextLineReader& operator=(const TextLineReader&) = delete;

    // The next line into `line`; false at the end of the file.
    bool Next(std::string& line);
    // True when a read failed (the file then ended early).
    bool Error() const { return error_; }

  private:
    bool Fill();

    std::FILE* file_;
    std::size_t limit_;
    char buf_[1 << 16];
    std::size_t pos_ = 0, len_ = 0;
    bool error_ = false;
    bool skipLf_ = false;  // the last line ended with a CR: an LF next belongs to it
};
