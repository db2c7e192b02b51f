// The option capability family: one scripted option per shape answered for every message,
// byte for byte, and the family's edge cases; aliases, RESETALL and the registry's answers for
// unknown ids.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "support/caps_host.h"

using namespace qarn::twain;
using namespace qarn::twain::test;

namespace {

// Builds an option for the fake scanner. The flags are not checked against the other arguments: a
// caller that passes option_flag_list gives the list, and one that passes option_flag_range gives
// min, max and step.
fake_option opt(std::int32_t type, std::int32_t flags, fake_value current, fake_value def,
                std::vector<fake_value> list = {}, fake_value min = {}, fake_value max = {},
                fake_value step = {}) {
    fake_option o;
    o.type = type;
    o.flags = flags;
    // The size of a text counts its closing zero, so 64 holds 63 characters.
    o.size = type == qarn::sane::option_type_string ? 64 : 4;
    o.current = current;
    o.def = def;
    o.list = std::move(list);
    o.min = min;
    o.max = max;
    o.step = step;
    return o;
}

using i32 = std::int32_t;
const std::string A4 = "A4", A3 = "A3", Letter = "Letter";

// One option shape with everything expected of it: the reply to each get, a request for MSG_SET
// with the value the scanner must then receive, and the reply and the written value of MSG_RESET.
struct shape_row {
    const char* shape;
    TW_UINT16 id;
    fake_option option;
    bytes get, get_current, get_default;
    // Builds the request for a given id; its container belongs to the test, which has to free it.
    request_fn set_request;
    fake_value set_written;
    bytes reset;
    fake_value reset_written;
};

// Gives each shape an id of its own, 0x8801 to 0x8809, so that all of them can be open in one
// scanner at the same time.
std::vector<shape_row> shape_rows() {
    using namespace qarn::sane;
    // Enumerations are given as current index, default index and items: a Bool that is true with
    // default false is 1, 0, {0, 1}. Ranges are given as min, max, step, default and current. A
    // current value listed twice takes the last place, so 200 in {100, 200, 300, 200} has index 3.
    // A negative real rounds its whole part down: -1.25 is -2 with 0xC000, that is -2 + 0.75. A
    // set request may carry a list of its own, and the item at its current index is written: {1,
    // 9} with index 1 writes 9.
    return {
        {"Bool", 0x8801, opt(option_type_bool, 0, true, false),
         enumeration16(TWTY_BOOL, 1, 0, {0, 1}), one_value(TWTY_BOOL, 1), one_value(TWTY_BOOL, 0),
         one(Bool(false)), false, one_value(TWTY_BOOL, 0), false},
        {"Int32 value", 0x8802, opt(option_type_int, 0, i32(7), i32(3)), one_value(TWTY_INT32, 7),
         one_value(TWTY_INT32, 7), one_value(TWTY_INT32, 3), enumeration<Int32>({1, 9}, 1), i32(9),
         one_value(TWTY_INT32, 3), i32(3)},
        {"Int32 range", 0x8803,
         opt(option_type_int, option_flag_range, i32(5), i32(3), {}, i32(0), i32(10), i32(1)),
         range32(TWTY_INT32, 0, 10, 1, 3, 5), one_value(TWTY_INT32, 5), one_value(TWTY_INT32, 3),
         range<Int32>(8), i32(8), one_value(TWTY_INT32, 3), i32(3)},
        {"Int32 list (last equal entry)", 0x8804,
         opt(option_type_int, option_flag_list, i32(200), i32(100),
             {i32(100), i32(200), i32(300), i32(200)}),
         enumeration32(TWTY_INT32, 3, 0, {100, 200, 300, 200}), one_value(TWTY_INT32, 200),
         one_value(TWTY_INT32, 100), one(Int32(300)), i32(300), one_value(TWTY_INT32, 100),
         i32(100)},
        {"Real value", 0x8805, opt(option_type_fixed, 0, -0.5f, 1.25f),
         one_value(TWTY_FIX32, fix32_item(-1, 0x8000)),
         one_value(TWTY_FIX32, fix32_item(-1, 0x8000)),
         one_value(TWTY_FIX32, fix32_item(1, 0x4000)), one(Fix32(-2, 0xC000)), -1.25f,
         one_value(TWTY_FIX32, fix32_item(1, 0x4000)), 1.25f},
        {"Real range", 0x8806,
         opt(option_type_fixed, option_flag_range, 1.5f, 0.0f, {}, -1.5f, 2.5f, 0.25f),
         range32(TWTY_FIX32, fix32_item(-2, 0x8000), fix32_item(2, 0x8000), fix32_item(0, 0x4000),
                 fix32_item(0, 0), fix32_item(1, 0x8000)),
         one_value(TWTY_FIX32, fix32_item(1, 0x8000)), one_value(TWTY_FIX32, 0),
         range<Fix32>(Fix32(2, 0)), 2.0f, one_value(TWTY_FIX32, 0), 0.0f},
        {"Real list", 0x8807,
         opt(option_type_fixed, option_flag_list, 1.0f, 2.0f, {0.5f, 1.0f, 2.0f}),
         enumeration32(TWTY_FIX32, 1, 2,
                       {fix32_item(0, 0x8000), fix32_item(1, 0), fix32_item(2, 0)}),
         one_value(TWTY_FIX32, fix32_item(1, 0)), one_value(TWTY_FIX32, fix32_item(2, 0)),
         enumeration<Fix32>({Fix32(0, 0x8000), Fix32(2, 0)}, 0), 0.5f,
         one_value(TWTY_FIX32, fix32_item(2, 0)), 2.0f},
        {"String value", 0x8808, opt(option_type_string, 0, std::string("abc"), std::string("xyz")),
         one_str255("abc"), one_str255("abc"), one_str255("xyz"), one(Str255::fromAnsi("hello")),
         std::string("hello"), one_str255("xyz"), std::string("xyz")},
        {"String list", 0x8809, opt(option_type_string, option_flag_list, A3, A4, {A4, A3, Letter}),
         enumeration_str255(1, 0, {A4, A3, Letter}), one_str255(A3), one_str255(A4),
         enumeration<Str255>({Str255::fromAnsi(A4), Str255::fromAnsi(Letter)}, 1), Letter,
         one_str255(A4), A4},
    };
}

class OptionCapabilities : public ::testing::Test {
protected:
    // Made afresh for each test. The options go in before host.open(), and what a test changes
    // afterwards meets capabilities that are already set up.
    caps_host host;
};

}  // namespace

