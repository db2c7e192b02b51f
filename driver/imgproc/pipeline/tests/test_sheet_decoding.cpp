// A sheet's raw packet through loading, decoding and the final images: the t72 block layout
// with its information trailers, blank sides, and damaged packets, which end with a status.
#include <gtest/gtest.h>

#include <cstring>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "QarnScannerQd.h"
#include "imgproc/pipeline/imgproc_variants.h"
#include "imgproc/pipeline_api.h"
#include "qarn_products/product_ids.h"
#include "support/pipeline_fixture.h"
#include "support/sheet_packets.h"
#include "test_support/stderr_capture.h"

using namespace qarn;
using namespace qarn::test;

namespace {

// Frees through imgproc_free, the counterpart of create_imgproc, when the unique_ptr goes out of
// scope. That covers a failed ASSERT too, which returns from the test body early.
struct pipeline_deleter {
    void operator()(imgproc* p) const { imgproc_free(p); }
};
using pipeline_ptr = std::unique_ptr<imgproc, pipeline_deleter>;

// Parameters are set before any sheet is loaded. With the default settings the tests expect final
// pixels equal to a plain decode of the JPEG, so a test that needs other behaviour passes its own
// params or settings.
pipeline_ptr make(uint32_t model, const image_process_params& params = colour_duplex_params(),
                  const pipeline_settings& settings = original_colour_settings()) {
    pipeline_ptr p(create_imgproc(model, true));
    imgproc_set_params(p.get(), params, settings, 128);
    return p;
}

struct final_image {
    imgproc_final_image info;
    cv::Mat pixels;  // a copy
    // Stays empty when the image carries no trailer text.
    std::string text;
};

// load, decode, process, finish and read out as the scanner core does; `status` is the first
// status that is not 0.
struct sheet_result {
    uint32_t status = 0;
    std::vector<final_image> finals;
};

// Each call runs only if the one before it returned 0, and a failure returns before
// imgproc_finish. A status other than 0 therefore comes with an empty `finals`, which the damaged
// cases count on.
sheet_result run_sheet(imgproc* p, const sheet::bytes& raw, uint32_t result_word = 0) {
    sheet_result out;
    // Held until the function returns, so the bytes outlive every pipeline call below.
    auto packet = sheet::packet(raw, result_word);
    out.status = imgproc_load_buffer(p, *packet);
    if (out.status == 0) out.status = imgproc_decode(p);
    if (out.status == 0) out.status = imgproc_process(p, nullptr, 0, 0);
    if (out.status != 0) return out;
    imgproc_finish(p);
    // The number of images is not asked for: the index counts up until the pipeline refuses one,
    // so a sheet of two images ends the loop at n = 2.
    for (int n = 0;; ++n) {
        final_image f;
        const uint8_t* data = nullptr;
        if (imgproc_get_final_image(p, f.info, &data, n) != 0) break;
        // The inner Mat only wraps the pipeline's memory, and clone() gives the result pixels of
        // its own. No row step is passed, so the rows are read as lying back to back, width times
        // channels bytes each.
        f.pixels = cv::Mat(int(f.info.height), int(f.info.width), CV_8UC(int(f.info.channels)),
                           const_cast<uint8_t*>(data))
                       .clone();
        // `extra` holds the address of a C string as an integer. Zero means no text and has to be
        // skipped, since a std::string cannot be built from a null pointer.
        if (f.info.extra) f.text = reinterpret_cast<const char*>(uintptr_t(f.info.extra));
        out.finals.push_back(f);
    }
    return out;
}

// imdecode delivers blue-green-red, while the final images are red-green-blue, so the channels are
// swapped before the two are compared.
cv::Mat decoded_rgb(const sheet::bytes& jpeg) {
    cv::Mat m = cv::imdecode(jpeg, cv::IMREAD_COLOR);
    cv::cvtColor(m, m, cv::COLOR_BGR2RGB);
    return m;
}

TEST(SheetDecoding, TwoJpegSidesWithTrailersGiveTwoRgbFinalImages) {
    log_capture log;
    const sheet::bytes front = sheet::jpeg(sheet::page(320, 200, 1));
    const sheet::bytes back = sheet::jpeg(sheet::page(201, 117, 2));  // odd width and height
    // The stamps differ (4711 and 4712) and only the front has an opcode, so the text read back
    // shows which of the two trailers it came from.
    const std::string front_text = "stamp:4711\nside:front\npaper-id:12\nopcode:auto-crop&rotation";
    const std::string back_text = "stamp:4712\nside:back\npaper-id:12";
    auto p = make(PID_T72_A);
    const sheet_result r = run_sheet(
        p.get(),
        sheet::interleave_t72(sheet::t72_side(front, front_text), sheet::t72_side(back, back_text)),
        0x40);
    ASSERT_EQ(r.status, 0u);
    // An ASSERT, because the loop below indexes both images.
    ASSERT_EQ(r.finals.size(), 2u);
    const cv::Mat expected[] = {decoded_rgb(front), decoded_rgb(back)};
    for (size_t i = 0; i < 2; ++i) {
        const imgproc_final_image& info = r.finals[i].info;
        EXPECT_EQ(info.width, uint32_t(expected[i].cols));
        EXPECT_EQ(info.height, uint32_t(expected[i].rows));
        EXPECT_EQ(info.bits, 8u);
        EXPECT_EQ(info.channels, 3u);
        // Rows carry no padding, which the odd-sized back would show: 201 pixels make 603 bytes
        // per line, not rounded up to 604, and 117 lines make 70551 bytes.
        EXPECT_EQ(info.bytes_per_line, 3u * info.width);
        EXPECT_EQ(info.total_bytes, info.bytes_per_line * info.height);
        EXPECT_EQ(info.status, 0x40u);  // the packet's result word
        // NORM_INF is the largest difference of any sample, so 0 means that every sample is the
        // same.
        EXPECT_EQ(cv::norm(r.finals[i].pixels, expected[i], cv::NORM_INF), 0.0);
        // The text is that of the sheet's last trailer.
        EXPECT_EQ(r.finals[i].text, back_text);
    }
    EXPECT_TRUE(log.contains("detected paper side is front."));
    EXPECT_TRUE(log.contains("detected paper side is back."));
    EXPECT_TRUE(log.contains("detected paper time stamp is 4711."));
    EXPECT_TRUE(log.contains("detected paper id is 12."));
    // Each operation name is logged with an ampersand after it, so the line ends in one more than
    // the trailer's own "auto-crop&rotation".
    EXPECT_TRUE(log.contains("detected algorithm includes auto-crop&rotation&."));
    EXPECT_TRUE(log.contains(log_level::debug, "to 2 picture(s)"));
}

// `finals` is the number of final images expected once the blank sides have been dealt with.
struct blank_case {
    const char* name;
    bool front_blank;
    bool back_blank;
    bool discard;
    size_t finals;
};

class BlankSides : public ::testing::TestWithParam<blank_case> {};

TEST_P(BlankSides, ABlankSideIsDroppedOnlyWithBlankDiscarding) {
    const blank_case& c = GetParam();
    log_capture log;
    pipeline_settings settings = original_colour_settings();
    // Has to be set before make(), which hands the settings to the pipeline.
    settings.discard_blank = c.discard;
    auto p = make(PID_T72_A, colour_duplex_params(), settings);
    const sheet::bytes front = sheet::jpeg(sheet::page(64, 48, 1));
    const sheet::bytes back = sheet::jpeg(sheet::page(64, 48, 2));
    // Only the trailer's blank:true field differs between the cases. The two pictures are made the
    // same way each time, so the expected counts follow from the field and not from the pixels.
    const sheet::bytes raw = sheet::interleave_t72(
        sheet::t72_side(front, c.front_blank ? "side:front\nblank:true" : "side:front"),
        sheet::t72_side(back, c.back_blank ? "side:back\nblank:true" : "side:back"));
    const sheet_result r = run_sheet(p.get(), raw);
    EXPECT_EQ(r.status, 0u);  // the sheet goes on; a dropped side is no error
    EXPECT_EQ(r.finals.size(), c.finals);
    // Compared for equality, so the line must also be absent when discarding is off or no side is
    // marked.
    EXPECT_EQ(log.contains("The image is blank, and we enabled discard blank."),
              c.discard && (c.front_blank || c.back_blank));
}

// The sides do not count alike: a blank front takes the unmarked back with it and leaves 0 images,
// while a blank back leaves the front, 1 image. With discarding off, two blank sides still give 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlankSides,
    ::testing::Values(blank_case{"FrontBlankDropsTheSheet", true, false, true, 0},
                      blank_case{"BackBlankKeepsTheFront", false, true, true, 1},
                      blank_case{"BlankKeptWithoutDiscarding", true, true, false, 2},
                      blank_case{"NoBlankSide", false, false, true, 2}),
    [](const ::testing::TestParamInfo<blank_case>& i) { return std::string(i.param.name); });

