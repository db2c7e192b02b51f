// Under ThreadSanitizer: the host programs run the real access layer and driver in process, whose
// pipeline encodes through OpenCV; its worker pool (TBB) and the one-time codec registration
// inside GDAL (two internal mutexes taken in both orders, all in one thread) report from inside
// those uninstrumented libraries only.
extern "C" __attribute__((visibility("default"), used)) const char* __tsan_default_suppressions() {
    return "race:libtbb.so\n"
           "deadlock:libgdal.so\n"
           "deadlock:CPLAcquireMutex\n"
           "deadlock:CPLCreateOrAcquireMutexEx\n";
}
