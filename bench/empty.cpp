// The yardstick for start-up cost: a program that does nothing, built by the
// same toolchain with the same flags as the programs.
int main() { return 0; }
