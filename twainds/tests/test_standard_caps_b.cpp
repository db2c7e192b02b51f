// The negotiated standard capabilities and the maker capabilities beside them, against a
// scripted scanner: one row per behaviour, the answer byte for byte and what reached the
// scanner's options.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "standard_caps_b.h"
#include "support/caps_host.h"

using namespace qarn::twain;
using namespace qarn::twain::test;

namespace {

using i32 = std::int32_t;
using written = std::pair<i32, fake_value>;

// Option ids of the scripted scanner's views and options (the getters answer them).
enum : i32 {
    // Numbered upwards from 2000 without gaps, ending at paper = 2026, which keeps these ids clear
    // of the four hole ids. Rows name an option by its id when they change it and when they list
    // expected writes, so two options must never share a value.
    color_mode = 2000,
    negative,
    brightness,
    contrast,
    gamma,
    color_drop,
    sharpen,
    duplex,
    scan_count,
    erase_black_frame,
    discard_blank,
    ultrasonic,
    blank_receipt,
    hole_switch,
    wait_scan,
    dog_ear,
    fill_convex,
    serial,
    firmware,
    ip_address,
    device_text,
    anti_skew,
    landscape,
    resolution,
    direction,
    auto_size,
    paper,
};
// These four are used as option ids directly and have no entry in the getters map below. The order
// left, right, top, bottom matters, because the hole rows expect the writes in exactly this
// sequence.
constexpr i32 hole_l = 0x883F, hole_r = 0x8841, hole_t = 0x8843, hole_b = 0x8845;

// Builds a plain option without list or range. The option type follows from the alternative that
// `current` holds, so `def` has to be passed as the same alternative: `true` gives a bool option,
// `2.0f` a fixed one and `i32(2)` an int one.
fake_option value(fake_value current, fake_value def) {
    fake_option o;
    // An alternative that is not bool, float or string ends up as an int option, so a new kind of
    // value needs its own branch before the last one.
    o.type = std::holds_alternative<bool>(current)          ? qarn::sane::option_type_bool
             : std::holds_alternative<float>(current)       ? qarn::sane::option_type_fixed
             : std::holds_alternative<std::string>(current) ? qarn::sane::option_type_string
                                                            : qarn::sane::option_type_int;
    // The size is a fixed 256 for text and does not follow the content: the 300-character address
    // below still reports 256.
    o.size = o.type == qarn::sane::option_type_string ? 256 : 4;
    o.current = current;
    o.def = def;
    return o;
}
// Adds the choices to a plain option. Nothing checks that `current` is among the items, which lets
// a row script a current value outside the list, as the pixel type row with 7 does.
fake_option list(fake_value current, fake_value def, std::vector<fake_value> items) {
    fake_option o = value(current, def);
    o.flags = qarn::sane::option_flag_list;
    o.list = std::move(items);
    return o;
}
// Adds limits and step to a plain option. The option type still comes from `current` alone, so the
// limits and the step should hold the same alternative as it does. Values are not clamped here.
fake_option ranged(fake_value current, fake_value def, fake_value min, fake_value max,
                   fake_value step) {
    fake_option o = value(current, def);
    o.flags = qarn::sane::option_flag_range;
    o.min = min;
    o.max = max;
    o.step = step;
    return o;
}

// A scanner as the access layer shows a t72-like device: colour modes colour, grey, black and
// white and automatic colour; duplex on; all pages.
void script_scanner(fake_invoker& s) {
    // Current and default values differ on purpose of the checks in several options below: with
    // both equal, a reply that mixed up the two would still match. A change to a number here
    // shifts the expected bytes in the rows.
    auto& o = s.options;
    // The item order is part of the test: the pixel type reply must list 2, 1, 0, 2572 just like
    // this, not sorted. Current and default are both 2, the first item, hence the index pair 0, 0
    // in the expected enumeration.
    o[color_mode] = list(i32(2), i32(2), {i32(2), i32(1), i32(0), i32(2572)});
    // The default is true while flavour must answer a default of 0, so the flavour rows can tell a
    // fixed default from one read off the option.
    o[negative] = value(false, true);
    // On the scale of -1000 to 1000 the default 142 becomes (142 - 1) * 2000 / 254 - 1000, about
    // 110.236, which is the 110 and 15480/65536 that the rows expect.
    o[brightness] = ranged(i32(142), i32(142), i32(1), i32(255), i32(1));
    // The default 4 is the exact middle of 1 to 7 and maps to 0, the current 5 maps to 333.33. The
    // range row expects these two as its default and current.
    o[contrast] = ranged(i32(5), i32(4), i32(1), i32(7), i32(1));
    o[gamma] = ranged(2.0f, 1.0f, 1.0f, 4.0f, 0.5f);
    o[color_drop] = list(i32(0), i32(0), {i32(0), i32(1), i32(2), i32(3)});
    o[sharpen] = list(i32(3), i32(0), {i32(0), i32(1), i32(2), i32(3), i32(4)});
    o[duplex] = value(true, true);
    // -1 stands for all pages and is passed through unchanged in both directions, it is never
    // doubled or halved.
    o[scan_count] = value(i32(-1), i32(-1));
    o[erase_black_frame] = value(false, true);
    o[discard_blank] = value(false, false);
    o[ultrasonic] = value(true, true);
    o[blank_receipt] = value(false, false);
    o[hole_switch] = value(false, false);
    o[wait_scan] = value(false, false);
    // The limits 0 to 100 are stretched to 10 to 300, that is 2.9 per step: 70 reads as 10 + 203 =
    // 213, and a request of 155 writes 145 / 2.9 = 50.
    o[dog_ear] = ranged(i32(70), i32(70), i32(0), i32(100), i32(1));
    o[fill_convex] = value(true, true);
    o[serial] = value(std::string("SN-0042"), std::string());
    o[firmware] = value(std::string("FW 2.31"), std::string());
    // Longer than the 255 bytes the reply may carry, so the address row exercises the cut. A text
    // of 255 or fewer characters would no longer do so.
    o[ip_address] = value(std::string(300, '1'), std::string());
    // Longer than the 32 bytes this text is cut to in its row, and shorter than 255, so the two
    // limits cannot be confused.
    o[device_text] = value(std::string(40, 'd'), std::string());
    o[anti_skew] = value(false, true);
    o[landscape] = value(false, false);
    // Current 300 and default 200 make the last two numbers of the resolution range
    // distinguishable, and the reset row expects 200.
    o[resolution] = ranged(i32(300), i32(200), i32(100), i32(600), i32(1));
    o[direction] = list(90.0f, 0.0f, {0.0f, 90.0f, 180.0f, 270.0f});
    o[auto_size] = value(false, false);
    o[paper] = value(i32(1), i32(1));
    for (i32 id : {hole_l, hole_r, hole_t, hole_b}) o[id] = value(false, false);
    // Connects each getter name with the option id it answers. The names are lookup keys, so their
    // spelling has to stay as it is, including "is_ultrosonic" and "discardblank". Removing an
    // entry before the source opens can take a capability away, which the conditional capabilities
    // test relies on.
    s.getters = {
        {"ex_color_mode_list", color_mode},
        {"negative", negative},
        {"brightness", brightness},
        {"contrast", contrast},
        {"gamma", gamma},
        {"ex_color_drop", color_drop},
        {"ex_sharpen", sharpen},
        {"ex_duplex", duplex},
        {"scan_count", scan_count},
        {"is_erase_black_frame", erase_black_frame},
        {"discardblank", discard_blank},
        {"is_ultrosonic", ultrasonic},
        {"ex_discard_blank_receipt", blank_receipt},
        {"ex_hole_removal", hole_switch},
        {"ex_wait_scan", wait_scan},
        {"dog_ear_size", dog_ear},
        {"ex_fill_convex_polygon", fill_convex},
        {"ex_serial_number", serial},
        {"ex_firmware_version", firmware},
        {"ex_ip_address", ip_address},
        {"ex_device_text", device_text},
        {"is_anti_skew", anti_skew},
        {"ex_paper_landscape", landscape},
        {"resolution", resolution},
        {"ex_text_direction", direction},
        {"ex_paper_auto_size", auto_size},
        {"ex_paper", paper},
    };
    // With this set to false before opening, CAP_INDICATORS is answered as unsupported, so the
    // indicator rows need it on.
    s.ui = true;
}

// One request and all that may follow from it. An empty `reply` is a check of its own: the record
// must then still hold the handle it was sent with, or null if it had none. Likewise an empty
// `writes` demands that no option was written.
struct row {
    const char* label;
    TW_UINT16 id, msg;
    request_fn request;  // null: a record without container
    TW_UINT16 rc, cc;
    std::optional<bytes> reply;   // the container the record holds afterwards
    std::vector<written> writes;  // every set_value, in order
    std::function<void(caps_host&)> before = nullptr;
};

// Lets a row leave out `before`, which most of the simple rows do. A GET row typically passes a
// null request and an empty list of writes, a SET row a request builder and no reply.
row row_of(const char* label, TW_UINT16 id, TW_UINT16 msg, request_fn request, TW_UINT16 rc,
           TW_UINT16 cc, std::optional<bytes> reply, std::vector<written> writes,
           std::function<void(caps_host&)> before = nullptr) {
    // The values are matched to the members by position, so a member added to or moved within
    // `row` has to be added or moved here as well.
    return row{label,
               id,
               msg,
               std::move(request),
               rc,
               cc,
               std::move(reply),
               std::move(writes),
               std::move(before)};
}

// Runs one row on a freshly opened source; `before` may script the scanner and send requests
// of its own (their writes are not counted).
void run(const row& r) {
    // Adds the row's label to each failure reported below. Without it a failing line in this
    // shared function would not tell which row it belongs to.
    SCOPED_TRACE(r.label);
    caps_host host;
    // Has to come before open: the capabilities that the source offers depend on the getters and
    // the ui flag found by then.
    script_scanner(host.scanner);
    // A failed ASSERT returns from this function only, so the remaining rows of the test still
    // run, each with a host of its own.
    ASSERT_EQ(host.open(), TWRC_SUCCESS);
    // Runs on the opened source, so a refusal or a changed value scripted here cannot disturb the
    // opening itself. An ASSERT that fails inside `before` leaves only that function, and the row
    // goes on.
    if (r.before) r.before(host);
    // Drops what was written while opening and by `before`, so that the comparison at the end sees
    // only the writes of the row's own request.
    host.scanner.writes.clear();
    // Counted before the request's container is built, so that container has to be gone again at
    // the end too, along with the reply.
    const TW_UINT32 live = QarnTwain_MemLiveHandles();
    TW_CAPABILITY request =
        r.request ? r.request(r.id) : TW_CAPABILITY{r.id, TWON_DONTCARE16, nullptr};
    // Remembered to tell three outcomes apart after the call: the record still holds the sent
    // container, holds another one, or holds none.
    const TW_HANDLE own = request.hContainer;
    // The whole exchange under test. The result code and the condition code are compared
    // separately, since a refusal gives TWRC_FAILURE in each case and differs only in the
    // condition code.
    cap_answer a = host.ask(r.id, r.msg, request);
    EXPECT_EQ(a.rc, r.rc);
    EXPECT_EQ(a.cc, r.cc);
    const TW_HANDLE placed = a.cap.hContainer;
    // Taking the container yields its bytes and releases it, as the handle count at the end
    // requires. The reply may sit in the sent container or in a new one, both are accepted.
    if (r.reply)
        EXPECT_EQ(caps_host::take(placed), *r.reply);
    else
        EXPECT_EQ(placed, own) << "a container was placed";
    // Reached only when the expectation above has already failed: the unexpected container is
    // released so that the handle count does not report a second, misleading failure.
    if (!r.reply && placed && placed != own) caps_host::take(placed);
    // The sent container still belongs to the caller after the request. It is released here unless
    // it also carried the reply, in which case it was taken above and a second take would release
    // it twice.
    if (own && !(r.reply && placed == own)) caps_host::take(own);
    // Compares order, number and values. A refused write is listed as well, because the scripted
    // scanner records the attempt, so rows with a refusal still name the write they expect.
    EXPECT_EQ(host.scanner.writes, r.writes);
    EXPECT_EQ(QarnTwain_MemLiveHandles(), live) << "a container leaked";
}

// Sends a SET that must succeed.
std::function<void(caps_host&)> set_first(TW_UINT16 id, request_fn request) {
    // Captures by value, because the returned function runs later from `run`, when the parameters
    // of set_first no longer exist.
    return [id, request](caps_host& host) {
        TW_CAPABILITY c = request(id);
        cap_answer a = host.ask(id, MSG_SET, c);
        // Compares with TWRC_SUCCESS exactly, so a set that is accepted with another value and
        // answers TWRC_CHECKSTATUS does not count as a valid preparation.
        ASSERT_EQ(a.rc, TWRC_SUCCESS) << "set of " << id;
        // The container was built by the request for this set, and the sender releases it after
        // the call.
        caps_host::take(c.hContainer);
    };
}

// Changes the current value behind the source's back: the default stays, and nothing is recorded
// as a write. That is how a row reaches states which a SET would refuse, such as pixel type 7.
std::function<void(caps_host&)> option_is(i32 id, fake_value v) {
    return [id, v](caps_host& host) { host.scanner.options[id].current = v; };
}

// The condition code expected when nothing failed. It also goes with TWRC_CHECKSTATUS, where the
// value was written but differs from the one asked for.
const TW_UINT32 none = TWCC_SUCCESS;

}  // namespace

