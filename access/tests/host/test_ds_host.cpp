// The TWAIN data source's road through the access layer, from a host that loads the library by
// its path: opening among zero, one and two simulated scanners, the options behind
// ISaneInvoker, a duplex scan whose images are the simulator's sheets, the events of a scan, a
// stop in the middle and a paper jam.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <thread>
#include <vector>

#include "support/ds_host.h"
#include "usbsim/t72_device.h"

using namespace qarn::sane;
using namespace qarn::sane::test;

namespace {

constexpr std::int32_t not_found = 0xDE00;
constexpr std::int32_t user_canceled = 257;
constexpr std::int32_t paper_jam = 0xDE0A;

// Releases the scanner at the end of a test.
struct invoker_ref {
    ISaneInvoker* p = nullptr;
    ~invoker_ref() {
        if (p) p->release();
    }
    ISaneInvoker* operator->() const { return p; }
};

// One image as the data source takes it: the BMP decoded into BGR rows.
struct taken_image {
    cv::Mat bgr;
    std::int32_t status = 0;
};

// Takes every image of the running scan as a data source does, until the scan ends.
std::vector<taken_image> take_all(ISaneInvoker* s, size_t limit = 64) {
    std::vector<taken_image> out;
    while (out.size() < limit && s->wait_image(-1) > 0) {
        IScanImg* img = s->take_first_image(transfer_native);
        if (!img) break;
        std::vector<unsigned char> bytes(img->bytes());
        unsigned long long length = bytes.size();
        EXPECT_EQ(img->read(bytes.data(), &length, 0), 0);
        taken_image t;
        t.bgr = cv::imdecode(bytes, cv::IMREAD_UNCHANGED);
        t.status = img->transfer_mechanism();
        out.push_back(std::move(t));
        EXPECT_EQ(s->image_transferred(img), 0);
        img->release();
        EXPECT_TRUE(s->discard_first_image());
    }
    return out;
}

// The mean difference of two images of one size after the best shift of at most one pixel.
double registered_difference(const cv::Mat& got, const cv::Mat& expected) {
    if (got.size() != expected.size() || got.type() != expected.type() || got.cols < 8 ||
        got.rows < 8)
        return -1;
    const cv::Rect inside(2, 2, got.cols - 4, got.rows - 4);
    double best = -1;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            cv::Mat a = got(inside + cv::Point(dx, dy)), b = expected(inside);
            double d = cv::norm(a, b, cv::NORM_L1) / double(a.total() * size_t(a.channels()));
            if (best < 0 || d < best) best = d;
        }
    return best;
}

// The part of a generated side (the paper on the bed) that a scan of `got`'s size shows.
cv::Mat paper_of(const cv::Mat& side, const cv::Mat& got) {
    if (side.cols < got.cols || side.rows < got.rows) return cv::Mat();
    const int x0 = (side.cols - got.cols) / 2, y0 = (side.rows - got.rows) / 2;
    cv::Mat best;
    double best_difference = -1;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            cv::Rect r(x0 + dx, y0 + dy, got.cols, got.rows);
            if (r.x < 0 || r.y < 0 || r.br().x > side.cols || r.br().y > side.rows) continue;
            const cv::Rect band(0, got.rows / 3, got.cols, 64);
            double d = cv::norm(got(band), side(r)(band), cv::NORM_L1);
            if (best_difference < 0 || d < best_difference) best = side(r), best_difference = d;
        }
    return best;
}

TEST(DataSourceHost, TheLayerLoadsByPathWithItsFourExports) { EXPECT_EQ(layer().error, ""); }

TEST(DataSourceHost, NoDeviceOpensNothing) {
    ds_host host({});
    ASSERT_TRUE(host.ready());
    EXPECT_EQ(layer().is_scanner_online(t72_device_id()), 0);
    ISaneInvoker* s = reinterpret_cast<ISaneInvoker*>(std::uintptr_t(1));
    EXPECT_EQ(host.open(&s, false), not_found);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(layer().open_scanner(t72_device_id(), nullptr, true), 256);
}

TEST(DataSourceHost, OneDeviceOpens) {
    // The build's settings library lies beside the layer: this test runs it without a display.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
    ds_host host({"t72:t72,sheets=1"});
    ASSERT_TRUE(host.ready());
    invoker_ref s;
    ASSERT_EQ(host.open(&s.p), 0);
    ASSERT_NE(s.p, nullptr);
    EXPECT_NE(layer().is_scanner_online(t72_device_id()), 0);
    EXPECT_EQ(s->last_error(), 0);
    EXPECT_TRUE(s->is_online());
    EXPECT_TRUE(s->has_ui());
    EXPECT_FALSE(s->ui_reserved());
    EXPECT_EQ(s->get_event(), 0);
    // Without a display the settings library shows nothing, and hiding answers 0; the caller
    // learns that no settings dialog is there to raise the scan or close codes.
    EXPECT_TRUE(s->ui_show_progress(nullptr, true));
    EXPECT_FALSE(s->ui_show_setting(nullptr, true));
    EXPECT_EQ(s->ui_hide(), 0);
}