TEST(SheetDecoding, ASimplexSheetGivesOneImageAndNoDecoderError) {
    log_capture log;
    auto p = make(PID_T72_A);
    const sheet::bytes front = sheet::jpeg(sheet::page(100, 80, 1));
    // The parameters are still those of a duplex scan; the back is missing only because it has no
    // bytes in the packet. That must not count as a side that failed to decode, hence the check of
    // the log below.
    const sheet_result r = run_sheet(p.get(), sheet::interleave_t72(front, {}));
    EXPECT_EQ(r.status, 0u);
    ASSERT_EQ(r.finals.size(), 1u);
    EXPECT_EQ(r.finals[0].info.width, 100u);
    EXPECT_FALSE(log.contains("Decode image data error."));
}

// Eight is the smallest length accepted; TrailerLengthBelowEight below has 3 and is ignored. A
// trailer without text leaves `extra` at 0 rather than pointing at an empty string.
TEST(SheetDecoding, ATrailerOfLengthEightHasAnEmptyText) {
    auto p = make(PID_T81_A);
    const sheet_result r =
        run_sheet(p.get(), sheet::with_trailer(sheet::jpeg(sheet::page(40, 30, 1)), ""));
    ASSERT_EQ(r.finals.size(), 1u);
    EXPECT_EQ(r.finals[0].info.extra, 0u);
}

