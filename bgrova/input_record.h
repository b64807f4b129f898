// One fixed-column input line turned into the engine's input record, with
// every check of its values; and the format file that places the fields in
// parameter mode.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "batch_document.h"
#include "batch_line.h"

// ConvertInputRecord's results.
inline constexpr int CONVERT_OK = 2;
inline constexpr int CONVERT_FAILED = 0;

// The engine's input record of a stand that is not run: no species, no
// treatments, the 12.5 limit, the table range of the settings.
void BlankInputRecord(InRcd& rec, const BatchRcd& settings);

// AT 0, BG 1, BWBS 2, CDF 3, CWH 4, ESSF 5, ICH 6, IDF 7, MH 8, MS 9, PP 10,
// SBPS 11, SBS 12, SWB 13 by prefix; -1 for none.
int BecZoneIndex(const std::string& code);
// x itself when 0 < x < 2, else 1 - 0.01 x.
float FactorFromPercent(float x);
// Index of a code in the site-index library's species list (up to the
// first blank, any case); -1 when none.
int SpeciesCodeIndex(const char* code);
// Site index from a site class letter (G, M, P, L) for a species code and a
// zone letter.
double SiteClassToSiteIndex(char siteClass, const char* code, char fiz);

// Converts `line` (without its line end) into doc.Record().input; messages
// go to `log` (may be closed) with the line number and the table number.
// `runOk` is cleared by the converted-site-index warning. Returns
// CONVERT_OK or CONVERT_FAILED.
int ConvertInputRecord(BatchDocumentCore& doc, std::string_view line, LineResults& results, long lineNumber,
                       ErrorLog& log, std::int16_t& runOk);

// Whether the species `sp` (its volume code and option block) offers the
// regeneration method of the letter `regen` (N, C or P), by the species
// database's regeneration types.
bool OffersRegeneration(const SPECIES_DESC& sp, char regen);

// Why a format file was not taken.
struct FormatRefusal {
    bool opened = false;  // it opened, but holds no keyword line or refuses a count
    std::string why;
};

// Fills the settings' ranges and output choices from a format file, read
// whole before any file is touched. Returns false, with the reason in
// `refused`, when the format file could not be opened, holds no keyword
// line (nothing would place a field) or gives a SKIP or VRAF type count
// that is refused (the stands would be read from other lines): its range
// errors and warnings are then added to `windowMessages` (when given) and
// no file is written. A file that is taken adds them there with a window;
// without one they clear run_ok and go into the error file (when on),
// opened new after its banner; an error file that cannot be opened or
// written refuses the run too (a new one is removed again).
bool ReadFormatFile(const std::string& path, BatchRcd& settings, bool window, std::string* windowMessages,
                    FormatRefusal* refused = nullptr);

// A format file opened for ReadFormatFile: a regular file as it is, any
// other (a FIFO, /dev/stdin, <(...)) read to its end here. A run opens it
// before it holds back the signals that end it, so that a FIFO no program
// writes to, or a pipe whose writer stalls, is waited on where a signal
// ends the program at once and leaves every file as it was. A window
// passes `whileWaiting`, called while the pipe keeps it waiting (as
// WaitForBytes calls it): its false ends the wait, and the source is then
// Cancelled(). File() is null when it cannot be opened or was cancelled.
class FormatFileSource {
public:
    explicit FormatFileSource(const std::string& path, const std::function<bool()>& whileWaiting = nullptr);
    ~FormatFileSource();
    FormatFileSource(const FormatFileSource&) = delete;
    FormatFileSource& operator=(const FormatFileSource&) = delete;
    const std::string& Path() const { return path_; }
    std::FILE* File() const { return file_; }
    bool Cancelled() const { return cancelled_; }

private:
    std::string path_;
    std::string bytes_;  // a pipe's bytes, which File() reads
    std::FILE* file_ = nullptr;
    bool cancelled_ = false;
};
// As above, from a format file opened before.
bool ReadFormatFile(const FormatFileSource& source, BatchRcd& settings, bool window, std::string* windowMessages,
                    FormatRefusal* refused = nullptr);