// Flavour is a number on the TWAIN side and a bool option in the scanner, so 1 writes true, reset
// writes false and 2 is refused. Bit depth has no option of its own: it is derived from the
// current pixel type, 24 for 2 and 2572, 8 for 1, and a SET only confirms it.
TEST(StandardCaps, PixelTypeFlavourAndBitDepth) {
    // The expected enumerations give the item type, the current index, the default index and the
    // items. With the scanner at 7, which is not in the list, the current index falls back to 0.
    // With `no_bitdepth` on, a depth of 8 is accepted although the pixel type 2 has 24, and still
    // nothing is written.
    const row rows[] = {
        row_of("pixel types in the scanner's order", ICAP_PIXELTYPE, MSG_GET, nullptr, TWRC_SUCCESS,
               none, enumeration16(TWTY_UINT16, 0, 0, {2, 1, 0, 2572}), {}),
        row_of("pixel type 2572 is written as it is, the request left as sent", ICAP_PIXELTYPE,
               MSG_SET, one(UInt16(2572)), TWRC_SUCCESS, none, std::nullopt,
               {{color_mode, i32(2572)}}),
        row_of("an unflagged current pixel type points at the first item", ICAP_PIXELTYPE, MSG_GET,
               nullptr, TWRC_SUCCESS, none, enumeration16(TWTY_UINT16, 0, 0, {2, 1, 0, 2572}), {},
               option_is(color_mode, i32(7))),
        row_of("a pixel type the scanner does not offer", ICAP_PIXELTYPE, MSG_SET, one(UInt16(5)),
               TWRC_FAILURE, TWCC_BADVALUE, std::nullopt, {}),
        row_of("a pixel type from a range", ICAP_PIXELTYPE, MSG_SET, range(UInt16(1)), TWRC_FAILURE,
               TWCC_BADVALUE, std::nullopt, {}),
        row_of("pixel type reset writes the scanner's default", ICAP_PIXELTYPE, MSG_RESET, nullptr,
               TWRC_SUCCESS, none, one_value(TWTY_UINT16, 2), {{color_mode, i32(2)}},
               option_is(color_mode, i32(0))),
        row_of("flavour default is 0 whatever the option's default", ICAP_PIXELFLAVOR,
               MSG_GETDEFAULT, nullptr, TWRC_SUCCESS, none, one_value(TWTY_UINT16, 0), {}),
        row_of("flavour 1 switches negative on", ICAP_PIXELFLAVOR, MSG_SET, one(UInt16(1)),
               TWRC_SUCCESS, none, std::nullopt, {{negative, true}}),
        row_of("flavour 2 is refused", ICAP_PIXELFLAVOR, MSG_SET, one(UInt16(2)), TWRC_FAILURE,
               TWCC_BADVALUE, std::nullopt, {}),
        row_of("flavour reset switches negative off", ICAP_PIXELFLAVOR, MSG_RESET, nullptr,
               TWRC_SUCCESS, none, one_value(TWTY_UINT16, 0), {{negative, false}},
               option_is(negative, true)),
        row_of("the depth of automatic colour", ICAP_BITDEPTH, MSG_GET, nullptr, TWRC_SUCCESS, none,
               enumeration16(TWTY_UINT16, 0, 0, {24}), {}, option_is(color_mode, i32(2572))),
        row_of("the depth of grey", ICAP_BITDEPTH, MSG_GET, nullptr, TWRC_SUCCESS, none,
               enumeration16(TWTY_UINT16, 0, 0, {8}), {}, option_is(color_mode, i32(1))),
        row_of("the depth of the pixel type is taken as it is", ICAP_BITDEPTH, MSG_SET,
               one(UInt16(24)), TWRC_SUCCESS, none, std::nullopt, {}),
        row_of("a depth of another pixel type leaves the pixel type alone", ICAP_BITDEPTH, MSG_SET,
               one(UInt16(1)), TWRC_FAILURE, TWCC_BADVALUE, std::nullopt, {}),
        row_of("a depth not offered is refused", ICAP_BITDEPTH, MSG_SET, one(UInt16(16)),
               TWRC_FAILURE, TWCC_BADVALUE, std::nullopt, {}),
        row_of("depth writes nothing while the protocol is off", ICAP_BITDEPTH, MSG_SET,
               one(UInt16(8)), TWRC_SUCCESS, none, std::nullopt, {},
               [](caps_host& h) { h.source->no_bitdepth.store(true); }),
    };
    // Every row gets a new host and scanner, so no setting carries over and the order of the rows
    // does not matter.
    for (const row& r : rows) run(r);
}

