// The capability registry as an application meets it: which message reaches a handler in which
// state, the masks the registration table gives, the constant capabilities and the handlers of
// the registration itself.
#include <gtest/gtest.h>

#include <cmath>

#include "collect.h"
#include "registration.h"
#include "reply.h"
#include "support/caps_host.h"

using namespace qarn::twain;
using namespace qarn::twain::test;

namespace {

class CapabilityRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        host.scanner.options[0x8802] = fake_option{};  // an Int32 option, current and default 0
        // The getters give the option number behind a name: "ex_color_mode" leads to 0x301, whose
        // option is added below. All of this has to be in place before open(), because some
        // capabilities are registered only when the scanner offers what they need.
        host.scanner.getters["is_wait_scan"] = 0x20;
        host.scanner.getters["ex_color_mode"] = 0x301;
        host.scanner.options[0x301] = fake_option{};
        host.scanner.ui = true;
        ASSERT_EQ(host.open(), TWRC_SUCCESS);
    }
    // release() gives up ownership of the container, so the handle outlives the Capability that
    // built it. The caller has to pass it to caps_host::take.
    TW_CAPABILITY with_container(TW_UINT16 id) {
        return Capability::createOneValue(static_cast<CapType>(id), Int32(0), processMemory())
            .release();
    }
    caps_host host;
};

}  // namespace

TEST_F(CapabilityRegistry, MessagesByState) {
    enum request { empty, container };
    struct row {
        TW_UINT16 msg;
        request req;
        TW_UINT16 in4;     // condition in state 4
        TW_UINT16 others;  // condition in states 5 to 7
    } rows[] = {
        {MSG_GET, empty, TWCC_SUCCESS, TWCC_SUCCESS},
        {MSG_GETCURRENT, empty, TWCC_SUCCESS, TWCC_SUCCESS},
        {MSG_GETDEFAULT, empty, TWCC_SUCCESS, TWCC_SUCCESS},
        {MSG_QUERYSUPPORT, empty, TWCC_SUCCESS, TWCC_SUCCESS},
        {MSG_SET, container, TWCC_SUCCESS, TWCC_SEQERROR},
        {MSG_SET, empty, TWCC_BADVALUE, TWCC_SEQERROR},
        {MSG_RESET, empty, TWCC_SUCCESS, TWCC_SEQERROR},
        {MSG_RESETALL, empty, TWCC_SUCCESS, TWCC_SEQERROR},
        {MSG_GETHELP, empty, TWCC_BADPROTOCOL, TWCC_SEQERROR},
        {MSG_GETLABEL, empty, TWCC_BADPROTOCOL, TWCC_SEQERROR},
        {MSG_GETLABELENUM, empty, TWCC_BADPROTOCOL, TWCC_SEQERROR},
        {MSG_SETCONSTRAINT, container, TWCC_BADPROTOCOL, TWCC_SEQERROR},
        {MSG_SETCONSTRAINT, empty, TWCC_BADVALUE, TWCC_SEQERROR},
        {MSG_GETFIRST, empty, TWCC_BADPROTOCOL, TWCC_BADPROTOCOL},
        {MSG_GETNEXT, empty, TWCC_BADPROTOCOL, TWCC_BADPROTOCOL},
        {0x0A00, empty, TWCC_BADPROTOCOL, TWCC_BADPROTOCOL},
    };
    // In the TWAIN state numbering 4 is an open source, 5 an enabled one, 6 has a transfer ready
    // and 7 is transferring. The rows expect changes to be refused from 5 on, and there the
    // sequence error wins over a bad value: MSG_SET without a container is BadValue in state 4 but
    // SeqError in state 5.
    for (TW_UINT16 state : {4, 5, 6, 7}) {
        host.source->set_state(state);
        for (const row& r : rows) {
            SCOPED_TRACE(testing::Message() << "state " << state << " msg 0x" << std::hex << r.msg
                                            << (r.req == container ? " with container" : ""));
            // Built anew for each row, since the container is taken at the end of every pass.
            TW_CAPABILITY request = r.req == container
                                        ? with_container(0x8802)
                                        : TW_CAPABILITY{0x8802, TWON_DONTCARE16, nullptr};
            // The handler may leave the request's handle in the answer or put a new one there.
            // Remembering the request's own handle lets the lines below take each container once.
            const TW_HANDLE own = request.hContainer;
            cap_answer a = host.ask(0x8802, r.msg, request);
            const TW_UINT16 expected = state == 4 ? r.in4 : r.others;
            EXPECT_EQ(a.cc, expected);
            EXPECT_EQ(a.rc, expected == TWCC_SUCCESS ? TWRC_SUCCESS : TWRC_FAILURE);
            if (a.cap.hContainer != own) caps_host::take(a.cap.hContainer);
            caps_host::take(own);
        }
    }
    // Back to the open state before the fixture is torn down.
    host.source->set_state(4);
}

