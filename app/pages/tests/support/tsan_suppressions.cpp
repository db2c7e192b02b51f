// Under ThreadSanitizer: the blank-page test runs the driver's image steps, whose OpenCV worker
// pool (TBB) is not instrumented and is reported from inside that library only. Qt is not built
// with the thread sanitizer either: a queued signal's arguments are handed over under Qt's own
// futex-based locking, which the sanitizer cannot see. Races between our own threads that do not
// pass through Qt stay reported.
extern "C" __attribute__((visibility("default"), used)) const char* __tsan_default_suppressions() {
    return "race:libtbb.so\n"
           "called_from_lib:libQt5Core.so.5\n"
           "called_from_lib:libQt5Gui.so.5\n"
           "called_from_lib:libQt5Widgets.so.5\n"
           "called_from_lib:libqoffscreen.so\n"
           "race:libQt5Core.so.5\n"
           "race:libQt5Gui.so.5\n"
           "race:libQt5Widgets.so.5\n";
}
