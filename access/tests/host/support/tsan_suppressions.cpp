// Under ThreadSanitizer: the host programs run the real access layer and driver in process, whose
// pipeline encodes through OpenCV; its worker pool (TBB) and the one-time codec registration
// inside GDAL (two internal mutexes taken in both orders, all in one thread) report from inside
// those uninstrumented libraries only. The loader's own bookkeeping of thread-local storage
// (a thread's end freeing its vector while another thread grows its own for a library loaded at
// run time) is glibc's, not ours.
extern "C" __attribute__((visibility("default"), used)) const char* __tsan_default_suppressions() {
    return "race:libtbb.so\n"
           "deadlock:libgdal.so\n"
           "deadlock:CPLAcquireMutex\n"
           "deadlock:CPLCreateOrAcquireMutexEx\n"
           "race:_dl_deallocate_tls\n"
           "race:allocate_dtv_entry\n";
}
