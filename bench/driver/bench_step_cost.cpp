// The time of each image step on one A4 300-dpi colour page (2480 x 3508, text lines, a red
// stamp, a halftone patch and ruled lines), beside the per-side benchmark. Every step runs on a
// fresh copy of the page; the copy is not timed. Steps with large tables (the HSV colour table)
// are built once, outside the timing, as the pipeline builds them once per run.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "imgproc/steps/adjust_colors.h"
#include "imgproc/steps/auto_tone.h"
#include "imgproc/steps/bw_binarize.h"
#include "imgproc/steps/channel.h"
#include "imgproc/steps/color_cast_correct.h"
#include "imgproc/steps/color_recognition.h"
#include "imgproc/steps/custom_gamma.h"
#include "imgproc/steps/detach_noise.h"
#include "imgproc/steps/dispersion.h"
#include "imgproc/steps/dogear_detection.h"
#include "imgproc/steps/fade_background.h"
#include "imgproc/steps/filter.h"
#include "imgproc/steps/hsv_correct.h"
#include "imgproc/steps/line_removal.h"
#include "imgproc/steps/multi_output.h"
#include "imgproc/steps/size_detection.h"
#include "imgproc/steps/texture_removal.h"

using namespace qarn;

namespace {

// Built on the first call and then shared by the whole run, so callers must not draw on it or pass
// it to code that writes in place. The drawing order matters where shapes overlap, since later
// ones cover earlier ones.
const cv::Mat& a4_page() {
    static const cv::Mat page = [] {
        cv::Mat m(3508, 2480, CV_8UC3, cv::Scalar(232, 236, 240));
        for (int y = 300; y < 3000; y += 70)
            cv::putText(m, "The quick brown fox jumps over the lazy dog 0123456789",
                        cv::Point(200, y), cv::FONT_HERSHEY_SIMPLEX, 1.6, cv::Scalar(30, 30, 30),
                        3);
        cv::circle(m, cv::Point(1900, 3200), 180, cv::Scalar(40, 40, 220), 12);
        // Dots of 2 x 2 pixels on a 4-pixel pitch cover a quarter of the patch.
        for (int y = 3050; y < 3400; y += 4)
            for (int x = 200; x < 900; x += 4) m(cv::Rect(x, y, 2, 2)).setTo(cv::Scalar::all(90));
        // With text baselines 70 apart from 300 and rules 140 apart from 250, the rule at 390 runs
        // 20 pixels below the baseline at 370 and 50 above the one at 440. The last rule, at 3050,
        // crosses the stamp's ring and the top row of the halftone.
        for (int y = 250; y < 3100; y += 140)
            m(cv::Rect(150, y, 2180, 3)).setTo(cv::Scalar::all(0));
        return m;
    }();
    return page;
}

const cv::Mat& a4_grey() {
    static const cv::Mat grey = [] {
        cv::Mat g;
        cv::cvtColor(a4_page(), g, cv::COLOR_BGR2GRAY);
        return g;
    }();
    return grey;
}

// The clone has to be deep: copying a cv::Mat shares its pixels, so a step working in place would
// change the static page for later iterations and benchmarks. One step object serves all
// iterations, so anything it keeps between calls carries over.
void run_step(benchmark::State& state, CImageApply& step, const cv::Mat& source) {
    for (auto _ : state) {
        state.PauseTiming();
        cv::Mat page = source.clone();
        state.ResumeTiming();
        step.apply(page, 0);
        benchmark::DoNotOptimize(page.data);
    }
}

// Holds a factory rather than a step, so filling the table at start-up constructs no step; `grey`
// picks the single-channel page as input.
struct step_case {
    const char* name;
    bool grey;
    std::function<std::shared_ptr<CImageApply>()> make;
};

// The arguments are captured by value because the returned function runs long after this call has
// ended.
template <typename T, typename... A>
std::function<std::shared_ptr<CImageApply>()> maker(A... args) {
    return [=] { return std::make_shared<T>(args...); };
}

const step_case cases[] = {
    {"AdjustColors", false, maker<CImageApplyAdjustColors>(20, 24, 1.2f)},
    {"AutoBrightness", false,
     [] { return std::make_shared<CImageApplyAutoBrightness>(2.0, cv::Size(8, 8)); }},
    {"AutoContrast", false, maker<CImageApplyAutoContrast>()},
    {"ChannelDropRed", false, maker<CImageApplyChannel>(0)},
    {"ColorCastCorrect", false, maker<CImageApplyColorCastCorrect>(2)},
    {"CustomGammaNone", false, [] { return std::make_shared<CImageApplyCustomGamma>(nullptr, 0); }},
    {"Sharpen", false, maker<CImageApplyFilter>(1, 30)},
    {"RemoveMoire", false, maker<CImageApplyFilter>(5, 30)},
    {"Dispersion", false, maker<CImageApplyDispersion>(0.15f, 0.806f, 0.484f, 0.35f)},
    {"FadeBackground", false, maker<CImageApplyFadeBackGroudColor>(20, 255, 40)},
    {"AnswerSheetRed", false,
     [] { return std::make_shared<CImageApplyHSVCorrect>(2, 0, 0xFFFFFFu, 255); }},
    {"BinarizeLocalMean", true, maker<CImageApplyBWBinaray>(0, 127, 51, 41)},
    {"BinarizeErrorDiffusion", true, maker<CImageApplyBWBinaray>(4, 127, 51, 41)},
    {"DetachNoise", true, maker<CImageApplyDetachNoise>(3)},
    {"TextureRemoval", true, maker<CImageApplyTextureRemoval>()},
    {"LineRemoval", true, maker<CImageApplyLineRemoval>(2, 75, 11, 5)},
    {"DogEarDetection", true, maker<CImageApplyDogEarDetection>(40.0, 1.0, 1.0, 50.0, 50.0)},
    {"ColorRecognition", false, maker<CImageApplyColorRecognition>(1)},
};

// This form of apply returns its result, so the loop keeps that value alive instead of going
// through run_step.
void BM_SizeDetection(benchmark::State& state) {
    CImageApplySizeDetection step(1, 70, 300);
    for (auto _ : state) benchmark::DoNotOptimize(step.apply(a4_grey()));
}
BENCHMARK(BM_SizeDetection)->Unit(benchmark::kMillisecond);

void BM_MultiOutput(benchmark::State& state) {
    IMageMulti step(0, 127, 0, 51, 41);
    for (auto _ : state) benchmark::DoNotOptimize(step.apply(a4_page()));
}
BENCHMARK(BM_MultiOutput)->Unit(benchmark::kMillisecond);

// Times construction and destruction alone, with the same arguments as the AnswerSheetRed case,
// whose timing leaves them out.
void BM_HSVTableBuild(benchmark::State& state) {
    for (auto _ : state) CImageApplyHSVCorrect step(2, 0, 0xFFFFFFu, 255);
}
BENCHMARK(BM_HSVTableBuild)->Unit(benchmark::kMillisecond);

// Runs during static initialisation, before main. It must stay below `cases`, because objects in
// one source file are initialised in order of definition and the loop would otherwise read empty
// entries.
const bool registered = [] {
    for (const step_case& c : cases) {
        benchmark::RegisterBenchmark((std::string("BM_Step/") + c.name).c_str(),
                                     [c](benchmark::State& state) {
                                         // Step and source page are both ready before run_step
                                         // enters its timed loop.
                                         const std::shared_ptr<CImageApply> step = c.make();
                                         run_step(state, *step, c.grey ? a4_grey() : a4_page());
                                     })
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace

// Table entries can be selected by their full name, for example
// --benchmark_filter=BM_Step/Sharpen.
BENCHMARK_MAIN();
