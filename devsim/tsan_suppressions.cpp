// Under ThreadSanitizer: the simulator encodes its sheets through OpenCV, whose worker pool (TBB)
// and whose one-time codec registration inside GDAL (two internal mutexes taken in both orders,
// all in one thread) report from inside those uninstrumented libraries. The simulator carries
// these itself, so that every test that starts it under the thread checker can leave it alone.
extern "C" __attribute__((visibility("default"), used)) const char* __tsan_default_suppressions() {
    return "race:libtbb.so\n"
           "deadlock:libgdal.so\n"
           "deadlock:CPLAcquireMutex\n"
           "deadlock:CPLCreateOrAcquireMutexEx\n";
}