TEST(DataSourceHost, TwoDevicesWithSerialNumbersAndNoSettingsLibraryAreNotChosen) {
    ds_host host({"t72:a,serial=SN0000000001", "t72:b,serial=SN0000000002"});
    ASSERT_TRUE(host.ready());
    invoker_ref s;
    std::int32_t status = 0;
    // Both must be listed before the choice counts.
    for (int i = 0; i < 50; ++i) {
        status = host.open(&s.p);
        if (status != 0) break;
        s.p->release();
        s.p = nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(status, user_canceled);
    EXPECT_EQ(s.p, nullptr);
}

// Every value get_value reports for one id.
struct reported {
    int values = 0, current = 0;
    static bool take(void*, std::int32_t flags, std::int32_t, void* self) {
        auto* r = static_cast<reported*>(self);
        ++r->values;
        if (flags & 2) ++r->current;
        return true;
    }
};

using getter = std::int32_t (ISaneInvoker::*)();

TEST(DataSourceHost, EveryDerivedOptionReadsThroughTheInterface) {
    ds_host host({"t72:t72,sheets=1"});
    ASSERT_TRUE(host.ready());
    invoker_ref s;
    ASSERT_EQ(host.open(&s.p), 0);
    // How each reads: a current value, only the list (the colour drop and enhancement lists,
    // whose get answers "not supported"), or nothing (the driver does not serve io-control
    // 0x0C0DE11C).
    enum reads { value, list_only, nothing };
    const struct {
        int slot;
        getter get;
        reads expect = value;
    } derived[] = {
        {110, &ISaneInvoker::get_option_id_ex_multiout_type},
        {111, &ISaneInvoker::get_option_id_ex_color_mode},
        {112, &ISaneInvoker::get_option_id_ex_color_mode_list},
        {113, &ISaneInvoker::get_option_id_ex_sharpen},
        {114, &ISaneInvoker::get_option_id_ex_paper},
        {115, &ISaneInvoker::get_option_id_ex_paper_landscape},
        {116, &ISaneInvoker::get_option_id_ex_paper_auto_size},
        {117, &ISaneInvoker::get_option_id_ex_paper_max_size_crop},
        {118, &ISaneInvoker::get_option_id_ex_text_direction},
        {119, &ISaneInvoker::get_option_id_ex_duplex},
        {120, &ISaneInvoker::get_option_id_ex_fill_convex_polygon},
        {121, &ISaneInvoker::get_option_id_ex_discard_blank_page},
        {122, &ISaneInvoker::get_option_id_ex_discard_blank_receipt},
        {123, &ISaneInvoker::get_option_id_ex_page_fold},
        {124, &ISaneInvoker::get_option_id_ex_color_drop, list_only},
        {125, &ISaneInvoker::get_option_id_ex_color_enhance, list_only},
        {126, &ISaneInvoker::get_option_id_ex_compression},
        {127, &ISaneInvoker::get_option_id_ex_image_format},
        {128, &ISaneInvoker::get_option_id_ex_serial_number},
        {129, &ISaneInvoker::get_option_id_ex_wait_scan},
        {130, &ISaneInvoker::get_option_id_ex_hole_removal},
        {131, &ISaneInvoker::get_option_id_ex_device_text, nothing},
        {132, &ISaneInvoker::get_option_id_ex_sleep_level},
        {133, &ISaneInvoker::get_option_id_ex_firmware_version},
        {134, &ISaneInvoker::get_option_id_ex_ip_address},
    };
    int served = 0;
    for (const auto& d : derived) {
        const std::int32_t id = (s.p->*d.get)();
        if (id == -1) continue;
        ++served;
        EXPECT_GE(id, 0x300) << "slot " << d.slot;
        reported r;
        const bool read = s->get_value(id, reported::take, &r);
        EXPECT_EQ(read, d.expect == value) << "slot " << d.slot;
        if (d.expect == value) {
            EXPECT_GE(r.current, 1) << "slot " << d.slot;
        } else if (d.expect == list_only) {
            EXPECT_GE(r.values, 2) << "slot " << d.slot;
        }
    }
    EXPECT_GT(served, 10);
}

class DataSourceScan : public ::testing::Test {
protected:
    void open(const std::string& settings) {
        host_ = std::make_unique<ds_host>(std::vector<std::string>{"t72:t72," + settings});
        ASSERT_TRUE(host_->ready());
        ASSERT_EQ(host_->open(&s_.p), 0);
        s_->set_event_callback(event_record::callback, &events_);
    }
    void TearDown() override {
        if (s_.p) s_.p->release();
        s_.p = nullptr;
        host_.reset();
    }
    std::unique_ptr<ds_host> host_;
    invoker_ref s_;
    event_record events_;
};

TEST_F(DataSourceScan, ThreeSheetsGiveTheirSixSidesAndTheEventsInOrder) {
    open("sheets=3");
    // 200 dpi (the simulator's own), grey, both sides.
    std::int32_t dpi = 200, grey = 1;
    bool duplex = true;
    ASSERT_EQ(s_->set_value(s_->get_option_id_resolution(), &dpi), 0);
    ASSERT_EQ(s_->set_value(s_->get_option_id_ex_color_mode(), &grey), 0);
    ASSERT_EQ(s_->set_value(s_->get_option_id_ex_duplex(), &duplex), 0);
    // Neutral brightness: the pipeline's tone step leaves the sides as generated.
    std::int32_t brightness = 128;
    ASSERT_EQ(s_->set_value(s_->get_option_id_brightness(), &brightness), 0);
    ASSERT_EQ(s_->start(), 0);
    std::vector<taken_image> images = take_all(s_.p);
    ASSERT_TRUE(events_.wait_for(12, 10000));
    EXPECT_EQ(s_->last_error(), 0);
    ASSERT_EQ(images.size(), 6u);
    const std::vector<std::int32_t> codes = events_.snapshot();
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes.front(), 8);
    EXPECT_EQ(codes[1], 0x1004);
    EXPECT_EQ(codes.back(), 12);
    qarn::usbsim::t72_options o;
    for (size_t i = 0; i < images.size(); ++i) {
        const cv::Mat& got = images[i].bgr;
        ASSERT_FALSE(got.empty()) << "image " << i << " is no BMP";
        ASSERT_EQ(got.channels(), 1) << "image " << i << " is not grey";
        EXPECT_EQ(images[i].status, 0);
        cv::Mat side;
        cv::cvtColor(qarn::usbsim::t72_side_image(o, int(i / 2 + 1), int(i % 2)), side,
                     cv::COLOR_BGR2GRAY);
        const cv::Mat expected = paper_of(side, got);
        ASSERT_FALSE(expected.empty()) << "image " << i << ": " << got.cols << " x " << got.rows;
        EXPECT_LT(registered_difference(got, expected), 3.0) << "image " << i;
    }
}