TEST_F(OptionCapabilities, EveryShapeAnswersEveryMessageByteForByte) {
    for (const shape_row& r : shape_rows()) host.scanner.options[r.id] = r.option;
    ASSERT_EQ(host.open(), TWRC_SUCCESS);
    // Taken after the open, so that handles the open itself may hold do not count. From here on
    // every container, sent or received, must be gone by the end of the test.
    const TW_UINT32 live = QarnTwain_MemLiveHandles();
    for (const shape_row& r : shape_rows()) {
        SCOPED_TRACE(r.shape);
        struct {
            TW_UINT16 msg;
            // Refers into the row, which outlives this array; the range loop keeps the whole table
            // alive until it ends.
            const bytes& expected;
        } gets[] = {
            {MSG_GET, r.get}, {MSG_GETCURRENT, r.get_current}, {MSG_GETDEFAULT, r.get_default}};
        for (const auto& g : gets) {
            cap_answer a = host.ask(r.id, g.msg);
            EXPECT_EQ(a.rc, TWRC_SUCCESS) << "msg " << g.msg;
            EXPECT_EQ(a.cap.Cap, r.id);
            // take() also frees the container it reads, and the live count at the end relies on
            // that.
            EXPECT_EQ(caps_host::take(a.cap.hContainer), g.expected) << "msg " << g.msg;
        }
        // Holds for every shape only because the writes are cleared at the end of each pass.
        EXPECT_TRUE(host.scanner.writes.empty()) << "a get wrote the option";

        // MSG_SET writes the request value and leaves the application's container as it was.
        TW_CAPABILITY request = r.set_request(r.id);
        const TW_HANDLE own = request.hContainer;
        // Copies the whole block, by the size the handle table gives, before the call. The
        // comparison afterwards therefore covers the header fields as well as the items.
        const bytes sent = [&] {
            auto* p = static_cast<unsigned char*>(QarnTwain_MemLock(own));
            bytes b(p, p + *processHandles().size(own));
            QarnTwain_MemUnlock(own);
            return b;
        }();
        cap_answer set = host.ask(r.id, MSG_SET, request);
        EXPECT_EQ(set.rc, TWRC_SUCCESS);
        // MSG_SET hands back the very handle it was given, unlike the gets and the reset, which
        // answer with a container of their own.
        EXPECT_EQ(TW_HANDLE(set.cap.hContainer), own);
        EXPECT_EQ(caps_host::take(own), sent);
        ASSERT_EQ(host.scanner.writes.size(), 1u);
        // The values compare with their type, so an Int32 9 would not pass for a real 9.
        EXPECT_EQ(host.scanner.writes[0], std::make_pair(std::int32_t(r.id), r.set_written));

        // MSG_RESET writes the default and answers the value the scanner took.
        cap_answer reset = host.ask(r.id, MSG_RESET);
        EXPECT_EQ(reset.rc, TWRC_SUCCESS);
        EXPECT_EQ(caps_host::take(reset.cap.hContainer), r.reset);
        // The first write is that of MSG_SET above; the reset must add exactly one.
        ASSERT_EQ(host.scanner.writes.size(), 2u);
        EXPECT_EQ(host.scanner.writes[1], std::make_pair(std::int32_t(r.id), r.reset_written));
        host.scanner.writes.clear();

        cap_answer query = host.ask(r.id, MSG_QUERYSUPPORT);
        // 31 is the sum of the TWQC bits for get 1, set 2, get default 4, get current 8 and reset
        // 16: the five messages tried above.
        EXPECT_EQ(caps_host::take(query.cap.hContainer), one_value(TWTY_INT32, 31));
    }
    EXPECT_EQ(QarnTwain_MemLiveHandles(), live) << "a container was leaked or freed twice";
}

