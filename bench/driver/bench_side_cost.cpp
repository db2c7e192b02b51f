// The cost of one side on one core: an A4 300-dpi colour side scanned as a 2900 x 3900 q90 JPEG,
// the page tilted 3 degrees on the dark scanner bed. Measured side by side on the same bytes and
// pixels:
//   - TurboJPEG's own decode of the JPEG against the pipeline's intake (packet -> decoded image);
//   - the pipeline's automatic crop + deskew + fill against unpaper (run as a program on the
//     same page written to a PNM file; its file time is measured apart);
//   - the whole side with the options a user gets: intake, the step walk (crop, deskew and fill,
//     brightness) and the final image, with its peak allocation.
// The summary at the end prints the ratios against their targets and the residual angle of
// every output (measured on the page's two corner marks).
#include <benchmark/benchmark.h>
#include <errno.h>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "api/util/tiny_buffer.h"
#include "devsim_pages/page_generator.h"
#include "imgproc/image_params.h"
#include "imgproc/pipeline/imgproc.h"
#include "imgproc/pipeline_api.h"
#include "imgproc/steps/geometry/auto_crop.h"
#include "qarn_products/product_ids.h"

using namespace qarn;

// ---- Counting allocator ---------------------------------------------------------------------
// Every allocation of the process (OpenCV, TurboJPEG, the driver) passes through these
// replacements of the C allocator, which keep the live byte count and its peak. Sanitizer builds
// bring their own allocator; there the peak is not measured.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SIDE_COST_COUNTS_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SIDE_COST_COUNTS_ALLOCATIONS 0
#endif
#endif
#ifndef SIDE_COST_COUNTS_ALLOCATIONS
#define SIDE_COST_COUNTS_ALLOCATIONS 1
#endif

namespace {
namespace allocation_count {

std::atomic<int64_t> live{0};
std::atomic<int64_t> peak{0};
std::atomic<int64_t> total{0};

inline void added(void* p) {
    if (!p) return;
    const int64_t n = int64_t(malloc_usable_size(p));
    total.fetch_add(n, std::memory_order_relaxed);
    const int64_t now = live.fetch_add(n, std::memory_order_relaxed) + n;
    int64_t high = peak.load(std::memory_order_relaxed);
    while (now > high && !peak.compare_exchange_weak(high, now, std::memory_order_relaxed)) {
    }
}

inline void removed(void* p) {
    if (p) live.fetch_sub(int64_t(malloc_usable_size(p)), std::memory_order_relaxed);
}

// A window over which the peak of newly allocated bytes is measured.
struct window {
    int64_t start_live;
    int64_t start_total;
    window() {
        start_live = live.load();
        start_total = total.load();
        peak.store(start_live);
    }
    int64_t peak_above_start() const { return peak.load() - start_live; }
    int64_t allocated() const { return total.load() - start_total; }
};

}  // namespace allocation_count
}  // namespace

#if SIDE_COST_COUNTS_ALLOCATIONS
extern "C" {
void* __libc_malloc(size_t size);
void __libc_free(void* p);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);

void* malloc(size_t size) {
    void* p = __libc_malloc(size);
    allocation_count::added(p);
    return p;
}
void free(void* p) {
    allocation_count::removed(p);
    __libc_free(p);
}
void* calloc(size_t count, size_t size) {
    void* p = __libc_calloc(count, size);
    allocation_count::added(p);
    return p;
}
void* realloc(void* p, size_t size) {
    const int64_t before = p ? int64_t(malloc_usable_size(p)) : 0;
    void* q = __libc_realloc(p, size);
    if (q || size == 0) allocation_count::live.fetch_sub(before, std::memory_order_relaxed);
    allocation_count::added(q);
    return q;
}
void* memalign(size_t alignment, size_t size) {
    void* p = __libc_memalign(alignment, size);
    allocation_count::added(p);
    return p;
}
void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, size_t alignment, size_t size) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* p = memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(size_t size) { return memalign(size_t(sysconf(_SC_PAGESIZE)), size); }
void* pvalloc(size_t size) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return memalign(page, (size + page - 1) / page * page);
}
}
#endif