// Contrast and brightness are converted from the option's own limits to -1000 to 1000 and back,
// while gamma passes through unscaled. The second number of a Fix32 counts 1/65536, so Fix32(1000,
// 1) and Fix32(4, 1) are the smallest steps above their limits, and both must be refused rather
// than clamped.
TEST(StandardCaps, BrightnessContrastGammaFilterSharpen) {
    // Contrast 500 becomes (500 + 1000) * 6 / 2000 + 1 = 5.5 and is rounded to 6. Read back, 6 is
    // about 666.67 and not 500, hence TWRC_CHECKSTATUS. Brightness 0 becomes 1000 * 254 / 2000 + 1
    // = 128 exactly, so it answers plain success. The contrast step is 2000 / 6 without its
    // fraction, 333.
    const row rows[] = {
        row_of("contrast 5 of 1-7 on the TWAIN scale", ICAP_CONTRAST, MSG_GETCURRENT, nullptr,
               TWRC_SUCCESS, none, one_value(TWTY_FIX32, fix32_item(333, 21848)), {}),
        row_of("contrast range is always -1000 to 1000 step 333", ICAP_CONTRAST, MSG_GET, nullptr,
               TWRC_SUCCESS, none,
               range32(TWTY_FIX32, fix32_item(-1000, 0), fix32_item(1000, 0), fix32_item(333, 0),
                       fix32_item(0, 0), fix32_item(333, 21848)),
               {}),
        row_of("contrast 500 writes 6 (5.5 away from zero), which is not 500", ICAP_CONTRAST,
               MSG_SET, one(Fix32(500, 0)), TWRC_CHECKSTATUS, none, std::nullopt,
               {{contrast, i32(6)}}),
        row_of("contrast -1000 writes the minimum", ICAP_CONTRAST, MSG_SET, one(Fix32(-1000, 0)),
               TWRC_SUCCESS, none, std::nullopt, {{contrast, i32(1)}}),
        row_of("contrast above 1000 is refused", ICAP_CONTRAST, MSG_SET, one(Fix32(1000, 1)),
               TWRC_FAILURE, TWCC_BADVALUE, std::nullopt, {}),
        row_of("brightness default 142 of 1-255", ICAP_BRIGHTNESS, MSG_GETDEFAULT, nullptr,
               TWRC_SUCCESS, none, one_value(TWTY_FIX32, fix32_item(110, 15480)), {}),
        row_of("brightness 0 writes the middle", ICAP_BRIGHTNESS, MSG_SET, one(Fix32(0, 0)),
               TWRC_SUCCESS, none, std::nullopt, {{brightness, i32(128)}}),
        row_of("brightness reset writes the default back", ICAP_BRIGHTNESS, MSG_RESET, nullptr,
               TWRC_SUCCESS, none, one_value(TWTY_FIX32, fix32_item(110, 15480)),
               {{brightness, i32(142)}}),
        row_of("gamma at its maximum is written", ICAP_GAMMA, MSG_SET, one(Fix32(4, 0)),
               TWRC_SUCCESS, none, std::nullopt, {{gamma, 4.0f}}),
        row_of("gamma a step above its maximum is refused", ICAP_GAMMA, MSG_SET, one(Fix32(4, 1)),
               TWRC_FAILURE, TWCC_BADVALUE, std::nullopt, {}),
        row_of("gamma range as the scanner reports it", ICAP_GAMMA, MSG_GET, nullptr, TWRC_SUCCESS,
               none,
               range32(TWTY_FIX32, fix32_item(1, 0), fix32_item(4, 0), fix32_item(0, 0x8000),
                       fix32_item(1, 0), fix32_item(2, 0)),
               {}),
        row_of("filters by the colour-drop table", ICAP_FILTER, MSG_GET, nullptr, TWRC_SUCCESS,
               none, enumeration16(TWTY_UINT16, 0, 0, {TWFT_NONE, TWFT_RED, TWFT_GREEN, TWFT_BLUE}),
               {}),
        row_of("green writes colour drop 2", ICAP_FILTER, MSG_SET, one(UInt16(TWFT_GREEN)),
               TWRC_SUCCESS, none, std::nullopt, {{color_drop, i32(2)}}),
        row_of("a filter not offered is refused", ICAP_FILTER, MSG_SET, one(UInt16(TWFT_WHITE)),
               TWRC_FAILURE, TWCC_BADVALUE, std::nullopt, {}),
        row_of("filter reset writes no colour drop", ICAP_FILTER, MSG_RESET, nullptr, TWRC_SUCCESS,
               none, one_value(TWTY_UINT16, TWFT_NONE), {{color_drop, i32(0)}},
               option_is(color_drop, i32(1))),
        row_of("sharpen codes with their positions", 0x8022, MSG_GET, nullptr, TWRC_SUCCESS, none,
               enumeration32(TWTY_INT32, 3, 0, {0, 1, 2, 3, 4}), {}),
        row_of("sharpen 2 from a UInt32", 0x8022, MSG_SET, one(UInt32(2)), TWRC_SUCCESS, none,
               std::nullopt, {{sharpen, i32(2)}}),
        row_of("sharpen from the Int32 it answers", 0x8022, MSG_SET, one(Int32(2)), TWRC_SUCCESS,
               none, std::nullopt, {{sharpen, i32(2)}}),
        row_of("a sharpen code not offered is refused", 0x8022, MSG_SET, one(UInt32(9)),
               TWRC_FAILURE, TWCC_BADVALUE, std::nullopt, {}),
    };
    for (const row& r : rows) run(r);
}

