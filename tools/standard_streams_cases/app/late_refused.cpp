// A program that opens a file before it holds its standard streams.
#include <cstdio>

#include "fileio.h"

int main(int, char**) {  // caught
    std::FILE* log = std::fopen("run.log", "w");
    fileio::HoldStandardStreams();
    return log ? 0 : 1;
}
