// A program that holds its standard streams first.
#include "fileio.h"

int main(int argc, char** argv) {
    fileio::HoldStandardStreams();  // before any file takes descriptor 0, 1 or 2
    return argc > 1 && argv[1] ? 0 : 1;
}