TEST_F(CapabilityRegistry, MasksOfTheRegistrationTable) {
    // The mask is a sum of TWAIN's TWQC bits: get 1, set 2, get default 4, get current 8, reset
    // 16. So 13 is a read-only capability (1 + 4 + 8), 31 serves all five, 3 is get and set, and
    // 25 is get, get current and reset (1 + 8 + 16).
    struct row {
        TW_UINT16 id;
        TW_INT32 mask;
    } rows[] = {
        {CAP_UICONTROLLABLE, 13},  // the scanner has a user interface
        {ICAP_UNITS, 31},
        {ICAP_UNDEFINEDIMAGESIZE, 13},
        {ICAP_BITORDER, 31},
        {ICAP_PLANARCHUNKY, 31},
        {ICAP_XNATIVERESOLUTION, 13},
        {ICAP_YNATIVERESOLUTION, 13},
        {ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE, 31},
        {ICAP_JPEGQUALITY, 31},
        {CAP_ENABLEDSUIONLY, 13},
        {CAP_PAPERDETECTABLE, 13},
        {CAP_FEEDERLOADED, 13},
        {CAP_DUPLEX, 13},
        {CAP_AUTOFEED, 31},
        {CAP_AUTOSCAN, 31},  // "is-wait-scan" exists
        {CAP_CUSTOMDSDATA, 13},
        {ICAP_AUTOMATICCROPUSESFRAME, 13},
        {0x8802, 31},
        {0x8882, 0},  // the scanner has no background fill to take its place
        // Each mask names every message the capability serves.
        {0x8849, 13},
        {0x8873, 13},
        {0x8851, 3},
        {0x9900, 3},
        {0x9901, 3},
        {0x9902, 25},
        {0x9903, 25},
        {0x9904, 25},
        {ICAP_YRESOLUTION, 31},  // forwards to the horizontal resolution
        {0x8803, 0},             // an option the scanner lacks
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "0x" << std::hex << r.id);
        cap_answer a = host.ask(r.id, MSG_QUERYSUPPORT);
        // A capability that is not there still answers the query with success; the mask 0 alone
        // tells the application that it is unsupported.
        EXPECT_EQ(a.rc, TWRC_SUCCESS);
        EXPECT_EQ(caps_host::take(a.cap.hContainer), one_value(TWTY_INT32, r.mask));
    }
    // Rows of the table that have no handler yet must not be in the registry, or an application
    // would find a capability that nothing serves.
    for (const awaiting_row& r : rows_awaiting_handler()) {
        EXPECT_FALSE(host.source->caps.contains(r.id)) << "row " << r.row;
    }
}

TEST(CapabilityRegistration, ConditionalRowsStayOutWithoutTheirCondition) {
    // Unlike the fixture, this host has neither a user interface nor the "is_wait_scan" getter, so
    // the two conditional capabilities are left unregistered and even a plain get finds nothing.
    caps_host bare;
    ASSERT_EQ(bare.open(), TWRC_SUCCESS);
    for (TW_UINT16 id : {CAP_UICONTROLLABLE, CAP_AUTOSCAN})
        EXPECT_EQ(bare.ask(id, MSG_GET).cc, TWCC_CAPUNSUPPORTED) << std::hex << id;
    EXPECT_FALSE(bare.source->indicators.load());
}