TEST(SheetDecoding, APngOfAGeneralProductDecodesGreyWhateverTheChannels) {
    auto p = make(PID_T74_A);
    const sheet_result r = run_sheet(p.get(), sheet::png(sheet::page(33, 21, 3)));
    ASSERT_EQ(r.status, 0u);
    ASSERT_EQ(r.finals.size(), 1u);
    // One channel, although make() passed the original colour settings.
    EXPECT_EQ(r.finals[0].info.channels, 1u);
    EXPECT_EQ(r.finals[0].info.width, 33u);
}

// A side that lost the end of its data still becomes a page of its full size, filled where the
// data is missing: the decoder's warning goes to the log, nothing to standard error.
TEST(SheetDecoding, AJpegSideCutInItsDataDecodesQuietly) {
    const sheet::bytes good = sheet::jpeg(sheet::page(160, 120, 1));
    sheet::bytes cut(good.begin(), good.begin() + long(good.size() / 2));
    // FF D9 is the JPEG end-of-image marker. With it the file looks finished, and the decoder runs
    // out of picture data in the middle of the scan.
    cut.insert(cut.end(), {0xFF, 0xD9});
    // Covers a plain JPEG and the interleaved layout. The t72 sheet has an undamaged back as well,
    // so it gives two images and the other model one.
    for (const uint32_t model : {PID_T81_A, PID_T72_A}) {
        SCOPED_TRACE(model);
        // Made anew for each model, so a warning logged in the first round cannot satisfy the
        // second.
        log_capture log;
        auto p = make(model);
        stderr_capture err;
        const sheet_result r =
            run_sheet(p.get(), model == PID_T72_A ? sheet::interleave_t72(cut, good) : cut);
        EXPECT_EQ(err.text(), "");
        EXPECT_EQ(r.status, 0u);
        ASSERT_EQ(r.finals.size(), model == PID_T72_A ? 2u : 1u);
        EXPECT_EQ(r.finals[0].info.width, 160u);
        EXPECT_EQ(r.finals[0].info.height, 120u);
        EXPECT_TRUE(log.contains(log_level::warning,
                                 "JPEG decoder: Corrupt JPEG data: premature end of data segment"));
        EXPECT_FALSE(log.contains("Decode image data error."));
    }
}