// The application counts images, the scanner counts sheets. With both sides on, images are halved
// and rounded up: 3 give 2 sheets, 6 give 3. The other way round a sheet count is doubled, so 2
// sheets read as 4. The count asked for is kept as well, which is why 3 images read back as 3 and
// not as the 4 that 2 sheets would give.
TEST(StandardCaps, TransferCountFollowsBothSides) {
    // The scripted scanner starts with duplex on, so the one-sided rows have to switch it off
    // first. It also shows that the duplex default comes from the option's default and not from
    // its current value.
    const auto duplex_off = option_is(duplex, false);
    // The enumeration {1, 5, 10} selects by index 2, so 10 images become 5 sheets. 20000 sheets
    // would be 40000 images, beyond an Int16, and read as 32767. In the replies -1 appears as
    // 0xFFFFFFFF, sign-extended to the item's 32 bits. Switching duplex writes the switch first
    // and then the sheet count recomputed from the images asked for: 6 images are 3 sheets on both
    // sides and 6 on one.
    const row rows[] = {
        row_of("3 images on both sides: 2 sheets", CAP_XFERCOUNT, MSG_SET, one(Int16(3)),
               TWRC_SUCCESS, none, std::nullopt, {{scan_count, i32(2)}}),
        row_of("6 images on both sides: 3 sheets", CAP_XFERCOUNT, MSG_SET, one(Int16(6)),
               TWRC_SUCCESS, none, std::nullopt, {{scan_count, i32(3)}}),
        row_of("1 image on both sides: 1 sheet", CAP_XFERCOUNT, MSG_SET, one(Int16(1)),
               TWRC_SUCCESS, none, std::nullopt, {{scan_count, i32(1)}}),
        row_of("5 images on one side: 5 sheets", CAP_XFERCOUNT, MSG_SET, one(Int16(5)),
               TWRC_SUCCESS, none, std::nullopt, {{scan_count, i32(5)}}, duplex_off),
        row_of("all pages", CAP_XFERCOUNT, MSG_SET, one(Int16(-1)), TWRC_SUCCESS, none,
               std::nullopt, {{scan_count, i32(-1)}}),
        row_of("10 from an enumeration", CAP_XFERCOUNT, MSG_SET, enumeration<Int16>({1, 5, 10}, 2),
               TWRC_SUCCESS, none, std::nullopt, {{scan_count, i32(5)}}),
        row_of("0 is refused", CAP_XFERCOUNT, MSG_SET, one(Int16(0)), TWRC_FAILURE, TWCC_BADVALUE,
               std::nullopt, {}),
        row_of("-2 is refused", CAP_XFERCOUNT, MSG_SET, one(Int16(-2)), TWRC_FAILURE, TWCC_BADVALUE,
               std::nullopt, {}),
        row_of("an Int32 count is refused", CAP_XFERCOUNT, MSG_SET, one(Int32(5)), TWRC_FAILURE,
               TWCC_BADVALUE, std::nullopt, {}),
        row_of("2 sheets on both sides read as 4", CAP_XFERCOUNT, MSG_GET, nullptr, TWRC_SUCCESS,
               none, one_value(TWTY_INT16, 4), {}, option_is(scan_count, i32(2))),
        row_of("3 asked on both sides read as 3", CAP_XFERCOUNT, MSG_GET, nullptr, TWRC_SUCCESS,
               none, one_value(TWTY_INT16, 3), {}, set_first(CAP_XFERCOUNT, one(Int16(3)))),
        row_of("a doubled count saturates", CAP_XFERCOUNT, MSG_GETCURRENT, nullptr, TWRC_SUCCESS,
               none, one_value(TWTY_INT16, 32767), {}, option_is(scan_count, i32(20000))),
        row_of("the default is all pages", CAP_XFERCOUNT, MSG_GETDEFAULT, nullptr, TWRC_SUCCESS,
               none, one_value(TWTY_INT16, 0xFFFFFFFF), {}, option_is(scan_count, i32(2))),
        row_of("reset writes all pages", CAP_XFERCOUNT, MSG_RESET, nullptr, TWRC_SUCCESS, none,
               one_value(TWTY_INT16, 0xFFFFFFFF), {{scan_count, i32(-1)}},
               set_first(CAP_XFERCOUNT, one(Int16(4)))),
        row_of("duplex on with 6 asked: 3 sheets", CAP_DUPLEXENABLED, MSG_SET, one(Bool(true)),
               TWRC_SUCCESS, none, std::nullopt, {{duplex, true}, {scan_count, i32(3)}},
               [](caps_host& h) { h.source->set_xfer_count(6); }),
        row_of("duplex off with 6 asked: 6 sheets", CAP_DUPLEXENABLED, MSG_SET, one(Bool(false)),
               TWRC_SUCCESS, none, std::nullopt, {{duplex, false}, {scan_count, i32(6)}},
               [](caps_host& h) { h.source->set_xfer_count(6); }),
        row_of("duplex on with 3 asked: 2 sheets", CAP_DUPLEXENABLED, MSG_SET, one(UInt16(1)),
               TWRC_SUCCESS, none, std::nullopt, {{duplex, true}, {scan_count, i32(2)}},
               [](caps_host& h) { h.source->set_xfer_count(3); }),
        row_of("a duplex get writes nothing", CAP_DUPLEXENABLED, MSG_GET, nullptr, TWRC_SUCCESS,
               none, one_value(TWTY_BOOL, 1), {},
               [](caps_host& h) { h.source->set_xfer_count(6); }),
        row_of("duplex default is on", CAP_DUPLEXENABLED, MSG_GETDEFAULT, nullptr, TWRC_SUCCESS,
               none, one_value(TWTY_BOOL, 1), {}, duplex_off),
    };
    for (const row& r : rows) run(r);
}