TEST_F(CapabilityRegistry, ConstantsAndTheRegistrationsOwnHandlers) {
    // Sends one MSG_SET, takes the request's container afterwards and folds the answer into a
    // single condition code, so that success and each kind of refusal can be compared in one
    // expression.
    auto set = [&](TW_UINT16 id, TW_CAPABILITY request) {
        cap_answer a = host.ask(id, MSG_SET, request);
        caps_host::take(request.hContainer);
        return a.rc == TWRC_SUCCESS ? TWCC_SUCCESS : a.cc;
    };
    // The item type of the container follows the C++ type of v, so the UInt16, Int16 or Bool
    // wrapper at each call is part of what is tested.
    auto one16 = [](TW_UINT16 id, auto v) {
        return Capability::createOneValue(static_cast<CapType>(id), v, processMemory()).release();
    };
    // Units: inches only.
    EXPECT_EQ(set(ICAP_UNITS, one16(ICAP_UNITS, UInt16(TWUN_CENTIMETERS))), TWCC_BADVALUE);
    EXPECT_EQ(set(ICAP_UNITS, one16(ICAP_UNITS, UInt16(TWUN_INCHES))), TWCC_SUCCESS);
    EXPECT_EQ(caps_host::take(host.ask(ICAP_UNITS, MSG_GET).cap.hContainer),
              enumeration16(TWTY_UINT16, 0, 0, {TWUN_INCHES}));
    EXPECT_EQ(set(ICAP_BITORDER, one16(ICAP_BITORDER, UInt16(0))), TWCC_BADVALUE);
    EXPECT_EQ(caps_host::take(host.ask(ICAP_XNATIVERESOLUTION, MSG_GETCURRENT).cap.hContainer),
              one_value(TWTY_FIX32, fix32_item(200, 0)));
    // The mask of this capability is 13, without the set bit, so it is the operation that is
    // refused and not the value.
    EXPECT_EQ(host.ask(CAP_PAPERDETECTABLE, MSG_SET, one16(CAP_PAPERDETECTABLE, Bool(true))).cc,
              TWCC_CAPBADOPERATION);

    // JPEG quality: 1 to 100, reset to 80.
    EXPECT_EQ(set(ICAP_JPEGQUALITY, one16(ICAP_JPEGQUALITY, Int16(0))), TWCC_BADVALUE);
    // 0 and 101 lie just outside the range, so these two sets pin both of its ends.
    EXPECT_EQ(set(ICAP_JPEGQUALITY, one16(ICAP_JPEGQUALITY, Int16(101))), TWCC_BADVALUE);
    EXPECT_EQ(set(ICAP_JPEGQUALITY, one16(ICAP_JPEGQUALITY, Int16(75))), TWCC_SUCCESS);
    // Answered in the type it is set in: TW_INT16.
    EXPECT_EQ(caps_host::take(host.ask(ICAP_JPEGQUALITY, MSG_GETCURRENT).cap.hContainer),
              one_value(TWTY_INT16, 75));
    caps_host::take(host.ask(ICAP_JPEGQUALITY, MSG_RESET).cap.hContainer);
    // Read from the source itself, to show that the reset changed the stored quality and not just
    // the answer.
    EXPECT_EQ(host.source->jpeg_quality.load(), 80);

    // AutoScan starts TRUE, defaults to FALSE; AutoFeed reads an enumeration's current item.
    EXPECT_EQ(caps_host::take(host.ask(CAP_AUTOSCAN, MSG_GET).cap.hContainer),
              one_value(TWTY_BOOL, 1));
    EXPECT_EQ(caps_host::take(host.ask(CAP_AUTOSCAN, MSG_GETDEFAULT).cap.hContainer),
              one_value(TWTY_BOOL, 0));
    EXPECT_EQ(host.ask(CAP_AUTOSCAN, MSG_RESET).rc, TWRC_SUCCESS);
    // The reset goes to the default, FALSE, and not back to the TRUE that the source started with.
    EXPECT_FALSE(host.source->auto_scan.load());
    // The list is {true, false} with current index 1 and default index 0, so the item taken is
    // false. A handler that read the first or the default item would leave auto_feed true.
    EXPECT_EQ(
        set(CAP_AUTOFEED, Capability::createEnumeration(static_cast<CapType>(CAP_AUTOFEED),
                                                        std::vector<Bool>{Bool(true), Bool(false)},
                                                        1, 0, processMemory())
                              .release()),
        TWCC_SUCCESS);
    EXPECT_FALSE(host.source->auto_feed.load());

    // The non-colour pixel type goes to the colour-mode view; above gray is a sequence error.
    EXPECT_EQ(set(ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE,
                  one16(ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE, UInt16(2))),
              TWCC_SEQERROR);
    EXPECT_EQ(set(ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE,
                  one16(ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE, UInt16(1))),
              TWCC_SUCCESS);
    // The accepted value has to arrive at the scanner: option 0x301 is the one that the fixture
    // names as "ex_color_mode".
    EXPECT_EQ(host.scanner.writes.back(), std::make_pair(std::int32_t(0x301), fake_value(1)));
    EXPECT_EQ(
        caps_host::take(host.ask(ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE, MSG_GET).cap.hContainer),
        enumeration16(TWTY_UINT16, 1, 1, {TWPT_BW, TWPT_GRAY}));
}