// A PNG side cut short is no image: the sheet ends with damaged data; libpng's reason goes to the
// log, nothing to standard error.
TEST(SheetDecoding, APngSideCutShortFailsQuietly) {
    const sheet::bytes good = sheet::png(sheet::page(64, 48, 3));
    log_capture log;
    auto p = make(PID_T74_A);
    stderr_capture err;
    const sheet_result r =
        run_sheet(p.get(), sheet::bytes(good.begin(), good.begin() + long(good.size() / 2)));
    EXPECT_EQ(err.text(), "");
    EXPECT_EQ(r.status, uint32_t(SCANNER_ERR_DATA_DAMAGED));
    EXPECT_TRUE(r.finals.empty());
    // Only the prefix is compared, because the words after it are libpng's own.
    EXPECT_TRUE(log.contains(log_level::warning, "PNG decoder: "));
    EXPECT_TRUE(log.contains("Decode image data error."));
}

// Damaged packets: each ends with a status and no crash.
struct damaged_case {
    const char* name;
    uint32_t model;
    // Owned by the case, because the packets are built from locals of damaged_cases() that are
    // gone when the tests run.
    sheet::bytes raw;
    uint32_t status;
    size_t finals;
    const char* log_line;  // expected in the log, or null
};

class DamagedPackets : public ::testing::TestWithParam<damaged_case> {};

TEST_P(DamagedPackets, EndWithAStatus) {
    const damaged_case& c = GetParam();
    log_capture log;
    auto p = make(c.model);
    const sheet_result r = run_sheet(p.get(), c.raw);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.finals.size(), c.finals);
    if (c.log_line) {
        EXPECT_TRUE(log.contains(c.log_line)) << c.log_line;
    }
}