// Mechanism and compression show up in the source's own settings, so a GET after a SET has to find
// the new current index while the default index stays 0. The mechanism reset expects no option
// write at all. Indicators take only a Bool: a UInt16 of 1 is refused, unlike for
// CAP_DUPLEXENABLED, which accepts it.
TEST(StandardCaps, MechanismCompressionIndicatorsAndWidth) {
    // Indicators answer a one value whether or not the GET record brings a container. The row that
    // brings one also covers the release of the sent container when a reply is expected.
    const row rows[] = {
        row_of("mechanisms", ICAP_XFERMECH, MSG_GET, nullptr, TWRC_SUCCESS, none,
               enumeration16(TWTY_UINT16, 2, 0, {0, 1, 2}), {},
               set_first(ICAP_XFERMECH, one(UInt16(TWSX_MEMORY)))),
        row_of("memory file is not offered", ICAP_XFERMECH, MSG_SET, one(UInt16(TWSX_MEMFILE)),
               TWRC_FAILURE, TWCC_BADVALUE, std::nullopt, {}),
        row_of("mechanism reset", ICAP_XFERMECH, MSG_RESET, nullptr, TWRC_SUCCESS, none,
               one_value(TWTY_UINT16, 0), {}, set_first(ICAP_XFERMECH, one(UInt16(TWSX_FILE)))),
        row_of("group 4 is current after a set", ICAP_COMPRESSION, MSG_GET, nullptr, TWRC_SUCCESS,
               none, enumeration16(TWTY_UINT16, 1, 0, {TWCP_NONE, TWCP_GROUP4}), {},
               set_first(ICAP_COMPRESSION, one(UInt16(TWCP_GROUP4)))),
        row_of("JPEG compression is refused", ICAP_COMPRESSION, MSG_SET, one(UInt16(TWCP_JPEG)),
               TWRC_FAILURE, TWCC_BADVALUE, std::nullopt, {}),
        row_of("indicators without a container: a one value", CAP_INDICATORS, MSG_GETCURRENT,
               nullptr, TWRC_SUCCESS, none, one_value(TWTY_BOOL, 0), {},
               set_first(CAP_INDICATORS, one(Bool(false)))),
        row_of("indicators default on", CAP_INDICATORS, MSG_GETDEFAULT, nullptr, TWRC_SUCCESS, none,
               one_value(TWTY_BOOL, 1), {}, set_first(CAP_INDICATORS, one(Bool(false)))),
        row_of("indicators reset on", CAP_INDICATORS, MSG_RESET, nullptr, TWRC_SUCCESS, none,
               one_value(TWTY_BOOL, 1), {}, set_first(CAP_INDICATORS, one(Bool(false)))),
        row_of("indicators with a container: a one value", CAP_INDICATORS, MSG_GET, one(Bool(true)),
               TWRC_SUCCESS, none, one_value(TWTY_BOOL, 1), {}),
        row_of("indicators from a UInt16", CAP_INDICATORS, MSG_SET, one(UInt16(1)), TWRC_FAILURE,
               TWCC_BADVALUE, std::nullopt, {}),
        row_of("the waiting image: 1654 pixels at 200 dpi", ICAP_PHYSICALWIDTH, MSG_GETCURRENT,
               nullptr, TWRC_SUCCESS, none, one_value(TWTY_FIX32, fix32_item(8, 17695)), {},
               [](caps_host& h) {
                   // The width is pixels per line divided by the resolution: 1654 / 200 = 8.27
                   // inches, and 0.27 * 65536 rounds to the 17695 expected as fraction.
                   h.scanner.image_lines = 2339;
                   h.scanner.image_pixels_per_line = 1654;
                   h.scanner.image_dpi = 200;
               }),
        row_of("an image without a resolution: 10 inches", ICAP_PHYSICALWIDTH, MSG_GET, nullptr,
               TWRC_SUCCESS, none, one_value(TWTY_FIX32, fix32_item(10, 0)), {},
               [](caps_host& h) {
                   // An image is waiting but its resolution is left unset, so there is nothing to
                   // divide by and the answer must fall back to 10 inches, the same as with no
                   // image at all.
                   h.scanner.image_lines = 10;
                   h.scanner.image_pixels_per_line = 1654;
               }),
        row_of("no image waits: 10 inches", ICAP_PHYSICALWIDTH, MSG_GET, nullptr, TWRC_SUCCESS,
               none, one_value(TWTY_FIX32, fix32_item(10, 0)), {}),
    };
    for (const row& r : rows) run(r);
}

// The compression chosen is handed to the scanner's image record, and a reset hands back none.
TEST(StandardCaps, CompressionReachesTheScanner) {
    // Uses one host for the whole sequence instead of rows, because the subject is what
    // accumulates over several requests. The compressions are recorded in a list of their own,
    // apart from the option writes that `run` compares.
    caps_host host;
    script_scanner(host.scanner);
    ASSERT_EQ(host.open(), TWRC_SUCCESS);
    // set_first returns a function, the second pair of parentheses runs it on this host at once.
    set_first(ICAP_COMPRESSION, one(UInt16(TWCP_GROUP4)))(host);
    using handed = std::pair<std::int32_t, std::int64_t>;
    EXPECT_EQ(host.scanner.compressions, std::vector<handed>{handed(TWCP_GROUP4, 0)});
    // A GET stands between the set and the reset to show that reading hands nothing to the
    // scanner: the list checked below has two entries, not three. The reply is taken only to
    // release it.
    caps_host::take(host.ask(ICAP_COMPRESSION, MSG_GET).cap.hContainer);
    // The reset replies with a container as well, which has to be released here.
    caps_host::take(host.ask(ICAP_COMPRESSION, MSG_RESET).cap.hContainer);
    EXPECT_EQ(host.scanner.compressions,
              (std::vector<handed>{handed(TWCP_GROUP4, 0), handed(TWCP_NONE, 0)}));
    // The source's own setting must follow the reset too. Checking the scanner's list alone would
    // not notice a source that still answers group 4.
    EXPECT_EQ(host.source->compression.load(), TWCP_NONE);
}

