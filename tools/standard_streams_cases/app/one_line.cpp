// One line.
int main(int, char**) {
    fileio::HoldStandardStreams();
    return 0;
}
