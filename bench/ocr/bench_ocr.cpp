// Seconds per A4 page at 300 dpi with the in-process engine: text direction and text.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <string>

#include "QarnImgProc.h"

namespace {

// Draws a page of text with Qt, hands its pixels to the image library and times two OCR calls on
// it: finding the text direction and reading the text. Each benchmark builds an engine_and_page
// before its loop, so drawing the page and creating the manager stay out of the measurement.
constexpr int a4_width = 2480, a4_height = 3508, dpi = 300;

// An A4 page filled with lines of English text, as top-left RGB.
LumoImage a4_text_page() {
    // QGuiApplication keeps references to argc and argv, so they must live as long as it does. All
    // are static because the page is drawn once per benchmark but only one application may exist.
    // The platform is chosen before construction, and offscreen needs no display.
    static int argc = 1;
    static char name[] = "bench_ocr";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    QImage page(a4_width, a4_height, QImage::Format_RGB888);
    // Qt wants dots per metre: 300 / 0.0254 is about 11811. The font size in points is scaled by
    // this, so 11 points come to about 46 pixels.
    page.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
    page.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
    page.fill(Qt::white);
    {
        // The inner block ends the painter before the page's pixels are read.
        QPainter painter(&page);
        QFont font("DejaVu Serif");
        font.setPointSize(11);
        painter.setFont(font);
        painter.setPen(Qt::black);
        const char* lines[] = {
            "The quarterly report of the northern office lists every invoice scanned this year,",
            "the letters that arrived from partners and the contracts signed in the autumn.",
            "Each page is turned upright before it is stored, and its text becomes searchable.",
        };
        const int step = painter.fontMetrics().height() * 3 / 2;
        int i = 0;
        // One inch is 300 pixels, used as the left margin and for the first baseline; the last
        // baseline stays above row 3208.
        for (int y = dpi; y < a4_height - dpi; y += step, ++i)
            painter.drawText(dpi, y, QString::fromLatin1(lines[i % 3]));
    }
    // Passes Qt's own row length, since QImage aligns rows to four bytes.
    const LumoImageInfo info{LumoUInt(page.width()), LumoUInt(page.height()), LUMO_IMAGE_RGB,
                             LumoUInt(page.bytesPerLine()), LUMO_ORIGIN_TOP_LEFT};
    LumoImage image = nullptr;
    LumoBase_CreateImageFromData(page.constBits(), &info, nullptr, 0, 0, &image);
    LumoBase_SetImageDpi(image, dpi, dpi);
    return image;
}

struct engine_and_page {
    LumoOCRMgr mgr = nullptr;
    LumoImage page = nullptr;
    engine_and_page() {
        LumoImgProc_CreateOCRMgr(OCR_TYPE_TESSERACT, &mgr);
        page = a4_text_page();
    }
    ~engine_and_page() {
        LumoImgProc_DestroyOCRMgr(mgr);
        LumoBase_DestroyImage(page);
    }
};

void BM_TextDirectionA4(benchmark::State& state) {
    engine_and_page e;
    if (!e.mgr || !e.page) return state.SkipWithError("no engine or page");
    for (auto _ : state) {
        LumoUInt direction = 0;
        LumoImgProc_ImageTextDirectOCR(e.mgr, e.page, &direction);
        benchmark::DoNotOptimize(direction);
    }
}
BENCHMARK(BM_TextDirectionA4)->Unit(benchmark::kSecond)->Iterations(3);

void BM_TextA4(benchmark::State& state) {
    engine_and_page e;
    if (!e.mgr || !e.page) return state.SkipWithError("no engine or page");
    LumoOCRRet warm = nullptr;  // the text engine is made on first use
    // With only two timed iterations, a slow first call would distort the mean, so it runs before
    // the loop.
    LumoImgProc_ImageOCR(e.mgr, e.page, &warm);
    LumoImgProc_DestroyOCRRet(warm);
    for (auto _ : state) {
        LumoOCRRet result = nullptr;
        LumoImgProc_ImageOCR(e.mgr, e.page, &result);
        LumoImgProc_DestroyOCRRet(result);
    }
}
BENCHMARK(BM_TextA4)->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
