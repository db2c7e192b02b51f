// Under ThreadSanitizer: the image libraries the driver, its pipeline and the simulator call are
// not instrumented. OpenCV's worker pool (TBB) and the one-time codec registration inside GDAL
// (whose two internal mutexes it takes in both orders) are reported from inside those libraries
// only; they are suppressed for every driver test program.
extern "C" __attribute__((visibility("default"), used)) const char* __tsan_default_suppressions() {
    return "race:libtbb.so\n"
           "deadlock:libgdal.so\n"
           "deadlock:CPLAcquireMutex\n"
           "deadlock:CPLCreateOrAcquireMutexEx\n";
}