// The results show the layout. A range or single value fills five slots, for the flags 2, 1, 4, 8
// and 16 in that order, whatever order the reports came in. A list has the value flagged 2, the
// value flagged 1 and then every value as reported, so 100, 200 (flag 2) and 300 (flag 1) give
// 200, 300, 100, 200, 300.
TEST(CapabilitySupport, CollectedValuesFinish) {
    struct report {
        std::int32_t value, flags, kind;
    };
    struct row {
        const char* label;
        std::vector<report> reports;
        std::vector<std::int32_t> finished;
    } rows[] = {
        {"range", {{5, 2, 2}, {3, 1, 2}, {0, 4, 2}, {10, 8, 2}, {1, 16, 2}}, {5, 3, 0, 10, 1}},
        {"list", {{100, 0, 1}, {200, 2, 1}, {300, 1, 1}}, {200, 300, 100, 200, 300}},
        {"single value, current and default", {{7, 3, 0}}, {7, 7, 0, 0, 0}},
        {"nothing reported", {}, {0, 0, 0, 0, 0}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        collected_values<std::int32_t> v;
        for (report rep : r.reports)
            collect_value<std::int32_t>(&rep.value, rep.flags, rep.kind, &v);
        EXPECT_EQ(finish_collected(v), r.finished);
    }
    collected_values<bool> b;
    // Booleans are handed over as single bytes. The one flagged 2 leads again, which gives true,
    // false and then the list false, true.
    unsigned char no = 0, yes = 1;
    collect_value<bool>(&no, 1, 1, &b);
    collect_value<bool>(&yes, 2, 1, &b);
    EXPECT_EQ(finish_collected(b), (std::vector<bool>{true, false, false, true}));
}

// The whole part is rounded down and the fraction, in 65536ths, is never negative: -1.25 is -2 +
// 0.75, and 0.75 * 65536 is 0xC000. The fraction is rounded, so 0.1 gives 6553.6 and then 6554,
// which is 0x199A. Values beyond 16 bits stop at the nearest end, and NaN becomes 0.
TEST(CapabilitySupport, Fix32Rule) {
    struct row {
        float value;
        TW_INT16 whole;
        TW_UINT16 frac;
    } rows[] = {
        {1.5f, 1, 0x8000},         {-1.25f, -2, 0xC000},   {0.1f, 0, 0x199A},
        {-0.00001f, -1, 0xFFFF},   {100.3f, 100, 0x4CCD},  {128.0000152587890625f, 128, 2},
        {40000.0f, 32767, 0xFFFF}, {-40000.0f, -32768, 0}, {NAN, 0, 0},
    };
    for (const row& r : rows) {
        Fix32 f = fix32_from_float(r.value);
        EXPECT_EQ(f.whole(), r.whole) << r.value;
        EXPECT_EQ(f.frac(), r.frac) << r.value;
    }
    // 6554 / 65536 is exactly 0.100006103515625, so a value that went through Fix32 does not
    // return as 0.1f.
    EXPECT_EQ(float_from_fix32(Fix32(0, 6554)), 0.100006103515625f);
    EXPECT_EQ(float_from_fix32(Fix32(-2, 0xC000)), -1.25f);
}

TEST(CapabilitySupport, PowerSaveCodes) {
    EXPECT_EQ(lookup_static_name_id("一小时"), 5);
    EXPECT_EQ(lookup_static_name_id("四小时"), 7);
    EXPECT_EQ(lookup_static_name_id("nowhere"), 0);
    EXPECT_EQ(lookup_static_name_id(""), 3);
}

TEST(CapabilitySupport, Str255CutsBetweenCharacters) {
    std::string long_text(300, 'a');
    EXPECT_EQ(str255_from_utf8(long_text).ansi().size(), 255u);
    // The view needs its explicit length of 5 to carry the bytes after the NUL; the conversion has
    // to stop at that NUL by itself.
    EXPECT_EQ(ansi_to_utf8(std::string_view("ab\0cd", 5)), "ab");
}

TEST(CapabilitySupport, SettableInt16Reply) {
    Int16 current = 5, def = -1;
    TW_CAPABILITY cap{CAP_XFERCOUNT, TWON_DONTCARE16, nullptr};
    EXPECT_EQ(reply_onevalue_get_set_int16(MSG_GETDEFAULT, cap, current, def), Result::success());
    // The default -1 is expected sign-extended to the 32 bits of the container's item, not as
    // 0x0000FFFF.
    EXPECT_EQ(caps_host::take(cap.hContainer), one_value(TWTY_INT16, 0xFFFFFFFF));
    // The container was just taken, so its handle must not go into the next request.
    cap.hContainer = nullptr;
    TW_CAPABILITY request =
        Capability::createOneValue(CapType::XferCount, Int16(3), processMemory()).release();
    EXPECT_EQ(reply_onevalue_get_set_int16(MSG_SET, request, current, def), Result::success());
    EXPECT_EQ(current, 3);
    caps_host::take(request.hContainer);
    EXPECT_EQ(reply_onevalue_get_set_int16(MSG_RESET, cap, current, def), Result::success());
    // The reset copies the default over the 3 that was set before.
    EXPECT_EQ(current, -1);
    caps_host::take(cap.hContainer);
    cap.hContainer = nullptr;
    // This helper does not answer support queries.
    EXPECT_EQ(reply_onevalue_get_set_int16(MSG_QUERYSUPPORT, cap, current, def),
              Result::failure(ConditionCode::CapBadOperation));
}

TEST(CapabilitySupport, DuplexHalvesTheTransferCount) {
    caps_host host;
    // The names lead to option numbers: the count is written to 0x882F and the duplex switch is
    // read from 3000. Both are set up before the source opens.
    host.scanner.getters["scan_count"] = 0x882F;
    host.scanner.options[0x882F] = fake_option{};
    host.scanner.getters["ex_duplex"] = 3000;
    host.scanner.options[3000].type = qarn::sane::option_type_bool;
    ASSERT_EQ(host.open(), TWRC_SUCCESS);
    // Both sides: half the images, rounded up; one side: the count itself.
    struct row {
        // -1 is TWAIN's count for all images and writes nothing, and neither does 1 with both
        // sides. 7 images need 4 sheets and 10 need 5.
        std::int32_t count;
        bool both_sides;
        std::vector<std::pair<std::int32_t, fake_value>> writes;
    } rows[] = {{-1, true, {}},
                {1, true, {}},
                {7, true, {{0x882F, 4}}},
                {10, true, {{0x882F, 5}}},
                {7, false, {{0x882F, 7}}}};
    for (const row& r : rows) {
        host.scanner.options[3000].current = r.both_sides;
        // Writes pile up in the fake, so they are cleared to compare this row's alone.
        host.scanner.writes.clear();
        host.source->xfer_count.store(r.count);
        EXPECT_EQ(apply_duplex_xfer_count(*host.source), 0) << r.count;
        EXPECT_EQ(host.scanner.writes, r.writes) << r.count;
    }
}