std::vector<damaged_case> damaged_cases() {
    const sheet::bytes good = sheet::jpeg(sheet::page(120, 90, 1));
    // Forty bytes end inside the headers, as a single quantisation table already takes 64, so no
    // picture can come of them. Half of the same file does reach the picture data, and HalfAJpeg
    // expects an image from it.
    const sheet::bytes truncated(good.begin(), good.begin() + 40);
    const sheet::bytes garbage(5000, 0x5A);
    sheet::bytes all_odd_tags = sheet::interleave_t72(good, {});
    // The last byte of each 1024-byte block (offsets 1023, 2047 and so on) tells its side. 0x7F
    // stands for neither, so no block is assigned and the sheet has no data.
    for (size_t k = 1023; k < all_odd_tags.size(); k += 1024) all_odd_tags[k] = 0x7F;
    // A bad trailer costs only the trailer: a length of 3, one 100 bytes past the image size, or
    // unreadable text still gives status 0 and one image. Undecodable picture data costs the whole
    // sheet, and packets with nothing to decode report no data instead of damage.
    return {
        {"TruncatedJpegSides", PID_T72_A, sheet::interleave_t72(truncated, truncated),
         SCANNER_ERR_DATA_DAMAGED, 0, "Decode image data error."},
        {"HalfAJpeg", PID_T81_A, sheet::bytes(good.begin(), good.begin() + good.size() / 2), 0, 1,
         nullptr},
        {"TrailerLengthBelowEight", PID_T81_A, sheet::with_trailer(good, "blank:true", 3), 0, 1,
         "Image information ignored"},
        {"TrailerLengthBeyondTheBuffer", PID_T81_A,
         sheet::with_trailer(good, "blank:true", int64_t(good.size()) + 100), 0, 1,
         "Image information ignored"},
        {"UnreadableTrailerText", PID_T81_A, sheet::with_trailer(good, "stamp:x&&1"), 0, 1,
         "Image information ignored, it cannot be read"},
        {"OnlyTheMagicBytes",
         PID_T81_A,
         {0xFB, 0x36},
         SCANNER_ERR_DATA_DAMAGED,
         0,
         "Decode image data error."},
        {"GarbageBytes", PID_T81_A, garbage, SCANNER_ERR_DATA_DAMAGED, 0,
         "Decode image data error."},
        // One side lost is the sheet lost: the good side is not handed on alone.
        {"AGoodFrontAndAnUndecodableBack", PID_T72_A, sheet::interleave_t72(good, truncated),
         SCANNER_ERR_DATA_DAMAGED, 0, "Decode image data error."},
        {"EmptyPacket", PID_T81_A, {}, SCANNER_ERR_NO_DATA, 0, nullptr},
        {"ShorterThanOneBlock", PID_T72_A, sheet::bytes(1000, 0), SCANNER_ERR_NO_DATA, 0, nullptr},
        {"BlocksWithoutASide", PID_T72_A, all_odd_tags, SCANNER_ERR_NO_DATA, 0, nullptr},
        {"OnePixelImage", PID_T72_A,
         sheet::interleave_t72(sheet::jpeg(sheet::page(1, 1, 1)),
                               sheet::jpeg(sheet::page(3, 1, 2))),
         0, 2, nullptr},
    };
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedPackets, ::testing::ValuesIn(damaged_cases()),
                         [](const ::testing::TestParamInfo<damaged_case>& i) {
                             // Google Test takes only letters, digits and underscores in these
                             // names, and each must be unique within the suite.
                             return std::string(i.param.name);
                         });

TEST(SheetDecoding, DecodedRowsAreTakenAsTheyAreAndTopLinesSkipped) {
    auto p = make(PID_T81_A);
    packet_header header{};
    header.family = 0xABCD;
    std::vector<cv::Mat> images{cv::Mat(10, 8, CV_8UC1, cv::Scalar(1)),
                                cv::Mat(20, 8, CV_8UC1, cv::Scalar(2))};
    // The return value is the header's family word, handed back unchanged.
    EXPECT_EQ(imgproc_set_images(p.get(), images, colour_duplex_params(), header), 0xABCDu);
    // Ten lines come off each image: the first has just 10 and disappears, the second goes from 20
    // to 10 and moves up to index 0.
    imgproc_skip_top_lines(p.get(), 10);
    ASSERT_EQ(p->images().size(), 1u);
    EXPECT_EQ(p->images()[0].rows, 10);
    EXPECT_EQ(p->images()[0].at<uint8_t>(0, 0), 2);
    // Shared with the caller's rows, no copy.
    EXPECT_EQ(p->images()[0].data, images[1].ptr(10));
}

// The pipeline has its parameters but no packet, which is reported as a status like any other
// failure.
TEST(SheetDecoding, DecodingWithoutALoadedPacketGivesNoData) {
    auto p = make(PID_T72_A);
    EXPECT_EQ(imgproc_decode(p.get()), uint32_t(SCANNER_ERR_NO_DATA));
}

}  // namespace
