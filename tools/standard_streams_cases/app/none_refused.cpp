// A program that never holds its standard streams.
int main() { return 0; }  // caught
