// A small program that carries the setup program's mark and nothing else of it: what
// kvpack exe and verify take for the setup program, in every build (the sanitized
// setup program is too large to go in front of a package).
int main() { return 0; }
