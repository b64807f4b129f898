// A main() in comments is none: int main() { return 0; }
/*
int main() { return 0; }
*/
void Run() {
    const int n = 1'000;
    (void)n;
}