TEST_F(OptionCapabilities, EdgeCasesOfTheFamily) {
    using namespace qarn::sane;
    auto& o = host.scanner.options;
    // Read-only outweighs the list: three values are listed, yet MSG_GET answers the current 2
    // alone.
    o[0x880A] = opt(option_type_int, option_flag_list | option_flag_read_only, i32(2), i32(1),
                    {i32(1), i32(2), i32(3)});
    // A range makes no sense of a Bool and keeps the option out altogether, whereas the list on
    // the next one is ignored and the usual {0, 1} is answered.
    o[0x880B] = opt(option_type_bool, option_flag_range, true, false);
    o[0x880C] = opt(option_type_bool, option_flag_list, false, true);
    // 5 is not in {1, 2}, so the current index falls to 0, the same as for a current value of 1.
    // The text "none" below does the same in a list of texts.
    o[0x880D] = opt(option_type_int, option_flag_list, i32(5), i32(1), {i32(1), i32(2)});
    o[0x880E] = opt(option_type_string, option_flag_list, std::string("none"), A4, {A4, A3});
    ASSERT_EQ(host.open(), TWRC_SUCCESS);
    struct row {
        const char* label;
        TW_UINT16 id, msg, rc, cc;
        bytes reply;
    } rows[] = {
        {"read-only list: the single-value shape", 0x880A, MSG_GET, TWRC_SUCCESS, TWCC_SUCCESS,
         one_value(TWTY_INT32, 2)},
        {"Bool with a range is not registered",
         0x880B,
         MSG_GET,
         TWRC_FAILURE,
         TWCC_CAPUNSUPPORTED,
         {}},
        {"Bool with a list: the Bool shape", 0x880C, MSG_GET, TWRC_SUCCESS, TWCC_SUCCESS,
         enumeration16(TWTY_BOOL, 0, 1, {0, 1})},
        {"a current value missing from the list gives index 0", 0x880D, MSG_GET, TWRC_SUCCESS,
         TWCC_SUCCESS, enumeration32(TWTY_INT32, 0, 0, {1, 2})},
        {"a current text missing from the list gives index 0", 0x880E, MSG_GET, TWRC_SUCCESS,
         TWCC_SUCCESS, enumeration_str255(0, 0, {A4, A3})},
        {"unknown id", 0x8FFF, MSG_GET, TWRC_FAILURE, TWCC_CAPUNSUPPORTED, {}},
        {"unknown id: query support answers 0", 0x8FFF, MSG_QUERYSUPPORT, TWRC_SUCCESS,
         TWCC_SUCCESS, one_value(TWTY_INT32, 0)},
        {"Bool with a range: query support answers 0", 0x880B, MSG_QUERYSUPPORT, TWRC_SUCCESS,
         TWCC_SUCCESS, one_value(TWTY_INT32, 0)},
    };
    // A refused row expects empty bytes, so a container given along with a failure would be
    // noticed. The id must come back unchanged even for an unknown capability, and
    // MSG_QUERYSUPPORT succeeds there with 0 instead of failing.
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        cap_answer a = host.ask(r.id, r.msg);
        EXPECT_EQ(a.rc, r.rc);
        EXPECT_EQ(a.cc, r.cc);
        EXPECT_EQ(a.cap.Cap, r.id);
        EXPECT_EQ(caps_host::take(a.cap.hContainer), r.reply);
    }
}

