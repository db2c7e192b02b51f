// Capability negotiation as a TWAIN application meets it: each of the five sources on its
// simulated scanner, through our manager. Every id the source lists answers what its mask
// promises (and refuses the rest as an operation it lacks), takes its own current value back,
// and the settings an application relies on reach the scan: one side, the number of images
// asked, replaced values reported, the item types answered.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include "support/twain_app.h"

using namespace qarn::twain::products;

namespace {

constexpr TW_UINT16 k_gets[] = {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT};
const std::map<TW_UINT16, TW_INT32> k_bits = {{MSG_GET, TWQC_GET},
                                              {MSG_GETCURRENT, TWQC_GETCURRENT},
                                              {MSG_GETDEFAULT, TWQC_GETDEFAULT},
                                              {MSG_SET, TWQC_SET},
                                              {MSG_RESET, TWQC_RESET}};

// Commands rather than settings: a set or a reset reaches the device (help, login, logout, the
// counter and the logs cleared) and has no current value to give back.
bool command(TW_UINT16 id) { return id == 0x8851 || (id >= 0x9900 && id <= 0x9904); }
// The logs are written into the file a GETCURRENT names.
bool log(TW_UINT16 id) { return id == 0x9903 || id == 0x9904; }

TW_UINT32 fix(int whole, unsigned frac = 0) {
    return static_cast<TW_UINT32>(static_cast<std::uint16_t>(whole)) | (frac << 16);
}

class ProductCaps : public ::testing::TestWithParam<product> {
protected:
    void SetUp() override {
        const char* named = std::getenv("QARN_TEST_TWAIN_DSM");
        if (named && *named && access(named, R_OK) != 0)
            GTEST_SKIP() << "the reference TWAIN manager was not built (no ../shared/peers): "
                         << named;
        app = std::make_unique<twain_app>(GetParam());
        ASSERT_TRUE(app->open()) << app->failure();
        ASSERT_TRUE(app->failure().empty()) << app->failure();
        ids = app->supported_caps();
        ASSERT_FALSE(ids.empty());
    }
    void TearDown() override { app.reset(); }
    static std::string log_path(TW_UINT16 id) {
        const char* tmp = std::getenv("TMPDIR");
        return std::string(tmp ? tmp : "/tmp") + "/log-" + std::to_string(id) + ".txt";
    }
    bool supports(TW_UINT16 id) const { return std::count(ids.begin(), ids.end(), id) != 0; }
    TW_INT32 mask(TW_UINT16 id) {
        answer q = app->ask(id, MSG_QUERYSUPPORT);
        return q.rc == TWRC_SUCCESS ? static_cast<TW_INT32>(q.reply.current_item()) : 0;
    }
    TW_UINT32 current(TW_UINT16 id) { return app->ask(id, MSG_GETCURRENT).reply.current_item(); }
    // Loads `sheets` sheets and takes every image of one native enable.
    std::size_t scan_sheets(int sheets) {
        EXPECT_TRUE(simulator_command(std::string("send ") + GetParam().device + " load " +
                                      std::to_string(sheets)));
        return app->scan(TWSX_NATIVE).size();
    }
    std::unique_ptr<twain_app> app;
    std::vector<TW_UINT16> ids;
};

// Every listed id: the mask is not empty; each message of the mask works and each other message
// is refused as an operation the capability lacks; a reply carries the id asked, is a sound
// container, never an empty enumeration nor a range of step 0; a set of the current value, in
// the type the capability answers, succeeds without touching the application's container.
TEST_P(ProductCaps, MasksListsAndOperationsAgree) {
    for (TW_UINT16 id : ids) {
        SCOPED_TRACE(::testing::Message() << "cap 0x" << std::hex << id);
        const TW_INT32 m = mask(id);
        EXPECT_NE(m, 0) << "listed without a mask";
        for (TW_UINT16 msg : k_gets) {
            SCOPED_TRACE(::testing::Message() << "msg 0x" << std::hex << msg);
            const bool log_file = msg == MSG_GETCURRENT && log(id);
            answer a = log_file ? app->ask(id, msg, app->one_text(log_path(id)), TWON_ONEVALUE)
                                : app->ask(id, msg);
            if (!(m & k_bits.at(msg))) {
                EXPECT_EQ(a.rc, TWRC_FAILURE);
                EXPECT_EQ(a.cc, TWCC_CAPBADOPERATION);
                continue;
            }
            // A log is written only after a sign-in, and a device may keep none: the operation
            // is served, its refusal an error of the operation.
            if (log_file && a.rc == TWRC_FAILURE) {
                EXPECT_EQ(a.cc, TWCC_OPERATIONERROR);
                continue;
            }
            ASSERT_EQ(a.rc, TWRC_SUCCESS) << "condition " << a.cc;
            EXPECT_EQ(a.cap, id);
            EXPECT_TRUE(a.reply.error.empty()) << a.reply.error;
            if (a.reply.con == TWON_ENUMERATION) {
                EXPECT_FALSE(a.reply.items.empty() && a.reply.texts.empty()) << "empty list";
            }
            if (a.reply.con == TWON_RANGE) {
                EXPECT_NE(a.reply.step, 0u) << "range of step 0";
            }
        }
        if (command(id)) continue;
        answer got = app->ask(id, (m & TWQC_GETCURRENT) ? MSG_GETCURRENT : MSG_GET);
        TW_UINT16 con = 0;
        TW_HANDLE request = got.rc == TWRC_SUCCESS ? app->echo(got.reply, &con) : nullptr;
        if (!request) request = app->one_value(TWTY_INT32, 0), con = TWON_ONEVALUE;
        answer set = app->ask(id, MSG_SET, request, con);
        EXPECT_FALSE(set.replaced) << "the set replaced the application's container";
        if (m & TWQC_SET) {
            EXPECT_EQ(set.rc, TWRC_SUCCESS)
                << "its own current value refused, condition " << set.cc;
        } else {
            EXPECT_EQ(set.rc, TWRC_FAILURE);
            EXPECT_EQ(set.cc, TWCC_CAPBADOPERATION);
        }
        answer reset = app->ask(id, MSG_RESET);
        if (m & TWQC_RESET) {
            EXPECT_EQ(reset.rc, TWRC_SUCCESS) << "condition " << reset.cc;
        } else {
            EXPECT_EQ(reset.rc, TWRC_FAILURE);
            EXPECT_EQ(reset.cc, TWCC_CAPBADOPERATION);
        }
    }
    // Nothing answers a mask that is not listed.
    for (TW_UINT16 id = 0x8000; id < 0xA000; ++id)
        if (!supports(id)) {
            EXPECT_EQ(mask(id), 0) << std::hex << id;
        }
    EXPECT_EQ(app->ask(0, MSG_RESETALL).rc, TWRC_SUCCESS);
}

// A reset leaves the value its reply names: every listed id that serves MSG_SET, MSG_RESET and
// MSG_GETCURRENT is set away from its default where the source offers another value (the other
// flag, another item of its list, the other end of its range), reset, and read back.
TEST_P(ProductCaps, AResetLeavesTheValueItNames) {
    const TW_INT32 needed = TWQC_SET | TWQC_RESET | TWQC_GETCURRENT;
    for (TW_UINT16 id : ids) {
        if (command(id) || (mask(id) & needed) != needed) continue;
        SCOPED_TRACE(::testing::Message() << "cap 0x" << std::hex << id);
        const answer list = app->ask(id, MSG_GET);
        const answer def = app->ask(id, MSG_GETDEFAULT);
        if (list.rc != TWRC_SUCCESS || def.rc != TWRC_SUCCESS ||
            (list.reply.type >= TWTY_STR32 && list.reply.type <= TWTY_STR255))
            continue;
        const TW_UINT32 d = def.reply.current_item();
        std::vector<TW_UINT32> others;
        if (list.reply.type == TWTY_BOOL) others = {d ? 0u : 1u};
        if (list.reply.con == TWON_ENUMERATION) others = list.reply.items;
        if (list.reply.con == TWON_RANGE) others = {list.reply.min, list.reply.max};
        others.erase(std::remove(others.begin(), others.end(), d), others.end());
        if (!others.empty()) app->set_one(id, list.reply.type, others.front());
        const answer reset = app->ask(id, MSG_RESET);
        ASSERT_EQ(reset.rc, TWRC_SUCCESS) << "condition " << reset.cc;
        // A reset that names no value leaves nothing to compare.
        if (reset.reply.con == 0 || !reset.reply.error.empty()) continue;
        EXPECT_EQ(current(id), reset.reply.current_item())
            << "after a reset to " << reset.reply.current_item();
    }
    EXPECT_EQ(app->ask(0, MSG_RESETALL).rc, TWRC_SUCCESS);
}

// FALSE scans one side on every product, whatever the device calls one side.
TEST_P(ProductCaps, DuplexTurnsOff) {
    answer off = app->set_one(CAP_DUPLEXENABLED, TWTY_BOOL, 0);
    ASSERT_EQ(off.rc, TWRC_SUCCESS) << "condition " << off.cc;
    EXPECT_EQ(current(CAP_DUPLEXENABLED), 0u);
    EXPECT_EQ(scan_sheets(2), 2u);
    ASSERT_EQ(app->set_one(CAP_DUPLEXENABLED, TWTY_BOOL, 1).rc, TWRC_SUCCESS);
    EXPECT_EQ(current(CAP_DUPLEXENABLED), 1u);
    EXPECT_EQ(scan_sheets(2), 4u);
}

// An application slow to disable has the source's close request before its disable: the
// request ends the enable it came in, and the next enable scans as any other.
TEST_P(ProductCaps, ACloseRequestBeforeTheDisableEndsOnlyItsOwnEnable) {
    ASSERT_EQ(app->set_one(CAP_DUPLEXENABLED, TWTY_BOOL, 0).rc, TWRC_SUCCESS);
    app->before_disable = [this] { EXPECT_TRUE(app->arrived(MSG_CLOSEDSREQ, 30000)); };
    EXPECT_EQ(scan_sheets(1), 1u);
    EXPECT_EQ(scan_sheets(1), 1u);
}

// The transfer count is a number of images: what the application set is what GET answers and
// what arrives, with both sides or one.
TEST_P(ProductCaps, TransferCountCountsImages) {
    ASSERT_EQ(app->set_one(CAP_DUPLEXENABLED, TWTY_BOOL, 1).rc, TWRC_SUCCESS);
    ASSERT_EQ(app->set_one(CAP_XFERCOUNT, TWTY_INT16, 3).rc, TWRC_SUCCESS);
    EXPECT_EQ(current(CAP_XFERCOUNT), 3u);
    EXPECT_EQ(app->ask(CAP_XFERCOUNT, MSG_GET).reply.current_item(), 3u);
    EXPECT_EQ(scan_sheets(6), 3u);

    ASSERT_EQ(supports(CAP_CAMERASIDE), GetParam().camera_sides);
    if (!GetParam().camera_sides) return;
    // One side chosen by the camera side keeps the count of images too.
    ASSERT_EQ(app->set_one(CAP_XFERCOUNT, TWTY_INT16, 4).rc, TWRC_SUCCESS);
    ASSERT_EQ(app->set_one(CAP_CAMERASIDE, TWTY_UINT16, TWCS_TOP).rc, TWRC_SUCCESS);
    EXPECT_EQ(current(CAP_XFERCOUNT), 4u);
    EXPECT_EQ(scan_sheets(6), 4u);
}

// A value the source replaces answers TWRC_CHECKSTATUS; a value outside what the source offers
// answers BadValue and changes nothing.
TEST_P(ProductCaps, ReplacedAndRefusedValues) {
    const TW_UINT32 dpi = current(ICAP_XRESOLUTION);
    answer a = app->set_one(ICAP_XRESOLUTION, TWTY_FIX32, fix(300, 0xC000));
    answer resolution = app->ask(ICAP_XRESOLUTION, MSG_GET);
    if (resolution.reply.con == TWON_RANGE) {
        EXPECT_EQ(a.rc, TWRC_CHECKSTATUS);
        EXPECT_EQ(app->set_one(ICAP_XRESOLUTION, TWTY_FIX32, fix(10000)).rc, TWRC_CHECKSTATUS);
        EXPECT_EQ(app->set_one(ICAP_XRESOLUTION, TWTY_FIX32, fix(50)).rc, TWRC_CHECKSTATUS);
    } else {
        EXPECT_EQ(a.rc, TWRC_FAILURE);
        EXPECT_EQ(a.cc, TWCC_BADVALUE);
        EXPECT_EQ(current(ICAP_XRESOLUTION), dpi);
    }
    EXPECT_EQ(app->set_one(ICAP_XRESOLUTION, TWTY_FIX32, fix(300)).rc, TWRC_SUCCESS);
    EXPECT_EQ(current(ICAP_XRESOLUTION), fix(300));

    answer orientation = app->set_one(ICAP_ORIENTATION, TWTY_UINT16, 99);
    EXPECT_EQ(orientation.rc, TWRC_FAILURE);
    EXPECT_EQ(orientation.cc, TWCC_BADVALUE);
    EXPECT_EQ(current(ICAP_ORIENTATION), TW_UINT32(TWOR_ROT0));

    // Contrast 500 lies between the scanner's steps.
    if (supports(ICAP_CONTRAST)) {
        EXPECT_EQ(app->set_one(ICAP_CONTRAST, TWTY_FIX32, fix(500)).rc, TWRC_CHECKSTATUS);
        EXPECT_NE(current(ICAP_CONTRAST), fix(500));
    }
    if (supports(0x8007)) {
        const TW_UINT32 code = current(0x8007);
        answer enhance = app->set_one(0x8007, TWTY_UINT32, 9);
        EXPECT_EQ(enhance.rc, TWRC_FAILURE);
        EXPECT_EQ(enhance.cc, TWCC_BADVALUE);
        EXPECT_EQ(current(0x8007), code);
    }
    // Option capabilities with a range: beyond its end the scanner keeps its end.
    for (TW_UINT16 id : ids) {
        if (id < 0x8801 || id > 0x8848) continue;
        answer range = app->ask(id, MSG_GET);
        if (range.reply.con != TWON_RANGE || range.reply.type != TWTY_INT32) continue;
        SCOPED_TRACE(::testing::Message() << "cap 0x" << std::hex << id);
        EXPECT_EQ(app->set_one(id, TWTY_INT32, range.reply.max + 1000).rc, TWRC_CHECKSTATUS);
        EXPECT_EQ(current(id), range.reply.max);
    }
}

// The item types the standard gives, and a list that follows the pixel type.
TEST_P(ProductCaps, TypesAndDepthsAsTheStandardGivesThem) {
    answer quality = app->ask(ICAP_JPEGQUALITY, MSG_GETCURRENT);
    EXPECT_EQ(quality.reply.type, TW_UINT16(TWTY_INT16));
    EXPECT_EQ(app->set_one(ICAP_JPEGQUALITY, TWTY_INT16, 75).rc, TWRC_SUCCESS);
    EXPECT_EQ(current(ICAP_JPEGQUALITY), 75u);

    if (supports(CAP_INDICATORS)) {
        for (TW_UINT16 msg : k_gets) {
            answer a = app->ask(CAP_INDICATORS, msg);
            EXPECT_EQ(a.reply.con, TW_UINT16(TWON_ONEVALUE)) << msg;
            EXPECT_EQ(a.reply.type, TW_UINT16(TWTY_BOOL)) << msg;
        }
        EXPECT_EQ(app->ask(CAP_INDICATORS, MSG_GETDEFAULT).reply.current_item(), 1u);
        ASSERT_EQ(app->set_one(CAP_INDICATORS, TWTY_BOOL, 0).rc, TWRC_SUCCESS);
        EXPECT_EQ(app->ask(CAP_INDICATORS, MSG_RESET).reply.current_item(), 1u);
        EXPECT_EQ(current(CAP_INDICATORS), 1u);
    }

    const struct {
        TW_UINT16 pixel_type, depth;
    } depths[] = {{TWPT_RGB, 24}, {TWPT_GRAY, 8}, {TWPT_BW, 1}};
    for (const auto& d : depths) {
        SCOPED_TRACE(d.pixel_type);
        ASSERT_EQ(app->set_one(ICAP_PIXELTYPE, TWTY_UINT16, d.pixel_type).rc, TWRC_SUCCESS);
        answer list = app->ask(ICAP_BITDEPTH, MSG_GET);
        EXPECT_EQ(list.reply.items, std::vector<TW_UINT32>{d.depth});
        EXPECT_EQ(app->set_one(ICAP_BITDEPTH, TWTY_UINT16, d.depth).rc, TWRC_SUCCESS);
    }
    answer grey = app->set_one(ICAP_BITDEPTH, TWTY_UINT16, 8);
    EXPECT_EQ(grey.rc, TWRC_FAILURE);
    EXPECT_EQ(current(ICAP_PIXELTYPE), TW_UINT32(TWPT_BW)) << "a depth changed the pixel type";

    // Multi-output off is −1, set as the Int32 it is answered as.
    if (supports(0x8113)) {
        answer list = app->ask(0x8113, MSG_GET);
        if (std::count(list.reply.items.begin(), list.reply.items.end(), 0xFFFFFFFFu)) {
            EXPECT_EQ(app->set_one(0x8113, TWTY_INT32, 0xFFFFFFFFu).rc, TWRC_SUCCESS);
        }
    }
}

// Hole removal off is off, whichever edge switch was on: left, right, top or bottom alone.
TEST_P(ProductCaps, HoleRemovalOffClearsEveryEdge) {
    if (!supports(0x8114) || !supports(0x883F)) GTEST_SKIP() << "no hole removal switches";
    for (TW_UINT16 edge : {0x883F, 0x8841, 0x8843, 0x8845}) {
        SCOPED_TRACE(::testing::Message() << "edge 0x" << std::hex << edge);
        ASSERT_TRUE(supports(edge));
        ASSERT_EQ(app->set_one(edge, TWTY_BOOL, 1).rc, TWRC_SUCCESS);
        EXPECT_EQ(current(0x8114), 1u);
        ASSERT_EQ(app->set_one(0x8114, TWTY_INT32, 0).rc, TWRC_SUCCESS);
        EXPECT_EQ(current(0x8114), 0u);
        EXPECT_EQ(current(edge), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Products, ProductCaps, ::testing::ValuesIn(all_products()),
                         [](const ::testing::TestParamInfo<product>& info) {
                             return product_label(info.param);
                         });

}  // namespace

// Group 4 chosen by capability reaches the scan: the memory transfer's black-and-white image is
// Group 4 coded, far smaller than its bits.
TEST_P(ProductCaps, Group4ReachesTheScan) {
    ASSERT_EQ(app->set_one(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_BW).rc, TWRC_SUCCESS);
    ASSERT_EQ(app->set_one(ICAP_COMPRESSION, TWTY_UINT16, TWCP_GROUP4).rc, TWRC_SUCCESS);
    ASSERT_EQ(app->set_one(CAP_XFERCOUNT, TWTY_INT16, 1).rc, TWRC_SUCCESS);
    ASSERT_TRUE(simulator_command(std::string("send ") + GetParam().device + " load 1"));
    std::vector<image_facts> images = app->scan(TWSX_MEMORY, 1);
    ASSERT_EQ(images.size(), 1u);
    const image_facts& image = images[0];
    EXPECT_EQ(image.compression, TW_UINT16(TWCP_GROUP4));
    EXPECT_EQ(image.bits, 1);
    const std::size_t raw = std::size_t(image.width + 7) / 8 * std::size_t(image.height);
    EXPECT_GT(image.data.size(), 0u);
    EXPECT_LT(image.data.size(), raw / 4) << image.width << "x" << image.height;
}

// The resolution and the paper an application sets reach the image, on every product.
TEST_P(ProductCaps, TheResolutionAndPaperSetReachTheImage) {
    for (const int dpi : {150, 300}) {
        SCOPED_TRACE(dpi);
        ASSERT_EQ(app->set_one(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB).rc, TWRC_SUCCESS);
        for (const TW_UINT16 id : {ICAP_XRESOLUTION, ICAP_YRESOLUTION})
            ASSERT_EQ(app->set_one(id, TWTY_FIX32, fix(dpi)).rc, TWRC_SUCCESS);
        ASSERT_EQ(app->set_one(ICAP_SUPPORTEDSIZES, TWTY_UINT16, TWSS_A4).rc, TWRC_SUCCESS);
        ASSERT_EQ(app->set_one(CAP_XFERCOUNT, TWTY_INT16, 1).rc, TWRC_SUCCESS);
        ASSERT_TRUE(simulator_command(std::string("send ") + GetParam().device + " load 1"));
        const std::vector<image_facts> images = app->scan(TWSX_NATIVE, 1);
        ASSERT_EQ(images.size(), 1u);
        // A4 within 1.5 %.
        EXPECT_NEAR(images[0].width, 210 / 25.4 * dpi, 210 / 25.4 * dpi * 0.015);
        EXPECT_NEAR(images[0].height, 297 / 25.4 * dpi, 297 / 25.4 * dpi * 0.015);
    }
}

// Before any scan the physical size is the feeder's: no feeder of these takes less than A4.
TEST_P(ProductCaps, PhysicalSizeIsTheFeedersWhileIdle) {
    auto inches = [](TW_UINT32 item) {
        return static_cast<std::int16_t>(item & 0xFFFF) + (item >> 16) / 65536.0;
    };
    EXPECT_GE(inches(current(ICAP_PHYSICALWIDTH)), 210 / 25.4 - 0.001) << "narrower than A4";
    EXPECT_GE(inches(current(ICAP_PHYSICALHEIGHT)), 297 / 25.4 - 0.001) << "shorter than A4";
}