// Refusals by the scanner are not answered alike: deskew turns one into TWCC_SEQERROR, while
// orientation, resolution and paper give TWCC_BADVALUE. In each of these rows the refused write is
// still expected in the list. A refused resolution reset fails and yet places a reply with the
// default 200, so a caller has a container to release even after TWRC_FAILURE.
TEST(StandardCaps, GeometryAndPaper) {
    // 0xC000 is 0.75, and 300.75 is cut to 300, not rounded to 301, and answered with
    // TWRC_CHECKSTATUS. Switching automatic size off writes the chosen paper and not the switch.
    // Only with no paper chosen is the switch itself written, and only if it was on, so the row
    // that starts with it off expects no write.
    const row rows[] = {
        row_of("deskew answers a one value",
         ICAP_AUTOMATICDESKEW,
         MSG_GET,
         nullptr,
         TWRC_SUCCESS,
         none,
         one_value(TWTY_BOOL, 0),
         {}),
        row_of("deskew from an enumeration",
         ICAP_AUTOMATICDESKEW,
         MSG_SET,
         enumeration<Bool>({Bool(false), Bool(true)}, 1),
         TWRC_SUCCESS,
         none,
         std::nullopt,
         {{anti_skew, true}}),
        row_of("deskew from a UInt16",
         ICAP_AUTOMATICDESKEW,
         MSG_SET,
         one(UInt16(1)),
         TWRC_FAILURE,
         TWCC_BADVALUE,
         std::nullopt,
         {}),
        row_of("a refused deskew is a sequence error",
         ICAP_AUTOMATICDESKEW,
         MSG_SET,
         one(Bool(true)),
         TWRC_FAILURE,
         TWCC_SEQERROR,
         std::nullopt,
         {{anti_skew, true}},
         [](caps_host& h) { h.scanner.options[anti_skew].refuse = 0xDE02; }),
        row_of("deskew reset writes on",
         ICAP_AUTOMATICDESKEW,
         MSG_RESET,
         nullptr,
         TWRC_SUCCESS,
         none,
         one_value(TWTY_BOOL, 1),
         {{anti_skew, true}}),
        row_of("landscape reads as 270",
         ICAP_ORIENTATION,
         MSG_GET,
         nullptr,
         TWRC_SUCCESS,
         none,
         enumeration16(TWTY_UINT16, 1, 0, {TWOR_ROT0, TWOR_LANDSCAPE}),
         {},
         option_is(landscape, true)),
        row_of("90 degrees is not offered",
         ICAP_ORIENTATION,
         MSG_SET,
         one(UInt16(TWOR_ROT90)),
         TWRC_FAILURE,
         TWCC_BADVALUE,
         std::nullopt,
         {}),
        row_of("a refused orientation",
         ICAP_ORIENTATION,
         MSG_SET,
         one(UInt16(TWOR_LANDSCAPE)),
         TWRC_FAILURE,
         TWCC_BADVALUE,
         std::nullopt,
         {{landscape, true}},
         [](caps_host& h) { h.scanner.options[landscape].refuse = 0xDE02; }),
        row_of("resolution range",
         ICAP_XRESOLUTION,
         MSG_GET,
         nullptr,
         TWRC_SUCCESS,
         none,
         range32(TWTY_FIX32, fix32_item(100, 0), fix32_item(600, 0), fix32_item(1, 0),
                 fix32_item(200, 0), fix32_item(300, 0)),
         {}),
        row_of("300.75 dpi writes 300, which the application is told to read",
         ICAP_XRESOLUTION,
         MSG_SET,
         one(Fix32(300, 0xC000)),
         TWRC_CHECKSTATUS,
         none,
         std::nullopt,
         {{resolution, i32(300)}}),
        row_of("resolution from an Int32",
         ICAP_XRESOLUTION,
         MSG_SET,
         one(Int32(300)),
         TWRC_FAILURE,
         TWCC_BADVALUE,
         std::nullopt,
         {}),
        row_of("the vertical resolution is the horizontal one",
         ICAP_YRESOLUTION,
         MSG_GETCURRENT,
         nullptr,
         TWRC_SUCCESS,
         none,
         one_value(TWTY_FIX32, fix32_item(300, 0)),
         {}),
        row_of("resolution reset, refused, still replies",
         ICAP_XRESOLUTION,
         MSG_RESET,
         nullptr,
         TWRC_FAILURE,
         TWCC_BADVALUE,
         one_value(TWTY_FIX32, fix32_item(200, 0)),
         {{resolution, i32(200)}},
         [](caps_host& h) { h.scanner.options[resolution].refuse = 0xDE02; }),
        row_of("rotations with the current one",
         ICAP_ROTATION,
         MSG_GET,
         nullptr,
         TWRC_SUCCESS,
         none,
         enumeration32(
             TWTY_FIX32, 1, 0,
             {fix32_item(0, 0), fix32_item(90, 0), fix32_item(180, 0), fix32_item(270, 0)}),
         {}),
        row_of("rotation reset writes the default",
         ICAP_ROTATION,
         MSG_RESET,
         nullptr,
         TWRC_SUCCESS,
         none,
         one_value(TWTY_FIX32, fix32_item(0, 0)),
         {{direction, 0.0f}}),
        row_of("automatic size on",
         ICAP_AUTOSIZE,
         MSG_SET,
         enumeration<UInt16>({0, 1}, 1),
         TWRC_SUCCESS,
         none,
         std::nullopt,
         {{auto_size, true}}),
        row_of("automatic size off restores the chosen paper",
         ICAP_AUTOSIZE,
         MSG_SET,
         one(UInt16(TWAS_NONE)),
         TWRC_SUCCESS,
         none,
         std::nullopt,
         {{paper, i32(1)}},
         [](caps_host& h) { h.source->supported_size.store(1); }),
        row_of("a refused paper is answered",
         ICAP_AUTOSIZE,
         MSG_SET,
         one(UInt16(TWAS_CURRENT)),
         TWRC_FAILURE,
         TWCC_BADVALUE,
         std::nullopt,
         {{paper, i32(5)}},
         [](caps_host& h) {
             // The chosen paper 5 differs from the scanner's current 1, so the expected write
             // proves that the number comes from the source's setting and not from the option.
             h.source->supported_size.store(5);
             h.scanner.options[paper].refuse = 0xDE02;
         }),
        row_of("no paper chosen: -1 is never written, automatic size goes off",
         ICAP_AUTOSIZE,
         MSG_RESET,
         nullptr,
         TWRC_SUCCESS,
         none,
         one_value(TWTY_UINT16, TWAS_NONE),
         {{auto_size, false}},
         option_is(auto_size, true)),
        row_of("no paper chosen and not automatic: nothing to write",
         ICAP_AUTOSIZE,
         MSG_SET,
         one(UInt16(TWAS_NONE)),
         TWRC_SUCCESS,
         none,
         std::nullopt,
         {}),
        row_of("automatic size reads what was set",
         ICAP_AUTOSIZE,
         MSG_GETCURRENT,
         nullptr,
         TWRC_SUCCESS,
         none,
         one_value(TWTY_UINT16, TWAS_AUTO),
         {},
         set_first(ICAP_AUTOSIZE, one(UInt16(TWAS_AUTO)))),
        row_of("border detection default is on",
         ICAP_AUTOMATICBORDERDETECTION,
         MSG_GETDEFAULT,
         nullptr,
         TWRC_SUCCESS,
         none,
         one_value(TWTY_BOOL, 1),
         {}),
    };
    for (const row& r : rows) run(r);
}

