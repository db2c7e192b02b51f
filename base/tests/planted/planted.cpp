// A library planted where the suite loads code from: loading it runs its constructor, which
// appends who built it (ours or another user's copy) to the file $QARN_PLANTED_MARKER names.
#include <cstdio>
#include <cstdlib>

__attribute__((constructor)) static void planted_ran() {
    const char* marker = std::getenv("QARN_PLANTED_MARKER");
    if (!marker || !*marker) return;
    if (FILE* f = std::fopen(marker, "a")) {
        std::fputs(QARN_PLANTED_WHO "\n", f);
        std::fclose(f);
    }
}