TEST_F(DataSourceScan, StopInTheMiddleEndsWithUserCancelled) {
    open("sheets=20");
    ASSERT_EQ(s_->start(), 0);
    std::vector<taken_image> first = take_all(s_.p, 1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(s_->stop(), 0);
    take_all(s_.p);
    ASSERT_TRUE(events_.wait_for(12, 20000));
    EXPECT_EQ(s_->last_error(), user_canceled);
}

TEST_F(DataSourceScan, StopWhileTheImageThreadWaitsUnderTheMemoryLimit) {
    // 1 MiB of queued images is the limit: the driver's image thread waits in its next image
    // event, holding the list of opened scanners, until the data source takes one.
    host_ = std::make_unique<ds_host>(std::vector<std::string>{"t72:t72,sheets=20"});
    ASSERT_TRUE(host_->ready());
    {
        std::FILE* cfg = std::fopen((host_->config_folder() + "debug.cfg").c_str(), "w");
        ASSERT_NE(cfg, nullptr);
        std::fputs("[mem]\nmax_img=1\n", cfg);
        std::fclose(cfg);
    }
    ASSERT_EQ(host_->open(&s_.p), 0);
    s_->set_event_callback(event_record::callback, &events_);
    ASSERT_EQ(s_->start(), 0);
    // One colour side is well over the limit: the second waits.
    ASSERT_GE(s_->wait_image(0), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::int32_t queued = s_->wait_image(0);
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(s_->stop(), 0);
    const auto stop_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - begin)
                             .count();
    EXPECT_LT(stop_ms, 10000) << "stop waited for the image thread's memory-limit wait";
    std::vector<taken_image> rest = take_all(s_.p);
    EXPECT_GE(rest.size(), size_t(queued));
    ASSERT_TRUE(events_.wait_for(12, 20000));
    EXPECT_EQ(s_->last_error(), user_canceled);
}

TEST_F(DataSourceScan, AJamEndsTheScanAfterTheImagesBeforeIt) {
    open("sheets=5,jam=3");
    ASSERT_EQ(s_->start(), 0);
    std::vector<taken_image> images = take_all(s_.p);
    ASSERT_TRUE(events_.wait_for(12, 10000));
    EXPECT_EQ(s_->last_error(), paper_jam);
    EXPECT_EQ(images.size(), 4u);  // both sides of the two sheets before the jam
    std::int32_t length = 0;
    EXPECT_EQ(s_->get_error_message(nullptr, &length, true), 122);
    EXPECT_GT(length, 1);
}

}  // namespace