// Every row must leave three things alone: the option, the request's container and the list of
// writes. The writes are never cleared in the loop, so a single stray one fails all the rows after
// it.
TEST_F(OptionCapabilities, BadRequestsAreRefusedWithoutWriting) {
    using namespace qarn::sane;
    auto& o = host.scanner.options;
    o[0x8801] = opt(option_type_bool, 0, true, false);
    // The 2 sent as a UInt16 is in this list, so its refusal is due to the item type alone and not
    // to the value.
    o[0x8802] = opt(option_type_int, option_flag_list, i32(1), i32(1), {i32(1), i32(2)});
    o[0x8803] = opt(option_type_string, 0, std::string("a"), std::string("b"));
    // Room for 7 characters and the closing zero: 9 and 8 characters are refused, 7 are written.
    o[0x8803].size = 8;
    o[0x8804] = opt(option_type_int, 0, i32(1), i32(1));
    o[0x8804].reports_default = false;  // a device value: no default to go back to
    ASSERT_EQ(host.open(), TWRC_SUCCESS);
    struct row {
        const char* label;
        TW_UINT16 id, msg;
        request_fn request;
        TW_UINT16 cc;
    } rows[] = {
        {"Bool from a range", 0x8801, MSG_SET, range<Bool>(Bool(true)), TWCC_BADVALUE},
        {"Int32 option with a UInt16 item", 0x8802, MSG_SET, one(UInt16(2)), TWCC_BADVALUE},
        {"CurrentIndex past NumItems", 0x8802, MSG_SET,
         [](TW_UINT16 id) {
             // A sound container is built first and then spoilt in place. release() passes it from
             // the Capability object to the plain structure, so the test has to free it.
             TW_CAPABILITY c =
                 Capability::createEnumeration(static_cast<CapType>(id), std::vector<Int32>{1, 2},
                                               1, 0, processMemory())
                     .release();
             auto* e = static_cast<TW_ENUMERATION*>(QarnTwain_MemLock(c.hContainer));
             // Two items have the indexes 0 and 1, so 2 is the first one outside the list.
             e->CurrentIndex = 2;
             QarnTwain_MemUnlock(c.hContainer);
             return c;
         },
         TWCC_BADVALUE},
        {"text longer than the option", 0x8803, MSG_SET, one(Str255::fromAnsi("123456789")),
         TWCC_BADVALUE},
        {"text as long as the option's size, which holds its zero", 0x8803, MSG_SET,
         one(Str255::fromAnsi("12345678")), TWCC_BADVALUE},
        {"text item without its zero", 0x8803, MSG_SET,
         [](TW_UINT16 id) {
             TW_CAPABILITY c = Capability::createOneValue(static_cast<CapType>(id),
                                                          Str255::fromAnsi("x"), processMemory())
                                   .release();
             auto* p = static_cast<char*>(QarnTwain_MemLock(c.hContainer));
             // The item follows the 2 bytes of ItemType, and a TW_STR255 is 256 bytes long.
             // Filling all of them leaves no zero inside the item, so a search for the end of the
             // text has to stop at its size.
             std::memset(p + 2, 'x', 256);
             QarnTwain_MemUnlock(c.hContainer);
             return c;
         },
         TWCC_BADVALUE},
        {"reset of an option that reports no default", 0x8804, MSG_RESET, nullptr, TWCC_BADVALUE},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        // The reset row has no request and sends a null container, which must come back null as
        // well.
        TW_CAPABILITY request =
            r.request ? r.request(r.id) : TW_CAPABILITY{r.id, TWON_DONTCARE16, nullptr};
        cap_answer a = host.ask(r.id, r.msg, request);
        EXPECT_EQ(a.rc, TWRC_FAILURE);
        EXPECT_EQ(a.cc, r.cc);
        EXPECT_EQ(TW_HANDLE(a.cap.hContainer), TW_HANDLE(request.hContainer))
            << "the request's container was replaced";
        // After a refusal the container is still the test's own, and is freed here.
        caps_host::take(request.hContainer);
        EXPECT_TRUE(host.scanner.writes.empty());
    }
    // One byte shorter leaves room for the zero: written whole.
    TW_CAPABILITY fits = one(Str255::fromAnsi("1234567"))(0x8803);
    EXPECT_EQ(host.ask(0x8803, MSG_SET, fits).rc, TWRC_SUCCESS);
    caps_host::take(fits.hContainer);
    // Relies on the refused rows above having written nothing.
    ASSERT_EQ(host.scanner.writes.size(), 1u);
    EXPECT_EQ(host.scanner.writes[0].second, fake_value(std::string("1234567")));
}

