// The page list with 1,000 scanned pages: the longest time the GUI thread is held while the
// pages go in and their thumbnails decode on the pools (the aim is 16 ms, one frame). Counters:
// max_stall_ms, the longest single hold of the GUI thread until every thumbnail is drawn (the add
// call, or one event-loop pass with the add call of that pass when pages are added one by one);
// add_call_ms, the longest add call; add_stall_ms, the longest hold while the add is under way
// (its call and the passes that add the rest in slices); all_drawn_s, the time until the last
// picture arrived and was painted; paint_ms, one full paint of the list once all are in;
// max_stall_cpu_ms, the longest such hold in the GUI thread's own CPU time (on a loaded machine
// the others include the waits for a free core); max_stall_runq_ms, the time the longest hold
// spent runnable waiting for a core (the rest beyond its CPU time it was blocked). Two
// ways of adding: all pages in one call, as opening many files does, and one page per event-loop
// pass, as pages arrive from a scan.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

#include "QarnImgFmt.h"
#include "pagelist/lumo_thumbnail.h"

namespace {

constexpr int kPages = 1000;
constexpr int kWidth = 1240;  // an A4 page at 150 DPI
constexpr int kHeight = 1754;

QApplication& app() {
    static int argc = 1;
    static char name[] = "bench_pagelist";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication instance(argc, argv);
    return instance;
}

// One scanned-looking JPEG page, copied under 1,000 names (each decoded on its own).
const std::vector<QString>& pageFiles() {
    static QTemporaryDir dir(QDir::tempPath() + "/bench-pagelist-XXXXXX");
    static std::vector<QString> files;
    if (!files.empty() || !dir.isValid()) return files;
    LumoImage page = nullptr;
    if (LumoBase_CreateImage(kWidth, kHeight, LUMO_IMAGE_RGB, LUMO_ORIGIN_TOP_LEFT, &page))
        return files;
    LumoImageInfo info{};
    unsigned char* data = nullptr;
    LumoBase_GetImageInfo(page, &info);
    LumoBase_GetImageData(page, &data);
    for (int y = 0; y < kHeight; ++y) {
        unsigned char* row = data + static_cast<size_t>(y) * info.widthStep;
        for (int x = 0; x < kWidth; ++x) {
            const bool text =
                (y / 30) % 2 == 0 && ((x * 7 + y * 3) % 19) < 5 && x > 100 && x < kWidth - 100;
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = text ? 30 : 235;
        }
    }
    LumoImgFmtSaveInfo save{};
    save.jpegQuality = 100;  // as the scan intake writes its pages
    const QString first = dir.filePath("page0000.jpg");
    const bool saved =
        LumoImgFmt_SaveImage(page, LUMO_IMGFMT_JPEG, &save, QFile::encodeName(first)) == LUMO_OK;
    LumoBase_DestroyImage(page);
    if (!saved) return files;
    files.push_back(first);
    for (int i = 1; i < kPages; ++i) {
        const QString name = dir.filePath(QString("page%1.jpg").arg(i, 4, 10, QChar('0')));
        if (!QFile::copy(first, name)) break;
        files.push_back(name);
    }
    return files;
}

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The time this thread has spent runnable waiting for a core, from the scheduler's own account
// (0 where the kernel keeps none).
double threadRunQueueMs() {
    QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = stat.readAll().simplified().split(' ');
    return fields.size() >= 2 ? fields[1].toDouble() / 1e6 : 0;
}

bool allDecoded(const LumoThumbnail& list) {
    for (int i = 0; i < list.getItemCount(); ++i)
        if (list.isItemDecoding(i)) return false;
    return true;
}

// What a running application has done once already (the readers' and fonts' first use): one page
// added, decoded and painted on a list of its own.
void warmUp(const QString& file) {
    static bool done = false;
    if (done) return;
    done = true;
    LumoThumbnail list;
    list.resize(200, 900);
    list.show();
    list.addItem(file);
    while (!allDecoded(list)) QApplication::processEvents();
    list.repaint();
}

void BM_PageListGuiStall(benchmark::State& state) {
    app();
    const std::vector<QString>& files = pageFiles();
    if (static_cast<int>(files.size()) != kPages) {
        state.SkipWithError("page files not written");
        return;
    }
    warmUp(files.front());
    const bool oneCall = state.range(0) == 0;
    double maxStall = 0, maxStallCpu = 0, maxStallRunQueue = 0, addCallMs = 0, addStallMs = 0,
           allDrawnS = 0, paintMs = 0;
    for (auto _ : state) {
        auto list = std::make_unique<LumoThumbnail>();
        list->setLayoutType(LumoThumbnail::VerticalStrip);
        list->resize(200, 900);
        list->show();
        QApplication::processEvents();
        QElapsedTimer total, pass;
        total.start();
        addCallMs = addStallMs = maxStall = maxStallCpu = maxStallRunQueue = 0;
        size_t next = 0;
        if (oneCall) {
            const double cpu = threadCpuMs();
            const double runQueue = threadRunQueueMs();
            pass.start();
            list->addItems(files);
            addCallMs = addStallMs = maxStall = pass.nsecsElapsed() / 1e6;
            maxStallCpu = threadCpuMs() - cpu;
            maxStallRunQueue = threadRunQueueMs() - runQueue;
            next = files.size();
        }
        // The GUI thread's passes until the last picture is in and painted: each one is a stall.
        bool drawn = false;
        while (!drawn) {
            drawn = next == files.size() && !list->isAddPending() && allDecoded(*list);
            const bool adding = next < files.size() || list->isAddPending();
            const double cpu = threadCpuMs();
            const double runQueue = threadRunQueueMs();
            pass.start();
            if (next < files.size()) {
                QElapsedTimer add;
                add.start();
                list->addItem(files[next++]);
                addCallMs = std::max(addCallMs, add.nsecsElapsed() / 1e6);
            }
            QApplication::processEvents();
            const double ms = pass.nsecsElapsed() / 1e6;
            if (ms > maxStall) maxStallRunQueue = threadRunQueueMs() - runQueue;
            maxStall = std::max(maxStall, ms);
            maxStallCpu = std::max(maxStallCpu, threadCpuMs() - cpu);
            if (adding) addStallMs = std::max(addStallMs, ms);
        }
        allDrawnS = total.nsecsElapsed() / 1e9;
        pass.start();
        list->repaint();
        paintMs = pass.nsecsElapsed() / 1e6;
        list.reset();
        QApplication::processEvents();
    }
    state.counters["max_stall_ms"] = maxStall;
    state.counters["max_stall_cpu_ms"] = maxStallCpu;
    state.counters["max_stall_runq_ms"] = maxStallRunQueue;
    state.counters["add_call_ms"] = addCallMs;
    state.counters["add_stall_ms"] = addStallMs;
    state.counters["all_drawn_s"] = allDrawnS;
    state.counters["paint_ms"] = paintMs;
    state.counters["target_ms"] = 16;
}

BENCHMARK(BM_PageListGuiStall)
    ->ArgName("per_page")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
