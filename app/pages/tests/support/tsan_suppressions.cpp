// Under ThreadSanitizer: the blank-page test runs the driver's image steps, whose OpenCV worker
// pool (TBB) is not instrumented and is reported from inside that library only.
extern "C" __attribute__((visibility("default"), used)) const char* __tsan_default_suppressions() {
    return "race:libtbb.so\n";
}
