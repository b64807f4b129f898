// A bench's main is no program of the suite.
int main() { return 0; }
