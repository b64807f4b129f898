// Text helpers of the batch run: the fixed-column field readers of the
// input lines, printf-style formatting into strings, and the text files
// the run writes (output and error file).
//
// The output and error files keep the line ends of the original DOS text
// mode: every "\n" written reaches the file as CR LF, so a text that
// already ends in "\r\n" reaches it as CR CR LF. Readers of these files
// (the planning program among them) count lines on that basis.
#pragma once

#include <cstdio>
#include <streambuf>
#include <string>
#include <string_view>

#include "aktext.h"
#include "batch_record.h"

// printf into a std::string, always in the C form ("12.5") whatever the
// process locale.
std::string BatchFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A float's figure as a user writes it, in the C form: the fewest figures
// that read back as the same float ("100.05", never "100.1" nor
// "100.0500031"); from 1e15 in the exponent form ("1e+30"). The shared
// message writer's (appkit::StatedFigure) with no decimals asked for.
std::string FloatFigure(float value);

// Text from a file as a message shows it: a control character escaped
// ("\t", "\x01"), every other byte as it is.
std::string ShownText(std::string_view text);

// The text of a field: the characters from its start to its end column of
// `line` (no line end). A range whose start is negative or whose end lies
// before its start gives ""; text past the line end is empty. At most 255
// characters.
std::string FieldText(std::string_view line, const ColumnRange& range);

enum class FieldOutcome { Number, Blank, Invalid };

// What a number field held. `outcome` is what the format makes of it: a
// number (read from the start of the field), a blank field, or none.
// `read` says what the reader found: Whole when the number was the whole
// field (or the field was blank); MoreAfter when text followed the number
// that was used ("32,5" gives 32); NoNumber or OutOfRange when the outcome
// is Invalid. `text` is the field's text without the blanks around it, for
// the messages that name it. The caller must tell the user when the number
// used is not the field as written.
struct [[nodiscard]] FieldRead {
    FieldOutcome outcome;
    appkit::FileRead read;
    std::string text;
    // A real that a float does not hold to the decimals the field is shown
    // with ("4294967298" is kept as 4294967296; an area of "12345678.9",
    // shown with one decimal, as 12345679): the value set is not the
    // number written.
    bool rounded = false;
};

// "%ld": a blank text or one holding no number gives 0, and so does a
// number beyond a long (OutOfRange).
FieldRead FieldLong(std::string_view line, const ColumnRange& range, long& value);
// "%d" and "%f": a number sets `value`; a blank text leaves it; any other
// text sets it to 0. Numbers are read from the first 19 characters. A whole
// number beyond an int, and a real that is not finite as a float ("nan",
// "inf", "1e39"), are not numbers (Invalid, OutOfRange for those beyond).
// `decimals`: those the outputs show the real with (0: whole units).
FieldRead FieldInt(std::string_view line, const ColumnRange& range, int& value);
FieldRead FieldFloat(std::string_view line, const ColumnRange& range, float& value, int decimals = 0);
// What a letter field held. `letter` is the field's first character that
// is not a blank, in upper case (blanks before it, as a spreadsheet that
// aligns a column to the right writes them, are passed over); a field of
// blanks gives the blank at its start column, and a field past the line
// end or a range without a start '\0'. `read` is MoreAfter when more text
// follows the letter in the field ("CX", "C X"), else Whole; `text` is the
// field's text without the blanks around it. The caller must tell the
// user when the letter used is not the field as written.
struct [[nodiscard]] LetterRead {
    char letter;
    appkit::FileRead read;
    std::string text;
};
LetterRead FieldLetter(std::string_view line, const ColumnRange& range);

// True when `text` holds only blanks, tabs and line ends.
bool IsBlankText(std::string_view text);

// Why an output at `path` could not be opened, from fileio's refusal
// `message`: the cause and what the user can do, without the path.
std::string OpenFailureText(const std::string& path, const std::string& message);

// A file written in text mode: LF becomes CR LF. Every write and the close
// are checked; Failed() tells whether anything was lost, and Reason() why.
// Nothing is buffered but in this object (the stream below writes at once),
// so that what a failed write left undone is never written later.
class TextFileBuf : public std::streambuf {
public:
    TextFileBuf() = default;
    ~TextFileBuf() override;
    TextFileBuf(const TextFileBuf&) = delete;
    TextFileBuf& operator=(const TextFileBuf&) = delete;

    // mode "w" (truncate) or "a" (append).
    bool Open(const std::string& path, const char* mode);
    bool IsOpen() const { return file_ != nullptr; }
    // Why the last Open failed, in the user's words: the cause and what to
    // do ("the folder /a does not exist; choose an existing folder"); ""
    // when it opened.
    const std::string& OpenFailure() const { return openFailure_; }
    // Flushes and closes; false when a write or the close failed.
    bool Close();
    bool Failed() const { return failed_; }
    // The error number of the first write that failed (0: none, or not
    // known).
    int Reason() const { return reason_; }
    bool FlushToFile();
    // What is written so far handed to the kernel, also while flushes are
    // held; false when a write failed.
    bool Commit() {
        FlushToFile();
        if (file_ && std::fflush(file_) != 0) Fail();
        return !failed_;
    }
    // The open file's descriptor, -1 when none is open.
    int Descriptor() const { return file_ ? ::fileno(file_) : -1; }
    // Bytes written to the file as they are, after what is buffered (no
    // line-end conversion); false when the write failed.
    bool AppendRaw(const char* bytes, std::size_t n);
    // The whole of the file at `path` written as it is, after what is
    // buffered (the kernel copies it where it can); false when it could not
    // be read or the write failed (the file is then marked failed).
    bool AppendFileContents(const std::string& path);
    // Marks the file as failed (a part of it was lost).
    void MarkFailed() { failed_ = true; }
    // The same, with the error number of the failure.
    void Fail();
    // For a file nobody reads before it is closed (a worker's part of the
    // output): a flush of the stream (the writer flushes after every
    // record) then leaves the bytes in the buffer until it is full or the
    // file is closed.
    void HoldFlushes(bool hold) { hold_flushes_ = hold; }

protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    void Put(char c) {
        if (c == '\n') {
            if (used_ + 2 > sizeof buffer_) FlushToFile();
            buffer_[used_++] = '\r';
        } else if (used_ + 1 > sizeof buffer_) {
            FlushToFile();
        }
        buffer_[used_++] = c;
    }
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    int reason_ = 0;
    std::string openFailure_;
    bool hold_flushes_ = false;
    std::size_t used_ = 0;
    char buffer_[1 << 16];
};