TEST_F(OptionCapabilities, RefusedValuesAnswerBadValueAndResetStillReplies) {
    using namespace qarn::sane;
    host.scanner.options[0x8802] = opt(option_type_int, 0, i32(4), i32(2));
    // The scanner turns down each write to this option with this code; reading it still works.
    host.scanner.options[0x8802].refuse = 0xDE02;
    ASSERT_EQ(host.open(), TWRC_SUCCESS);
    TW_CAPABILITY request = one(Int32(9))(0x8802);
    cap_answer set = host.ask(0x8802, MSG_SET, request);
    EXPECT_EQ(set.rc, TWRC_FAILURE);
    EXPECT_EQ(set.cc, TWCC_BADVALUE);
    // The refused set gives no container of its own, so the request's is the only one to free.
    caps_host::take(request.hContainer);
    cap_answer reset = host.ask(0x8802, MSG_RESET);
    EXPECT_EQ(reset.rc, TWRC_FAILURE);
    EXPECT_EQ(reset.cc, TWCC_BADVALUE);
    // The reset fails and yet brings a container with the default 2, not the current 4. A caller
    // that looks at containers only after a success would leak this one.
    EXPECT_EQ(caps_host::take(reset.cap.hContainer), one_value(TWTY_INT32, 2));
}

// An option whose type no longer fits its collector is not read at all.
TEST_F(OptionCapabilities, ATypeMismatchReadsNothingAndAnswersBummer) {
    // Opened as a range, and shown to work as one first, so that the failures below come from the
    // change of type alone.
    host.scanner.options[0x8883] = opt(qarn::sane::option_type_int, qarn::sane::option_flag_range,
                                       i32(10), i32(0), {}, i32(0), i32(255), i32(1));
    ASSERT_EQ(host.open(), TWRC_SUCCESS);
    cap_answer ok = host.ask(0x8883, MSG_GET);
    EXPECT_EQ(caps_host::take(ok.cap.hContainer), range32(TWTY_INT32, 0, 255, 1, 0, 10));
    // Changed after the open, so the capability still expects the integer range it was set up
    // with.
    host.scanner.options[0x8883].type = qarn::sane::option_type_string;
    // Counted after the good get. The count must not move below: the type is checked before any
    // value is fetched.
    const int reads = host.scanner.get_value_calls;
    for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_RESET}) {
        cap_answer a = host.ask(0x8883, msg);
        EXPECT_EQ(a.rc, TWRC_FAILURE);
        EXPECT_EQ(a.cc, TWCC_BUMMER);
        // The request came without a container, and a failure must not add one.
        EXPECT_EQ(TW_HANDLE(a.cap.hContainer), nullptr);
    }
    EXPECT_EQ(host.scanner.get_value_calls, reads);
    EXPECT_TRUE(host.scanner.writes.empty());
}

