// Loading every page of a many-page TIFF in turn through the generic reader, for files of 1000
// to 32000 small pages, reported in pages per second (items processed). Each page is read from
// where the reader stands, so the rate stays the same however long the file is; a reader that
// walked the chain of directories from the first page for every page would slow down in
// proportion to the page count.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>

#include "QarnImgFmt.h"

namespace {

// One file per page count, written once and removed at the end of the program.
class page_files {
public:
    ~page_files() {
        for (const auto& entry : paths_) ::unlink(entry.second.c_str());
        if (!folder_.empty()) ::rmdir(folder_.c_str());
    }
    const std::string& file_of(LumoUInt pages) {
        auto found = paths_.find(pages);
        if (found != paths_.end()) return found->second;
        std::string& path = paths_[pages];
        if (folder_.empty() && !make_folder()) return path;
        std::string name = folder_ + "/pages-" + std::to_string(pages) + ".tif";
        if (write(name, pages)) path = name;
        return path;
    }

private:
    bool make_folder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/bench-tiff-XXXXXX";
        if (!::mkdtemp(&pattern[0])) return false;
        folder_ = pattern;
        return true;
    }
    static bool write(const std::string& path, LumoUInt pages) {
        LumoImage page = nullptr;
        if (LumoBase_CreateImage(16, 8, LUMO_IMAGE_GRAY, LUMO_ORIGIN_TOP_LEFT, &page)) return false;
        LumoImageWriter writer = nullptr;
        bool ok = LumoImgFmt_OpenImageWriter(path.c_str(), 0, &writer) == 0;
        for (LumoUInt i = 0; ok && i < pages; ++i)
            ok = LumoImgFmt_SaveImageToWriter(writer, page, nullptr) == 0;
        if (writer) ok = LumoImgFmt_CloseImageWriter(writer) == 0 && ok;
        LumoBase_DestroyImage(page);
        return ok;
    }

    std::string folder_;
    std::map<LumoUInt, std::string> paths_;
};

page_files& files() {
    static page_files all;
    return all;
}

void BM_TiffEveryPageInTurn(benchmark::State& state) {
    const LumoUInt pages = LumoUInt(state.range(0));
    const std::string& path = files().file_of(pages);
    if (path.empty()) {
        state.SkipWithError("file not written");
        return;
    }
    for (auto _ : state) {
        LumoImageReader reader = nullptr;
        if (LumoImgFmt_OpenImageReader(path.c_str(), 0, &reader) != 0) {
            state.SkipWithError("file not opened");
            break;
        }
        bool ok = true;
        for (LumoUInt i = 0; ok && i < pages; ++i) {
            LumoImage image = nullptr;
            ok = LumoImgFmt_LoadImageFromReader(reader, i, nullptr, 0, 0, &image) == 0;
            LumoBase_DestroyImage(image);
        }
        LumoImgFmt_CloseImageReader(reader);
        if (!ok) {
            state.SkipWithError("page not loaded");
            break;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * pages);
}

}  // namespace

BENCHMARK(BM_TiffEveryPageInTurn)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Arg(32000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
