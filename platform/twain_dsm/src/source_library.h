// One loaded source file: dlopen by full path, its DS_Entry, dlclose when the last user lets go.
#ifndef QARN_TWAIN_DSM_SOURCE_LIBRARY_H
#define QARN_TWAIN_DSM_SOURCE_LIBRARY_H

#include <qarn_twain/twain.h>

#include <memory>
#include <string>

namespace qarn::twain {

using DsEntryProc = TW_UINT16 (*)(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                                  TW_MEMREF data);

class SourceLibrary {
public:
    // Null when the file does not load or exports no DS_Entry (logged).
    static std::shared_ptr<SourceLibrary> load(const std::string& path);
    ~SourceLibrary();
    SourceLibrary(const SourceLibrary&) = delete;
    SourceLibrary& operator=(const SourceLibrary&) = delete;

    TW_UINT16 call(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                   TW_MEMREF data) const {
        return entry_(origin, dg, dat, msg, data);
    }
    const std::string& path() const { return path_; }
    // The file stays loaded after this object is gone: for a source still open when the
    // manager goes away, whose threads may still run its code.
    void keep_loaded() { keep_loaded_ = true; }

private:
    SourceLibrary(std::string path, void* handle, DsEntryProc entry)
        : path_(std::move(path)), handle_(handle), entry_(entry) {}
    std::string path_;
    void* handle_;
    DsEntryProc entry_;
    bool keep_loaded_ = false;
};

}  // namespace qarn::twain

#endif