// Several capabilities squeeze a number into a switch, each by its own rule. For blank pages both
// TWBP_AUTO and a threshold such as 1024 switch discarding on, and the threshold itself is not
// passed on. For the blank receipt -1 switches on while 5 switches off. Double feed writes true
// for ultrasonic and false for infrared, but with `double_check_mode` 2 the value 1 is taken as a
// Bool and writes true.
TEST(StandardCaps, PaperHandlingAndMakerSettings) {
    // The hole capability has one value for four edges. A SET writes all four even if the first is
    // refused, and that refusal must survive the later successes in the answer. A GET looks at the
    // left edge alone. The reset of 0x8114 writes its own switch first, then the four edges, and
    // is the one reset in this table that expects success without a reply.
    const row rows[] = {
        row_of("blank pages automatic", ICAP_AUTODISCARDBLANKPAGES, MSG_SET, one(Int32(TWBP_AUTO)),
               TWRC_SUCCESS, none, std::nullopt, {{discard_blank, true}}),
        row_of("a byte-count threshold discards too", ICAP_AUTODISCARDBLANKPAGES, MSG_SET,
               one(Int32(1024)), TWRC_SUCCESS, none, std::nullopt, {{discard_blank, true}}),
        row_of("blank pages disabled", ICAP_AUTODISCARDBLANKPAGES, MSG_SET,
               one(Int32(TWBP_DISABLE)), TWRC_SUCCESS, none, std::nullopt,
               {{discard_blank, false}}),
        row_of("blank pages from a range", ICAP_AUTODISCARDBLANKPAGES, MSG_SET, range(Int32(-1)),
               TWRC_FAILURE, TWCC_BADVALUE, std::nullopt, {}),
        row_of("blank pages default", ICAP_AUTODISCARDBLANKPAGES, MSG_GETDEFAULT, nullptr,
               TWRC_SUCCESS, none, one_value(TWTY_INT32, TW_UINT32(-2)), {}),
        row_of("infrared switches ultrasonic off", CAP_DOUBLEFEEDDETECTION, MSG_SET,
               one(UInt16(TWDF_INFRARED)), TWRC_SUCCESS, none, std::nullopt, {{ultrasonic, false}}),
        row_of("ultrasonic on reads 0", CAP_DOUBLEFEEDDETECTION, MSG_GET, nullptr, TWRC_SUCCESS,
               none, one_value(TWTY_UINT16, TWDF_ULTRASONIC), {}),
        row_of("a refused double-feed switch", CAP_DOUBLEFEEDDETECTION, MSG_SET,
               one(UInt16(TWDF_ULTRASONIC)), TWRC_FAILURE, TWCC_SEQERROR, std::nullopt,
               {{ultrasonic, true}},
               [](caps_host& h) { h.scanner.options[ultrasonic].refuse = 0xDE02; }),
        row_of("double feed as a Bool in mode 2", CAP_DOUBLEFEEDDETECTION, MSG_SET, one(UInt16(1)),
               TWRC_SUCCESS, none, std::nullopt, {{ultrasonic, true}},
               [](caps_host& h) { h.source->double_check_mode.store(2); }),
        row_of("holes on four edges", 0x8018, MSG_SET, one(Bool(true)), TWRC_SUCCESS, none,
               std::nullopt, {{hole_l, true}, {hole_r, true}, {hole_t, true}, {hole_b, true}}),
        row_of("a refused first edge: every edge tried, the refusal answered", 0x8018, MSG_SET,
               one(Bool(true)), TWRC_FAILURE, TWCC_BADVALUE, std::nullopt,
               {{hole_l, true}, {hole_r, true}, {hole_t, true}, {hole_b, true}},
               [](caps_host& h) { h.scanner.options[hole_l].refuse = 0xDE02; }),
        row_of("holes read the left edge", 0x8018, MSG_GET, nullptr, TWRC_SUCCESS, none,
               enumeration16(TWTY_BOOL, 1, 0, {0, 1}), {}, option_is(hole_l, true)),
        row_of("holes from an Int32", 0x8018, MSG_SET, one(Int32(1)), TWRC_FAILURE, TWCC_BADVALUE,
               std::nullopt, {}),
        row_of("blank receipt on", 0x8091, MSG_SET, one(Int32(-1)), TWRC_SUCCESS, none,
               std::nullopt, {{blank_receipt, true}}),
        row_of("blank receipt: 5 is off", 0x8091, MSG_SET, one(Int32(5)), TWRC_SUCCESS, none,
               std::nullopt, {{blank_receipt, false}}),
        row_of("blank receipt reset", 0x8091, MSG_RESET, nullptr, TWRC_SUCCESS, none,
               one_value(TWTY_INT32, TW_UINT32(-2)), {{blank_receipt, false}}),
        row_of("hole switch reset writes every hole switch off", 0x8114, MSG_RESET, nullptr,
               TWRC_SUCCESS, none, std::nullopt,
               {{hole_switch, false},
                {hole_l, false},
                {hole_r, false},
                {hole_t, false},
                {hole_b, false}}),
        row_of("wait scan without the wait-scan mode is only read", 0x8111, MSG_SET, one(Int32(1)),
               TWRC_FAILURE, TWCC_CAPBADOPERATION, std::nullopt, {}),
        row_of("dog-ear 70 of 0-100 on the 10-300 scale", 0x8107, MSG_GET, nullptr, TWRC_SUCCESS,
               none, one_value(TWTY_UINT32, 213), {}),
        row_of("dog-ear 155 writes 50", 0x8107, MSG_SET, one(UInt32(155)), TWRC_SUCCESS, none,
               std::nullopt, {{dog_ear, i32(50)}}),
        row_of("dog-ear 301 is refused", 0x8107, MSG_SET, one(UInt32(301)), TWRC_FAILURE,
               TWCC_BADVALUE, std::nullopt, {}),
        row_of("convex fill", 0x8097, MSG_GET, nullptr, TWRC_SUCCESS, none,
               enumeration16(TWTY_BOOL, 1, 1, {0, 1}), {}),
        row_of("convex fill from a UInt16", 0x8097, MSG_SET, one(UInt16(1)), TWRC_FAILURE,
               TWCC_BADVALUE, std::nullopt, {}),
    };
    for (const row& r : rows) run(r);
}

// The texts answer the same value for GET, GETCURRENT and GETDEFAULT: the address row asks for the
// default and still gets the current text, not the empty default. A SET or RESET is turned away
// with TWCC_CAPBADOPERATION, which tells the application that the capability exists but lacks the
// operation, and nothing reaches the scanner.
TEST(StandardCaps, DeviceTextsAreReadOnly) {
    // The serial number answers under CAP_SERIALNUMBER and under 0x8856 alike. The address of 300
    // characters is cut to 255 bytes and the device text of 40 to 32, so the expected values are
    // built with the length after the cut.
    const row rows[] = {
        row_of("serial number", CAP_SERIALNUMBER, MSG_GET, nullptr, TWRC_SUCCESS, none,
               one_str255("SN-0042"), {}),
        row_of("serial number under its device id", 0x8856, MSG_GETCURRENT, nullptr, TWRC_SUCCESS,
               none, one_str255("SN-0042"), {}),
        row_of("firmware under its device id", 0x8857, MSG_GET, nullptr, TWRC_SUCCESS, none,
               one_str255("FW 2.31"), {}),
        row_of("an address cut at 255 bytes", 0x8200, MSG_GETDEFAULT, nullptr, TWRC_SUCCESS, none,
               one_str255(std::string(255, '1')), {}),
        row_of("a device text cut at 32 bytes", 0x8105, MSG_GET, nullptr, TWRC_SUCCESS, none,
               one_str255(std::string(32, 'd')), {}),
        row_of("serial number set", CAP_SERIALNUMBER, MSG_SET, one(Str255::fromAnsi("x")),
               TWRC_FAILURE, TWCC_CAPBADOPERATION, std::nullopt, {}),
        row_of("address set", 0x8200, MSG_SET, one(Str255::fromAnsi("x")), TWRC_FAILURE,
               TWCC_CAPBADOPERATION, std::nullopt, {}),
        row_of("device text reset", 0x8105, MSG_RESET, nullptr, TWRC_FAILURE, TWCC_CAPBADOPERATION,
               std::nullopt, {}),
        row_of("firmware reset", 0x8025, MSG_RESET, nullptr, TWRC_FAILURE, TWCC_CAPBADOPERATION,
               std::nullopt, {}),
        row_of("physical width set", ICAP_PHYSICALWIDTH, MSG_SET, one(Fix32(1, 0)), TWRC_FAILURE,
               TWCC_CAPBADOPERATION, std::nullopt, {}),
        row_of("supported capabilities set", CAP_SUPPORTEDCAPS, MSG_SET, one(UInt16(1)),
               TWRC_FAILURE, TWCC_CAPBADOPERATION, std::nullopt, {}),
    };
    for (const row& r : rows) run(r);
}