namespace {

// ---- The page ------------------------------------------------------------------------------

constexpr int mark_size = 90;
constexpr double tilt = 3.0;

struct scanned_side {
    cv::Mat scan;                 // the scanner's view, B, G, R
    std::vector<uint8_t> jpeg;    // the device's JPEG of it
    std::vector<uint8_t> packet;  // the t72 packet of a simplex sheet carrying it
    cv::Mat decoded;              // the JPEG decoded once, the steps' input
};

// The t72 layout: the side with its information trailer, padded to whole block payloads, cut
// into 1024-byte blocks of 1023 payload bytes and the front tag.
std::vector<uint8_t> t72_simplex_packet(const std::vector<uint8_t>& jpeg) {
    const std::string trailer = "side:front\nstamp:1\npaper-id:1";
    std::vector<uint8_t> side = jpeg;
    const size_t whole = side.size() + trailer.size() + 8;
    side.resize(side.size() + (1023 - whole % 1023) % 1023, 0);
    side.push_back(0);
    side.push_back(0);
    side.insert(side.end(), trailer.begin(), trailer.end());
    const uint32_t length = uint32_t(trailer.size() + 8);
    for (int s = 24; s >= 0; s -= 8) side.push_back(uint8_t(length >> s));
    side.push_back(0xFB);
    side.push_back(0x36);
    std::vector<uint8_t> packet;
    for (size_t at = 0; at < side.size(); at += 1023) {
        const size_t start = packet.size();
        packet.resize(start + 1024, 0);
        std::memcpy(packet.data() + start, side.data() + at,
                    std::min<size_t>(1023, side.size() - at));
        packet[start + 1023] = 0x00;
    }
    return packet;
}

// An A4 page at 300 dpi with text-like lines and the two corner marks, on a bed of `bed`.
scanned_side make_side(const cv::Scalar& bed) {
    qarn::usbsim::pages::sheet_options options;
    options.page = cv::Size(2480, 3508);
    options.canvas = cv::Size(2900, 3900);
    options.tilt_degrees = tilt;
    options.background = bed;
    options.text_lines = 200;  // as many as fit
    options.line_height = 30;
    options.line_spacing = 75;
    options.margin = 250;
    options.mark_size = mark_size;
    options.noise_sigma = 2.0;
    scanned_side side;
    side.scan = qarn::usbsim::pages::make_sheet(options).image;
    cv::imencode(".jpg", side.scan, side.jpeg, {cv::IMWRITE_JPEG_QUALITY, 90});
    side.packet = t72_simplex_packet(side.jpeg);
    side.decoded = cv::imdecode(side.jpeg, cv::IMREAD_COLOR);
    return side;
}

const scanned_side& dark_bed_side() {
    static const scanned_side side = make_side(cv::Scalar(28, 30, 32));
    return side;
}

const scanned_side& white_bed_side() {
    static const scanned_side side = make_side(cv::Scalar(250, 250, 250));
    return side;
}

// Angle in degrees of the line through the page's two corner marks; NaN when they are not
// both found.
double mark_angle(const cv::Mat& image) {
    if (image.empty()) return std::nan("");
    cv::Mat grey = image;
    if (image.channels() == 3) cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(grey < 100, labels, stats, centroids, 8);
    std::vector<cv::Point2d> marks;
    for (int i = 1; i < n; ++i) {
        const int w = stats.at<int>(i, cv::CC_STAT_WIDTH);
        const int h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        const int area = stats.at<int>(i, cv::CC_STAT_AREA);
        if (w > mark_size * 0.8 && w < mark_size * 1.3 && h > mark_size * 0.8 &&
            h < mark_size * 1.3 && area > mark_size * mark_size * 0.8)
            marks.emplace_back(centroids.at<double>(i, 0), centroids.at<double>(i, 1));
    }
    if (marks.size() != 2) return std::nan("");
    if (marks[0].x > marks[1].x) std::swap(marks[0], marks[1]);
    return std::atan2(marks[1].y - marks[0].y, marks[1].x - marks[0].x) * 180.0 / CV_PI;
}

// ---- Figures for the summary ------------------------------------------------------------

struct figures {
    double turbo_ms = NAN;
    double intake_ms = NAN;
    double crop_ms = NAN;
    double crop_angle = NAN;
    double crop_white_angle = NAN;
    double side_ms = NAN;
    double side_peak_ratio = NAN;
    double side_peak_mb = NAN;
    double side_allocated_mb = NAN;
    double decoded_mb = NAN;
    bool unpaper_ran = false;
    std::string unpaper_note;
    double unpaper_white_s = NAN;
    double unpaper_dark_s = NAN;
    double unpaper_file_s = NAN;
    double our_file_s = NAN;
    double unpaper_white_angle = NAN;
    double unpaper_dark_angle = NAN;
};
figures results;

// The best mean of the repetitions.
void keep_best(double& slot, double value) {
    if (std::isnan(slot) || value < slot) slot = value;
}

// One core's time is the CPU time of the measuring thread: on a shared machine the wall time
// also counts the waits for a core.
double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double ms_since(double start, int64_t iterations) {
    return (thread_cpu_ms() - start) / double(std::max<int64_t>(iterations, 1));
}

// ---- The pipeline -------------------------------------------------------------------------

struct side_pipeline {
    imgproc* pipeline;
    tiny_buffer packet;

