// Planted calls of the helpers of helpers.h: a call of one that writes
// where its caller says is a write of its own.
#include "helpers.h"

struct Report {
    void WriteText(const std::string& title);
};

void Calls(const std::string& path, Report& report) {
    WriteText(path, "first");             // caught
    WriteLines(path + ".txt", "second");  // caught
    WriteText(path, "third");             // named-write: the run's own report, named by the run
    WriteScratch("rows.txt", "fourth");
    if (Writable(path)) report.WriteText("fifth");
}