// Builds the expected array container from the registry itself, so the list does not have to be
// kept here by hand when a capability is added.
TEST(StandardCaps, SupportedCapabilitiesListTheRegistry) {
    caps_host host;
    script_scanner(host.scanner);
    ASSERT_EQ(host.open(), TWRC_SUCCESS);
    std::vector<TW_UINT16> ids = host.source->caps.ids();
    // The reply must list the ids in ascending order, whatever order the registry hands them out
    // in. The binary searches further down need the sorted order too.
    std::sort(ids.begin(), ids.end());
    // The container starts with the item type as two bytes, low byte first, followed directly by a
    // four-byte count and then two bytes per id, with no padding in between.
    bytes expected{TWTY_UINT16, 0};
    // Writes the count low byte first: 300 items, 0x012C, would give 2C 01 00 00.
    for (int i = 0; i < 4; ++i) expected.push_back((ids.size() >> (8 * i)) & 0xFF);
    for (TW_UINT16 id : ids) {
        // Low byte first again: 0x8018 becomes 18 80.
        expected.push_back(id & 0xFF);
        expected.push_back(id >> 8);
    }
    // The list has no separate current or default value, so the three messages must give identical
    // bytes.
    for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT}) {
        cap_answer a = host.ask(CAP_SUPPORTEDCAPS, msg);
        EXPECT_EQ(a.rc, TWRC_SUCCESS);
        EXPECT_EQ(a.cap.ConType, TWON_ARRAY);
        EXPECT_EQ(caps_host::take(a.cap.hContainer), expected);
    }
    // The comparison above takes both sides from the registry and would also hold for an empty
    // one. These ids, standard and maker ones mixed, make sure that the registry is really filled.
    for (TW_UINT16 id : std::vector<TW_UINT16>{
             CAP_SUPPORTEDCAPS, CAP_XFERCOUNT, ICAP_PIXELTYPE, ICAP_XRESOLUTION, ICAP_YRESOLUTION,
             CAP_DUPLEXENABLED, TW_UINT16(0x8018), TW_UINT16(0x8200), TW_UINT16(0x8856)})
        EXPECT_TRUE(std::binary_search(ids.begin(), ids.end(), id)) << std::hex << id;
    // Every listed id answers.
    for (TW_UINT16 id : ids) {
        // Each answer is a 32-bit set of supported operations. A value of 0 would mean that an id
        // is listed but can do nothing.
        cap_answer a = host.ask(id, MSG_QUERYSUPPORT);
        EXPECT_NE(caps_host::take(a.cap.hContainer), one_value(TWTY_INT32, 0)) << std::hex << id;
    }
}

// A capability whose getter or setting the scanner lacks must be unsupported altogether, not
// merely empty or read-only.
TEST(StandardCaps, ConditionalCapabilitiesStayOutWithoutTheirSetting) {
    caps_host host;
    script_scanner(host.scanner);
    // Taken away after scripting and before opening, as the source has to find them absent when it
    // opens. Each of the four getters stands behind one of the ids asked for below.
    for (const char* getter : {"negative", "ex_sharpen", "dog_ear_size", "ex_wait_scan"})
        host.scanner.getters.erase(getter);
    // The fifth condition is a flag and not a getter, it governs CAP_INDICATORS.
    host.scanner.ui = false;
    ASSERT_EQ(host.open(), TWRC_SUCCESS);
    // In the same order as the getters except for the middle pair left after flavour and sharpen:
    // 0x8107 belongs to the dog-ear size, 0x8111 to waiting for a scan, and the indicators to the
    // ui flag.
    for (TW_UINT16 id :
         std::vector<TW_UINT16>{ICAP_PIXELFLAVOR, TW_UINT16(0x8022), TW_UINT16(0x8107),
                                TW_UINT16(0x8111), CAP_INDICATORS}) {
        cap_answer a = host.ask(id, MSG_GET);
        EXPECT_EQ(a.cc, TWCC_CAPUNSUPPORTED) << std::hex << id;
    }
}

// A single RESETALL has to reach settings kept in the source as well as options kept in the
// scanner, so the sample holds both kinds.
TEST(StandardCaps, ResetAllLeavesNoContainerAndResetsTheSettings) {
    caps_host host;
    script_scanner(host.scanner);
    ASSERT_EQ(host.open(), TWRC_SUCCESS);
    // Every value differs from its default, otherwise the checks after the reset would hold even
    // if nothing had been reset. With duplex on, the 4 images become 2 sheets, and brightness 0
    // becomes 128.
    for (const auto& [cap, request] :
         std::vector<std::pair<TW_UINT16, request_fn>>{{ICAP_COMPRESSION, one(UInt16(TWCP_GROUP4))},
                                                       {ICAP_XFERMECH, one(UInt16(TWSX_MEMORY))},
                                                       {CAP_XFERCOUNT, one(Int16(4))},
                                                       {ICAP_BRIGHTNESS, one(Fix32(0, 0))}})
        set_first(cap, request)(host);
    // Counted after the sets, whose containers are already released, so that a difference can only
    // come from the reset itself.
    const TW_UINT32 live = QarnTwain_MemLiveHandles();
    // The id is 0 because the message addresses no single capability. A reset of one capability
    // normally replies with a container, but here those replies have no receiver, so the handle
    // count must not grow.
    EXPECT_EQ(host.ask(0, MSG_RESETALL).rc, TWRC_SUCCESS);
    EXPECT_EQ(QarnTwain_MemLiveHandles(), live);
    EXPECT_EQ(host.source->compression.load(), TWCP_NONE);
    EXPECT_EQ(host.source->xfer_mech.load(), TWSX_NATIVE);
    // Checked beside the scanner's sheet count below: the images asked for and the sheets written
    // are two separate values, and both must return to -1.
    EXPECT_EQ(host.source->xfer_count.load(), -1);
    // The option is back at its default 142 from the 128 written before.
    EXPECT_EQ(host.scanner.options[brightness].current, fake_value(i32(142)));
    EXPECT_EQ(host.scanner.options[scan_count].current, fake_value(i32(-1)));
    // The device texts and the width have no reset.
    for (const written& w : host.scanner.writes)
        EXPECT_TRUE(w.first != serial && w.first != ip_address) << w.first;
}

// Tests the two conversions directly, without a host. On both sides the sheets are the images
// halved and rounded up, on one side the number stays.
TEST(StandardCaps, SheetsAndImages) {
    struct {
        std::int32_t images;
        bool both;
        std::int32_t sheets;
    } rows[] = {{-1, true, -1}, {1, true, 1}, {2, true, 1},  {3, true, 2},
                {4, true, 2},   {5, true, 3}, {5, false, 5}, {32767, true, 16384}};
    // The last row is the upper edge: 32767 images on both sides need 16384 sheets, because the
    // odd image takes a sheet of its own.
    for (const auto& r : rows)
        EXPECT_EQ(sheets_for_images(r.images, r.both), r.sheets) << r.images << " " << r.both;
    // The way back doubles and cannot know about an odd last image: 5 images need 3 sheets, and 3
    // sheets read as 6.
    EXPECT_EQ(images_for_sheets(3, true), 6);
    // All pages must stay -1, plain doubling would give -2, which a transfer count refuses.
    EXPECT_EQ(images_for_sheets(-1, true), -1);
    // 16384 sheets would be 32768 images, one more than an Int16 holds, so the result stops at
    // 32767.
    EXPECT_EQ(images_for_sheets(16384, true), 32767);
    // The limit applies on one side too, where nothing is doubled: 40000 also reads as 32767.
    EXPECT_EQ(images_for_sheets(40000, false), 32767);
}