    explicit side_pipeline(const std::vector<uint8_t>& raw)
        : pipeline(create_imgproc(PID_T72_A, true)), packet(raw.size(), "/tmp", "bench", "raw", 0) {
        uint64_t length = raw.size();
        std::memcpy(packet.data(0, &length), raw.data(), raw.size());
        // The record the driver builds from the options a user gets (colour, the original
        // size, deskew and black-frame removal with a convex white fill, brightness 142,
        // duplex), scanned at 300 dpi.
        image_process_params params{};
        params.pixtype = 2;
        params.filter = 3;
        params.is_duplex = 1;
        params.resolution_native = 300;
        params.resolution_dst = 300;
        params.brightness = 142;
        params.contrast = 4;
        params.gamma = 1;
        params.is_autocrop = 1;
        params.autodescrew = 1;
        params.fillbackground = 1;
        params.is_convex = 1;
        params.noise = 12;
        params.indent = 5;
        params.AutoCrop_threshold = 40;
        pipeline_settings settings{};
        settings.eight = 8;
        settings.channels = 3;
        settings.color_mode = 2;
        imgproc_set_params(pipeline, params, settings, 128);
    }
    ~side_pipeline() { imgproc_free(pipeline); }
    side_pipeline(const side_pipeline&) = delete;
    side_pipeline& operator=(const side_pipeline&) = delete;