// An alias answers as its option does, under the id the application asked.
TEST_F(OptionCapabilities, AliasesAnswerUnderTheIdAsked) {
    // Only the option's own id is given to the scanner; 0x8094 is known to the source as another
    // name for it.
    host.scanner.options[0x881A] =
        opt(qarn::sane::option_type_bool, 0, false, false);  // is-exchange
    ASSERT_EQ(host.open(), TWRC_SUCCESS);
    cap_answer a = host.ask(0x8094, MSG_GET);
    ASSERT_EQ(a.rc, TWRC_SUCCESS);
    // The reply must name the id the application used, not 0x881A, for the application to match it
    // with its question.
    EXPECT_EQ(a.cap.Cap, 0x8094);
    EXPECT_EQ(caps_host::take(a.cap.hContainer), enumeration16(TWTY_BOOL, 0, 0, {0, 1}));
    cap_answer q = host.ask(0x8094, MSG_QUERYSUPPORT);
    EXPECT_EQ(caps_host::take(q.cap.hContainer), one_value(TWTY_INT32, 31));
    // An alias whose option is missing stays out.
    EXPECT_EQ(host.ask(0x8005, MSG_GET).cc, TWCC_CAPUNSUPPORTED);
}

TEST_F(OptionCapabilities, ResetAllGoesOnPastRefusals) {
    using namespace qarn::sane;
    // A reference into the scanner, so that the checks at the end see what the resets have
    // written.
    auto& o = host.scanner.options;
    o[0x8801] = opt(option_type_bool, 0, true, false);
    // Two obstacles for one call: this option refuses the write and 0x8802 has no default. The
    // other two must still be reset, from 9 to 4 and from "x" to "y".
    o[0x8801].refuse = 0xDE02;
    o[0x8802] = opt(option_type_int, 0, i32(1), i32(1));
    o[0x8802].reports_default = false;
    o[0x8803] = opt(option_type_int, 0, i32(9), i32(4));
    o[0x8804] = opt(option_type_string, 0, std::string("x"), std::string("y"));
    ASSERT_EQ(host.open(), TWRC_SUCCESS);
    const TW_UINT32 live = QarnTwain_MemLiveHandles();
    // The message concerns all capabilities, so the id is 0. The answer is success although one
    // reset was refused.
    cap_answer a = host.ask(0, MSG_RESETALL);
    EXPECT_EQ(a.rc, TWRC_SUCCESS);
    // Each single reset makes a reply container that nobody receives here, so the source has to
    // free them itself.
    EXPECT_EQ(QarnTwain_MemLiveHandles(), live) << "the resets' containers were not freed";
    EXPECT_EQ(std::get<std::int32_t>(o[0x8803].current), 4);
    EXPECT_EQ(std::get<std::string>(o[0x8804].current), "y");
    EXPECT_TRUE(std::get<bool>(o[0x8801].current));  // refused, the others went on
    for (const auto& w : host.scanner.writes) EXPECT_NE(w.first, 0x8802) << "no default to write";
}

// A reply takes the place of the container the application sent, which stays the
// application's: the source never frees it.
TEST_F(OptionCapabilities, TheApplicationsContainerIsReplacedButNeverFreed) {
    host.scanner.options[0x8802] = opt(qarn::sane::option_type_int, 0, i32(7), i32(3));
    ASSERT_EQ(host.open(), TWRC_SUCCESS);
    // MSG_SET is left out because it answers in the application's own container.
    for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_RESET, MSG_QUERYSUPPORT}) {
        TW_CAPABILITY request = one(Int32(1))(0x8802);
        cap_answer a = host.ask(0x8802, msg, request);
        EXPECT_EQ(a.rc, TWRC_SUCCESS) << msg;
        // Compared while both containers are alive; had the source freed the request's first, the
        // new one could have been given the same handle.
        EXPECT_NE(TW_HANDLE(a.cap.hContainer), TW_HANDLE(request.hContainer)) << msg;
        EXPECT_TRUE(processHandles().owns(request.hContainer)) << "freed by the source: " << msg;
        // Two containers are now the test's to free: the reply and the one it sent.
        caps_host::take(a.cap.hContainer);
        caps_host::take(request.hContainer);
    }
}
