// A stand-in for the unmanaged-stand yield model's batch program (morvbat).
// It speaks the program's file interface: a line-definition file that says
// where each field sits in the input, output and error lines, an input file
// of fixed-column stand lines, an output file of yearly net volumes by
// species slot and an error file of one line per refused stand. The yields
// come from a documented natural-stand curve (standVolume), so runs are
// deterministic and plausible; they are no model of any real forest.
//
// The library is free of Qt and of process state: morvMain reads and writes
// the files named on its command line and answers the exit code (0 no
// errors, 1 error lines written, 2 the program could not run). It never
// reads the environment and never starts another program.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace morv {

// One field of a line definition: type ("CHARACTER", "INTEGER", "FLOAT",
// "CONSTANTINTEGER", upper case), 1-based start column, width (negative:
// left-justified, at most |width| characters), decimals, whether the width
// was written with a leading zero (zero-padded integer), and the value of a
// constant.
struct FieldDef {
    std::string type;
    int start = 0;
    int width = 0;
    int decimals = 0;
    bool zeroPad = false;
    long constant = 0;
};

// The columns a line of any of the three files holds: every field lies
// within them.
constexpr int kLineColumns = 1000;

// The three blocks of a line-definition file, fields by name.
struct LineDefs {
    std::map<std::string, FieldDef> in, out, error;
};

// Parses a line-definition file (CR LF or LF line ends). False with a
// reason when a block or a required field is missing, a line is malformed
// or a field reaches past a line's kLineColumns.
bool parseLineDefs(std::string_view text, LineDefs& defs, std::string& error);

// The natural-stand curve, m3/ha at age a (years): Chapman-Richards form
// Vmax f_cc f_u s VAF (1 - exp(-k (a - a0)))^3 after the onset a0 = 200/SI + u,
// with k = 0.001 SI, Vmax = 22 SI, f_cc = 0.4 + 0.6 min(CC,100)/100,
// f_u = max(0.5, 1 - 0.02 max(0, u - 12.5)), s = 0.7 for residual stocking.
double standVolume(double siteIndex, double crownClosure, double vaf, bool residual, double utilization, double age);

// The result of one batch: the output and error file texts (CR LF lines).
struct BatchResult {
    std::string output;
    std::string errors;
    int errorLines = 0;
};
// Runs every stand line of the input text through the definitions.
BatchResult runBatch(std::string_view input, const LineDefs& defs);

// The program: -I input -O output -E errorfile -BATCHPROCESS linedef, in
// any order, option names in any case, paths relative to the current
// folder. Usage problems go to the diagnostics text (the caller prints it
// on stderr).
int morvMain(const std::vector<std::string>& args, std::string& diagnostics);

}  // namespace morv