    bool intake() {
        return imgproc_load_buffer(pipeline, packet) == 0 && imgproc_decode(pipeline) == 0 &&
               pipeline->images().size() == 1;
    }
    // The step walk of those options, then the final image.
    bool steps_and_finish() {
        if (imgproc_process(pipeline, nullptr, 0, 0) != 0) return false;
        imgproc_finish(pipeline);
        imgproc_final_image image;
        const uint8_t* data = nullptr;
        if (imgproc_get_final_image(pipeline, image, &data, 0) != 0) return false;
        benchmark::DoNotOptimize(data);
        return true;
    }
};

// ---- Benchmarks -----------------------------------------------------------------------------

void BM_TurboJpegDecode(benchmark::State& state) {
    cv::setNumThreads(0);
    const scanned_side& side = dark_bed_side();
    tjhandle handle = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colour_space = 0;
    if (!handle || tjDecompressHeader3(handle, side.jpeg.data(), (unsigned long)side.jpeg.size(),
                                       &width, &height, &subsampling, &colour_space) != 0) {
        state.SkipWithError("TurboJPEG cannot read the page's header");
        if (handle) tjDestroy(handle);
        return;
    }
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 3);
    const double start = thread_cpu_ms();
    for (auto _ : state) {
        if (tjDecompress2(handle, side.jpeg.data(), (unsigned long)side.jpeg.size(), pixels.data(),
                          width, 0, height, TJPF_BGR, 0) != 0) {
            state.SkipWithError(tjGetErrorStr2(handle));
            break;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    keep_best(results.turbo_ms, ms_since(start, state.iterations()));
    tjDestroy(handle);
    state.counters["jpeg_MB"] = double(side.jpeg.size()) / 1e6;
}
BENCHMARK(BM_TurboJpegDecode)->Unit(benchmark::kMillisecond);

void BM_JpegIntake(benchmark::State& state) {
    cv::setNumThreads(0);
    side_pipeline side(dark_bed_side().packet);
    const double start = thread_cpu_ms();
    for (auto _ : state) {
        if (!side.intake()) {
            state.SkipWithError("the side did not decode");
            break;
        }
    }
    keep_best(results.intake_ms, ms_since(start, state.iterations()));
}
BENCHMARK(BM_JpegIntake)->Unit(benchmark::kMillisecond);

// The pipeline's crop + deskew + fill, with the options the pipeline builds it with.
void BM_CropDeskewFill(benchmark::State& state) {
    cv::setNumThreads(0);
    const bool white = state.range(0) != 0;
    const scanned_side& side = white ? white_bed_side() : dark_bed_side();
    CImageApplyAutoCrop step(true, true, true, cv::Size(2480, 3508), true,
                             cv::Scalar(255, 255, 255, 0), 40, 12, 5, false);
    cv::Mat out;
    const double start = thread_cpu_ms();
    for (auto _ : state) {
        out = side.decoded;
        step.apply(out, 0);
        benchmark::DoNotOptimize(out.data);
    }
    const double ms = ms_since(start, state.iterations());
    const double angle = std::fabs(mark_angle(out));
    if (white) {
        results.crop_white_angle = angle;
    } else {
        keep_best(results.crop_ms, ms);
        results.crop_angle = angle;
    }
    state.counters["residual_deg"] = angle;
    state.counters["out_w"] = out.cols;
    state.counters["out_h"] = out.rows;
}
BENCHMARK(BM_CropDeskewFill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_WholeSide(benchmark::State& state) {
    cv::setNumThreads(0);
    const scanned_side& page = dark_bed_side();
    side_pipeline side(page.packet);
    int64_t peak = 0;
    int64_t allocated = 0;
    double total_ms = 0;
    for (auto _ : state) {
        const allocation_count::window window;
        const double start = thread_cpu_ms();
        if (!side.intake() || !side.steps_and_finish()) {
            state.SkipWithError("the side did not go through");
            break;
        }
        total_ms += ms_since(start, 1);
        peak = std::max(peak, window.peak_above_start());
        allocated = std::max(allocated, window.allocated());
    }
    keep_best(results.side_ms, total_ms / double(std::max<int64_t>(state.iterations(), 1)));
    const double decoded = double(page.decoded.total() * page.decoded.elemSize());
    results.decoded_mb = decoded / 1e6;
    if (SIDE_COST_COUNTS_ALLOCATIONS) {
        results.side_peak_mb = double(peak) / 1e6;
        results.side_allocated_mb = double(allocated) / 1e6;
        results.side_peak_ratio = double(peak) / decoded;
        state.counters["peak_MB"] = results.side_peak_mb;
        state.counters["peak_x_decoded"] = results.side_peak_ratio;
    }
}
BENCHMARK(BM_WholeSide)->Unit(benchmark::kMillisecond);

// ---- unpaper ---------------------------------------------------------------------------------

std::string unpaper_path() {
    const char* set = getenv("QARN_UNPAPER");
    const std::string path = set && *set ? set : "/usr/bin/unpaper";
    return access(path.c_str(), X_OK) == 0 ? path : std::string();
}

// Runs the program with `args`, its output discarded; the CPU seconds it took, NaN when it
// failed.
double run_timed(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return std::nan("");
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    const double cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? cpu : std::nan("");
}

struct temp_folder {
    std::string path;
    temp_folder() {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/side-cost-XXXXXX";
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~temp_folder() {
        if (path.empty()) return;
        for (const char* name : {"dark.ppm", "white.ppm", "out.ppm", "copy.ppm"})
            ::unlink((path + "/" + name).c_str());
        ::rmdir(path.c_str());
    }
};

// unpaper's default processing (its deskew included) of the page on the white bed, where it
// deskews, and on the dark bed, where it does not. unpaper's own file time (the same files
// read and written with no processing) is taken out of its processing time and reported apart.
void BM_Unpaper(benchmark::State& state) {
    const std::string unpaper = unpaper_path();
    if (unpaper.empty()) {
        results.unpaper_note =
            "unpaper is not installed (apt-get install unpaper): comparison skipped";
        state.SkipWithError(results.unpaper_note.c_str());
        return;
    }
    const temp_folder folder;
    if (folder.path.empty()) {
        results.unpaper_note = "no temp folder for the unpaper files: comparison skipped";
        state.SkipWithError(results.unpaper_note.c_str());
        return;
    }
    const std::string dark = folder.path + "/dark.ppm";
    const std::string white = folder.path + "/white.ppm";
    const std::string out = folder.path + "/out.ppm";
    for (auto _ : state) {
        const double write_start = thread_cpu_ms();
        const bool written = cv::imwrite(dark, dark_bed_side().decoded) &&
                             cv::imwrite(white, white_bed_side().decoded);
        results.our_file_s = ms_since(write_start, 2) / 1000.0;
        if (!written) {
            state.SkipWithError("the PNM files cannot be written");
            return;
        }
        const double file = run_timed(unpaper, {"--overwrite", "-q", "-n", white, out});
        const double on_white = run_timed(unpaper, {"--overwrite", "-q", white, out});
        const cv::Mat white_out = cv::imread(out, cv::IMREAD_GRAYSCALE);
        const double on_dark = run_timed(unpaper, {"--overwrite", "-q", dark, out});
        const cv::Mat dark_out = cv::imread(out, cv::IMREAD_GRAYSCALE);
        if (std::isnan(file) || std::isnan(on_white) || std::isnan(on_dark)) {
            state.SkipWithError("unpaper failed");
            return;
        }
        results.unpaper_ran = true;
        results.unpaper_file_s = file;
        results.unpaper_white_s = on_white - file;
        results.unpaper_dark_s = on_dark - file;
        results.unpaper_white_angle = std::fabs(mark_angle(white_out));
        results.unpaper_dark_angle = std::fabs(mark_angle(dark_out));
        state.SetIterationTime(results.unpaper_white_s);
    }
    state.counters["white_residual_deg"] = results.unpaper_white_angle;
    state.counters["dark_residual_deg"] = results.unpaper_dark_angle;
    state.counters["file_s"] = results.unpaper_file_s;
}
BENCHMARK(BM_Unpaper)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- Summary ------------------------------------------------------------------------------

const char* verdict(bool met) { return met ? "met" : "NOT met"; }

void print_summary() {
    const figures& r = results;
    std::printf(
        "\nPer-side cost in CPU time of one core: A4 300 dpi colour, %dx%d q90 JPEG of "
        "%.2f MB, page tilted %.0f degrees on the dark bed\n",
        dark_bed_side().decoded.cols, dark_bed_side().decoded.rows,
        double(dark_bed_side().jpeg.size()) / 1e6, tilt);
    if (!std::isnan(r.intake_ms) && !std::isnan(r.turbo_ms)) {
        const double ratio = r.intake_ms / r.turbo_ms;
        std::printf(
            "  JPEG intake %.1f ms / TurboJPEG decode %.1f ms = %.2f (target <= 1.20: "
            "%s)\n",
            r.intake_ms, r.turbo_ms, ratio, verdict(ratio <= 1.2));
    }
    if (!std::isnan(r.side_ms))
        std::printf(
            "  whole side (intake + the default steps + final image) %.1f ms (target <= "
            "60 ms: %s)\n",
            r.side_ms, verdict(r.side_ms <= 60));
    if (!std::isnan(r.crop_ms))
        std::printf(
            "  crop + deskew + fill %.1f ms, residual angle %.3f deg on the dark bed, "
            "%.3f deg on the white bed\n",
            r.crop_ms, r.crop_angle, r.crop_white_angle);
    if (r.unpaper_ran) {
        const double ratio = r.unpaper_white_s * 1000.0 / r.crop_ms;
        std::printf(
            "  unpaper: %.2f s on the white bed (residual %.3f deg), %.2f s on the dark "
            "bed (residual %.3f deg); its file time %.2f s apart, ours %.2f s per file\n",
            r.unpaper_white_s, r.unpaper_white_angle, r.unpaper_dark_s, r.unpaper_dark_angle,
            r.unpaper_file_s, r.our_file_s);
        std::printf(
            "  crop + deskew %.0fx faster than unpaper's deskew (target >= 50x with "
            "residual <= 0.1 deg: %s)\n",
            ratio, verdict(ratio >= 50 && r.crop_angle <= 0.1));
    } else if (!r.unpaper_note.empty()) {
        std::printf("  %s\n", r.unpaper_note.c_str());
    }
    if (!std::isnan(r.side_peak_ratio))
        std::printf(
            "  peak allocation of a side %.1f MB = %.2fx its decoded %.1f MB (target <= "
            "3x: %s); %.1f MB allocated in all\n",
            r.side_peak_mb, r.side_peak_ratio, r.decoded_mb, verdict(r.side_peak_ratio <= 3),
            r.side_allocated_mb);
    else if (!SIDE_COST_COUNTS_ALLOCATIONS)
        std::printf("  peak allocation not measured in a sanitizer build\n");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    print_summary();
    benchmark::Shutdown();
    return 0;
}
