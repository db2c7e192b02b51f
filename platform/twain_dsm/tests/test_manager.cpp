// The manager as applications meet it: opening, listing, opening sources, routing, status and
// the refusal of bad requests. The installed fake sources stand in for real ones.
#include <gtest/gtest.h>
#include <qarn_twain/memory.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "qarn_twain_dsm/twain_dsm.h"
#include "support/dsm_app.h"

namespace qarn::twain {
namespace {

using test::DsmApp;
using test::kFakeA;
using test::kFakeB;

// Gives each test the fakes with their defaults and checks that it leaked no handle. TearDown runs
// after the test body's locals are gone, so each DsmApp has closed its source and the manager
// before the count is compared.
class Manager : public ::testing::Test {
protected:
    void SetUp() override {
        test::use_fake_sources();
        live_before_ = test::live_handles();
    }
    void TearDown() override { EXPECT_EQ(test::live_handles(), live_before_); }
    long live_before_ = 0;
};

// Walks the manager's list in order. Any code but TWRC_SUCCESS ends the walk, so a failure looks
// like a short list here, and callers compare the names or check the condition.
std::vector<std::string> listing(DsmApp& app) {
    std::vector<std::string> names;
    TW_IDENTITY id{};
    for (TW_UINT16 rc = app.control(DAT_IDENTITY, MSG_GETFIRST, &id); rc == TWRC_SUCCESS;
         rc = app.control(DAT_IDENTITY, MSG_GETNEXT, &id)) {
        // A listed source is not open yet, so it must not carry an Id.
        EXPECT_EQ(id.Id, 0u);
        names.push_back(id.ProductName);
    }
    return names;
}

TEST_F(Manager, EachApplicationIdentityGetsItsOwnId) {
    DsmApp first("first"), second("second");
    ASSERT_TRUE(first.dsm_open);
    ASSERT_TRUE(second.dsm_open);
    EXPECT_NE(first.identity.Id, 0u);
    EXPECT_NE(first.identity.Id, second.identity.Id);
    // app_identity does not set DF_DSM2, so the flag can only have come from the manager during
    // MSG_OPENDSM.
    EXPECT_TRUE(first.identity.SupportedGroups & DF_DSM2);
    // Opening again with the Id it has is out of sequence.
    TW_HANDLE parent = nullptr;
    EXPECT_EQ(first.control(DAT_PARENT, MSG_OPENDSM, &parent), TWRC_FAILURE);
    EXPECT_EQ(first.manager_condition(), TWCC_SEQERROR);
}

TEST_F(Manager, ListsTheInstalledSourcesAndPicksTheFirstAsDefault) {
    DsmApp app;
    EXPECT_EQ(listing(app), (std::vector<std::string>{kFakeA, kFakeB}));
    TW_IDENTITY id{};
    // The walk in listing already reached the end; asking once more must stay there and not start
    // over.
    EXPECT_EQ(app.control(DAT_IDENTITY, MSG_GETNEXT, &id), TWRC_ENDOFLIST);
    // Both requests start from an empty record, so the manager has to settle on a source by
    // itself.
    for (TW_UINT16 msg : {MSG_GETDEFAULT, MSG_USERSELECT}) {
        TW_IDENTITY chosen{};
        ASSERT_EQ(app.control(DAT_IDENTITY, msg, &chosen), TWRC_SUCCESS);
        EXPECT_STREQ(chosen.ProductName, kFakeA);
        EXPECT_EQ(chosen.ProtocolMajor, 2);
        EXPECT_EQ(chosen.ProtocolMinor, 4);
    }
}

TEST_F(Manager, SkipsSourcesWhoseIdentityItCannotTrust) {
    // The first three scripts change what the source says about itself. The last keeps the fake's
    // defaults and varies the application instead, which then shares no image group with it.
    const struct {
        const char* script;
        TW_UINT32 app_groups;
    } cases[] = {
        {"protocol=2.3", DG_CONTROL | DG_IMAGE | DF_APP2},
        {"protocol=1.9", DG_CONTROL | DG_IMAGE | DF_APP2},
        {"groups=40000001", DG_CONTROL | DG_IMAGE | DF_APP2},
        {"", DG_CONTROL | DG_AUDIO | DF_APP2},
    };
    for (const auto& c : cases) {
        // Set before the round's application opens the manager; that application is closed again
        // at the end of the round, so no round builds on the one before.
        test::use_fake_sources(c.script);
        DsmApp app("picky", c.app_groups);
        EXPECT_TRUE(listing(app).empty()) << c.script;
        TW_IDENTITY id{};
        // With nothing acceptable to list there is no default either, and the manager must say so
        // with TWCC_NODS instead of handing back an empty record.
        EXPECT_EQ(app.control(DAT_IDENTITY, MSG_GETDEFAULT, &id), TWRC_FAILURE);
        EXPECT_EQ(app.manager_condition(), TWCC_NODS);
        EXPECT_FALSE(app.open(kFakeA));
    }
}

TEST_F(Manager, EmptySourcesFolderEndsTheListAtOnce) {
    // Replaces the path that SetUp set; the next test's SetUp puts the fakes back.
    setenv("QARN_TWAIN_DS_PATH", "/nonexistent/twain", 1);
    DsmApp app;
    TW_IDENTITY id{};
    EXPECT_EQ(app.control(DAT_IDENTITY, MSG_GETFIRST, &id), TWRC_ENDOFLIST);
}

TEST_F(Manager, OpensASourceWithAnIdOfItsOwnAndRoutesToIt) {
    DsmApp app;
    ASSERT_TRUE(app.open(kFakeB));
    EXPECT_STREQ(app.source.ProductName, kFakeB);
    EXPECT_NE(app.source.Id, 0u);
    // Applications and sources both travel as origin or destination in DSM_Entry, so their Ids
    // must differ as well.
    EXPECT_NE(app.source.Id, app.identity.Id);

    // The container starts out null: for a get the source allocates it, and the application has to
    // free it.
    TW_CAPABILITY cap{CAP_XFERCOUNT, TWON_DONTCARE16, nullptr};
    ASSERT_EQ(app.source_control(DAT_CAPABILITY, MSG_GETCURRENT, &cap), TWRC_SUCCESS);
    // Packed records: fields are copied before gtest takes references to them.
    TW_HANDLE container = cap.hContainer;
    ASSERT_NE(container, nullptr);
    auto* one = static_cast<TW_ONEVALUE*>(QarnTwain_MemLock(container));
    // The unary plus makes a temporary of the packed field, which gtest can refer to.
    EXPECT_EQ(+one->ItemType, TWTY_INT16);
    // Item is 32 bits wide but holds a 16-bit value, so the cast takes the low half: 0xFFFF reads
    // as -1, the count that stands for all images there are.
    EXPECT_EQ(static_cast<TW_INT16>(one->Item), -1);
    QarnTwain_MemUnlock(container);
    QarnTwain_MemFree(container);

    // The same source twice for one application is out of sequence; another one opens.
    TW_IDENTITY again{};
    std::strcpy(again.ProductName, kFakeB);
    EXPECT_EQ(app.control(DAT_IDENTITY, MSG_OPENDS, &again), TWRC_FAILURE);
    EXPECT_EQ(app.manager_condition(), TWCC_SEQERROR);
    // The manager stays closed while a source is open.
    TW_HANDLE parent = nullptr;
    EXPECT_EQ(app.control(DAT_PARENT, MSG_CLOSEDSM, &parent), TWRC_FAILURE);
    EXPECT_EQ(app.manager_condition(), TWCC_SEQERROR);
    // The refusals above must have left the open source alone, so it still closes by its Id.
    EXPECT_TRUE(app.close());
}

TEST_F(Manager, AnOpenSourceAnswersItsOwnIdentity) {
    DsmApp app;
    ASSERT_TRUE(app.open(kFakeB));
    TW_IDENTITY id{};
    // With the source as destination the same DAT goes to the source and not to the manager. The
    // record starts empty, so the name must come from the answer.
    ASSERT_EQ(app.source_control(DAT_IDENTITY, MSG_GET, &id), TWRC_SUCCESS);
    EXPECT_STREQ(id.ProductName, kFakeB);
    EXPECT_EQ(id.ProtocolMajor, 2);
    EXPECT_TRUE(app.close());
}

TEST_F(Manager, AnEmptyNameOpensTheDefaultSource) {
    DsmApp app;
    ASSERT_TRUE(app.open(""));
    // Nothing closes the source here; the destructor of DsmApp does.
    EXPECT_STREQ(app.source.ProductName, kFakeA);
}

TEST_F(Manager, SendsTheEntryPointsAtEveryOpen) {
    // The fake, like a real source, forgets the entry points after its last close and refuses
    // an open without them.
    DsmApp app;
    // The second round is the first to open after a last close, which is where missing entry
    // points would show.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(app.open(kFakeA)) << round;
        ASSERT_TRUE(app.close()) << round;
    }
}

TEST_F(Manager, TwoApplicationsShareOneSourceFile) {
    DsmApp first("first"), second("second");
    ASSERT_TRUE(first.open(kFakeA));
    ASSERT_TRUE(second.open(kFakeA));
    // Both applications opened the same scanner, so the Ids are what tells the two connections
    // apart.
    EXPECT_NE(first.source.Id, second.source.Id);
    EXPECT_TRUE(first.close());
    // The other application's source is still loaded and answers.
    TW_PENDINGXFERS pending{};
    EXPECT_EQ(second.source_control(DAT_PENDINGXFERS, MSG_GET, &pending), TWRC_SUCCESS);
    EXPECT_TRUE(second.close());
}

TEST_F(Manager, ChecksTheIdItGaveOnEveryCall) {
    DsmApp app, other("other");
    ASSERT_TRUE(app.open(kFakeA));
    ASSERT_TRUE(other.open(kFakeA));
    TW_PENDINGXFERS pending{};
    TW_IDENTITY wrong = app.source;
    // Changes the Id alone; name and other fields stay right, so a manager that matched by name
    // would let the calls through.
    wrong.Id += 1000;
    EXPECT_EQ(app.call(&wrong, DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending), TWRC_FAILURE);
    EXPECT_EQ(app.manager_condition(), TWCC_BADDEST);
    // Another application's source is no destination of this one.
    EXPECT_EQ(app.call(&other.source, DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending),
              TWRC_FAILURE);
    EXPECT_EQ(app.manager_condition(), TWCC_BADDEST);
    // A notification with an origin the manager did not give, or to the wrong application.
    EXPECT_EQ(DSM_Entry(&wrong, &app.identity, DG_CONTROL, DAT_NULL, MSG_XFERREADY, nullptr),
              TWRC_FAILURE);
    EXPECT_EQ(DSM_Entry(&app.source, &other.identity, DG_CONTROL, DAT_NULL, MSG_XFERREADY, nullptr),
              TWRC_FAILURE);
    TW_EVENT event{};
    // In state 4 the source is open but not enabled, and events are processed from state 5 on.
    EXPECT_EQ(app.source_control(DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_FAILURE);  // state 4
    // Closing by an Id that is not open.
    EXPECT_EQ(app.control(DAT_IDENTITY, MSG_CLOSEDS, &wrong), TWRC_FAILURE);
    // A close names its source in the record and not as destination, hence a bad value here where
    // the routed calls gave TWCC_BADDEST.
    EXPECT_EQ(app.manager_condition(), TWCC_BADVALUE);
}

TEST_F(Manager, RefusesBadRequests) {
    DsmApp app;
    ASSERT_TRUE(app.open(kFakeA));
    TW_IDENTITY unterminated{};
    std::memset(unterminated.ProductName, 'x', sizeof unterminated.ProductName);
    TW_IDENTITY unknown{};
    std::strcpy(unknown.ProductName, "No Such Scanner");
    TW_ENTRYPOINT short_points{};
    // The caller states the size of its record. One that is 8 bytes short must be refused before
    // the manager writes pointers past the room it was told of.
    short_points.Size = sizeof(TW_ENTRYPOINT) - 8;
    TW_CALLBACK2 callback{};
    // A null dest addresses the manager, &app.source the open source. In the rows with an
    // unrelated triplet, callback is there only to be a record that is not null, so that the
    // triplet itself must be the reason for the refusal.
    const struct {
        const char* what;
        pTW_IDENTITY dest;
        TW_UINT32 dg;
        TW_UINT16 dat, msg;
        void* data;
        TW_UINT16 cc;
    } cases[] = {
        {"open, no record", nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, nullptr, TWCC_BADVALUE},
        {"open, name without end", nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &unterminated,
         TWCC_BADVALUE},
        {"open, unknown name", nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &unknown, TWCC_NODS},
        {"close, no record", nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr,
         TWCC_BADVALUE},
        {"first, no record", nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, nullptr,
         TWCC_BADVALUE},
        {"entry points, short record", nullptr, DG_CONTROL, DAT_ENTRYPOINT, MSG_GET, &short_points,
         TWCC_BADVALUE},
        {"entry points, no record", nullptr, DG_CONTROL, DAT_ENTRYPOINT, MSG_GET, nullptr,
         TWCC_BADVALUE},
        {"status text, no record", nullptr, DG_CONTROL, DAT_STATUSUTF8, MSG_GET, nullptr,
         TWCC_BADVALUE},
        {"callback, no record", &app.source, DG_CONTROL, DAT_CALLBACK2, MSG_REGISTER_CALLBACK,
         nullptr, TWCC_BADVALUE},
        {"callback, other message", &app.source, DG_CONTROL, DAT_CALLBACK, MSG_GET, &callback,
         TWCC_BADPROTOCOL},
        {"process event, no record", &app.source, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, nullptr,
         TWCC_BADVALUE},
        {"unknown manager triplet", nullptr, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &callback,
         TWCC_BADPROTOCOL},
        {"image triplet without destination", nullptr, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &callback,
         TWCC_BADPROTOCOL},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app.call(c.dest, c.dg, c.dat, c.msg, c.data), TWRC_FAILURE) << c.what;
        // The manager is asked even about the rows addressed to the source, so their reason must
        // be found there too. It is read right after the call it belongs to, before the next row
        // can replace it.
        EXPECT_EQ(app.manager_condition(), c.cc) << c.what;
    }
    // The unterminated name was read within its field only and left as it was.
    for (char ch : unterminated.ProductName) EXPECT_EQ(ch, 'x');
}

TEST_F(Manager, CallsBeforeOpeningAreOutOfSequence) {
    TW_IDENTITY stranger = test::app_identity("stranger");
    // An Id set by hand, which no MSG_OPENDSM gave out.
    stranger.Id = 987654;
    TW_IDENTITY id{};
    EXPECT_EQ(DSM_Entry(&stranger, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id),
              TWRC_FAILURE);
    TW_STATUS status{};
    // Status must answer even a caller that never opened the manager, or it could not learn why
    // the call before was refused.
    EXPECT_EQ(DSM_Entry(&stranger, nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status),
              TWRC_SUCCESS);
    EXPECT_EQ(status.ConditionCode, TWCC_SEQERROR);
    // Without an origin there is no record to write an Id into, so the open has to fail.
    EXPECT_EQ(DSM_Entry(nullptr, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr),
              TWRC_FAILURE);
}

TEST_F(Manager, StatusTextIsANewHandleAndLeavesTheApplicationsOwn) {
    DsmApp app;
    TW_HANDLE own = QarnTwain_MemAllocate(4);
    ASSERT_NE(own, nullptr);
    // Four bytes without an ending null, which is why the check below uses memcmp and not a string
    // comparison.
    std::memcpy(QarnTwain_MemLock(own), "mine", 4);
    QarnTwain_MemUnlock(own);

    TW_STATUSUTF8 text{};
    // The code in the record is the question: the manager translates this one, whatever its own
    // last condition was.
    text.Status.ConditionCode = TWCC_BADVALUE;
    // Left in the reply's field on purpose: the manager must overwrite the field without freeing
    // or filling the handle it finds there.
    text.UTF8string = own;
    ASSERT_EQ(app.control(DAT_STATUSUTF8, MSG_GET, &text), TWRC_SUCCESS);
    TW_HANDLE reply = text.UTF8string;
    ASSERT_NE(reply, own);
    const char* got = static_cast<const char*>(QarnTwain_MemLock(text.UTF8string));
    EXPECT_STREQ(got, "Data parameter out of range.");
    // Size counts the ending null: the text has 28 characters, so 29 is expected.
    EXPECT_EQ(+text.Size, std::strlen(got) + 1);
    QarnTwain_MemUnlock(text.UTF8string);
    // The reply belongs to the application; without this the count in TearDown would be one too
    // high.
    QarnTwain_MemFree(text.UTF8string);
    EXPECT_EQ(std::memcmp(QarnTwain_MemLock(own), "mine", 4), 0);
    QarnTwain_MemUnlock(own);
    QarnTwain_MemFree(own);
}

TEST_F(Manager, HandsOutItsEntryPoints) {
    DsmApp app;
    TW_ENTRYPOINT points{};
    // The manager checks this before it fills the record, so it has to be set first.
    points.Size = sizeof points;
    ASSERT_EQ(app.control(DAT_ENTRYPOINT, MSG_GET, &points), TWRC_SUCCESS);
    DSMENTRYPROC entry = points.DSM_Entry;
    EXPECT_EQ(entry, &DSM_Entry);
    // Counts around one allocation to show that the pointers handed out work on the same handle
    // table that live_handles reads.
    const long before = test::live_handles();
    TW_HANDLE h = points.DSM_MemAllocate(100);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(test::live_handles(), before + 1);
    EXPECT_NE(points.DSM_MemLock(h), nullptr);
    points.DSM_MemUnlock(h);
    points.DSM_MemFree(h);
    EXPECT_EQ(test::live_handles(), before);
}

TEST_F(Manager, AFailedOpenKeepsTheSourcesReason) {
    // A script the fake cannot use, which makes its open fail.
    test::use_fake_sources("images=nonsense");
    DsmApp app;
    EXPECT_FALSE(app.open(kFakeA));
    // The failed open left the application no source to ask, so the manager has to keep the
    // source's reason and give it out as its own.
    EXPECT_EQ(app.manager_condition(), TWCC_BADVALUE);
    test::use_fake_sources();
    // The same application tries again: the failure must leave nothing behind that blocks the next
    // open.
    EXPECT_TRUE(app.open(kFakeA));
}

}  // namespace
}  // namespace qarn::twain

namespace qarn::twain {
namespace {

// The application's container in a MSG_SET is read within its NumItems and never freed or
// written; a bad index is a bad value.
TEST_F(Manager, ASetReadsTheApplicationsContainerWithinItsBounds) {
    DsmApp app;
    ASSERT_TRUE(app.open(kFakeA));
    // The items start at ItemList, so the block's size is worked out from that offset plus the two
    // 16-bit items, and not from sizeof the structure.
    const size_t header = offsetof(TW_ENUMERATION, ItemList);
    // With two items the valid indexes are 0 and 1, so 2 is the first bad one. The huge index
    // catches sums in 32 bits: 0xFFFFFFFF + 1 wraps to 0, which would pass a check against
    // NumItems.
    struct Case {
        const char* what;
        TW_UINT32 num_items, current;
        TW_UINT16 item_type;
        TW_UINT16 rc, cc;
    } cases[] = {
        {"memory chosen", 2, 1, TWTY_UINT16, TWRC_SUCCESS, TWCC_SUCCESS},
        {"index at NumItems", 2, 2, TWTY_UINT16, TWRC_FAILURE, TWCC_BADVALUE},
        {"huge index", 2, 0xFFFFFFFFu, TWTY_UINT16, TWRC_FAILURE, TWCC_BADVALUE},
        {"no items", 0, 0, TWTY_UINT16, TWRC_FAILURE, TWCC_BADVALUE},
        {"wrong item type", 2, 1, TWTY_INT32, TWRC_FAILURE, TWCC_BADVALUE},
    };
    for (const Case& c : cases) {
        const size_t size = header + 2 * sizeof(TW_UINT16);
        TW_HANDLE mine = QarnTwain_MemAllocate(static_cast<TW_UINT32>(size));
        ASSERT_NE(mine, nullptr);
        auto* bytes = static_cast<uint8_t*>(QarnTwain_MemLock(mine));
        auto* e = reinterpret_cast<TW_ENUMERATION*>(bytes);
        e->ItemType = c.item_type;
        // Only the claim varies; the block holds two items in each row.
        e->NumItems = c.num_items;
        e->CurrentIndex = c.current;
        e->DefaultIndex = 0;
        const TW_UINT16 items[2] = {TWSX_NATIVE, TWSX_MEMORY};
        std::memcpy(bytes + header, items, sizeof items);
        // A copy of the whole block, header included, so that a write by the source anywhere in it
        // is noticed.
        const std::vector<uint8_t> before(bytes, bytes + size);
        QarnTwain_MemUnlock(mine);

        TW_CAPABILITY cap{ICAP_XFERMECH, TWON_ENUMERATION, mine};
        EXPECT_EQ(app.source_control(DAT_CAPABILITY, MSG_SET, &cap), c.rc) << c.what;
        // The request reached the source, so the source is asked for the reason, and after a
        // success it must report TWCC_SUCCESS.
        EXPECT_EQ(app.source_condition(), c.cc) << c.what;
        TW_HANDLE after = cap.hContainer;
        EXPECT_EQ(after, mine) << c.what;
        // Asserted before the lock below: a handle the source had freed must not be touched again.
        ASSERT_TRUE(processHandles().owns(mine)) << c.what;
        const auto* now = static_cast<const uint8_t*>(QarnTwain_MemLock(mine));
        EXPECT_TRUE(std::equal(before.begin(), before.end(), now)) << c.what;
        QarnTwain_MemUnlock(mine);
        QarnTwain_MemFree(mine);
    }
}

}  // namespace
}  // namespace qarn::twain

namespace qarn::twain {
namespace {

TEST_F(Manager, TheFakeAnswersOnlyTheCapabilitiesItsScriptNames) {
    test::use_fake_sources("caps=xfercount");
    DsmApp app;
    ASSERT_TRUE(app.open(kFakeA));
    // CAP_SUPPORTEDCAPS is in the list on purpose: the script names xfercount alone, so even the
    // list of capabilities is refused.
    for (TW_UINT16 id : {ICAP_XFERMECH, ICAP_PIXELTYPE, CAP_SUPPORTEDCAPS}) {
        TW_CAPABILITY cap{id, TWON_DONTCARE16, nullptr};
        EXPECT_EQ(app.source_control(DAT_CAPABILITY, MSG_GET, &cap), TWRC_FAILURE) << id;
        EXPECT_EQ(app.source_condition(), TWCC_CAPUNSUPPORTED) << id;
    }
    TW_CAPABILITY cap{CAP_XFERCOUNT, TWON_DONTCARE16, nullptr};
    // The one capability named still answers after the refusals.
    EXPECT_EQ(app.source_control(DAT_CAPABILITY, MSG_GET, &cap), TWRC_SUCCESS);
    QarnTwain_MemFree(cap.hContainer);
}

// Memory transfers into a handle the application owns, strip by strip; a buffer smaller than a
// row is refused and takes nothing.
TEST_F(Manager, TheFakeFillsMemoryTransferHandles) {
    test::use_fake_sources("images=1;sizes=10x7;xferready=same");
    DsmApp app;
    ASSERT_TRUE(app.open(kFakeA));
    TW_HANDLE mine = QarnTwain_MemAllocate(sizeof(TW_ONEVALUE));
    auto* one = static_cast<TW_ONEVALUE*>(QarnTwain_MemLock(mine));
    one->ItemType = TWTY_UINT16;
    one->Item = TWSX_MEMORY;
    QarnTwain_MemUnlock(mine);
    TW_CAPABILITY cap{ICAP_XFERMECH, TWON_ONEVALUE, mine};
    ASSERT_EQ(app.source_control(DAT_CAPABILITY, MSG_SET, &cap), TWRC_SUCCESS);
    // Freed right after the set, so the source must have taken the value during the call and not
    // kept the handle.
    QarnTwain_MemFree(mine);
    TW_USERINTERFACE ui{};
    ASSERT_EQ(app.source_control(DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    TW_EVENT event{};
    // Asked once, without polling: the notification must already be waiting when MSG_ENABLEDS
    // returns.
    ASSERT_EQ(app.source_control(DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_DSEVENT);
    ASSERT_EQ(+event.TWMessage, MSG_XFERREADY);

    const TW_UINT32 row = 30;  // 10 RGB pixels
    // Room for three rows, 90 bytes, which sets the height of the strips below.
    TW_HANDLE buffer = QarnTwain_MemAllocate(3 * row);
    TW_IMAGEMEMXFER xfer{};
    xfer.Memory.Flags = TWMF_APPOWNS | TWMF_HANDLE;
    xfer.Memory.TheMem = buffer;
    // Says 29 bytes although the block is larger: the stated Length is what the source must go by.
    xfer.Memory.Length = row - 1;
    EXPECT_EQ(app.call(&app.source, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), TWRC_FAILURE);
    EXPECT_EQ(app.source_condition(), TWCC_BADVALUE);
    xfer.Memory.Length = 3 * row;
    std::vector<TW_UINT32> offsets;
    TW_UINT16 rc;
    // Seven rows through a buffer of three come as strips of 3, 3 and 1 rows. The first two return
    // TWRC_SUCCESS and the last TWRC_XFERDONE, which ends the loop.
    do {
        rc = app.call(&app.source, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
        ASSERT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_XFERDONE);
        offsets.push_back(+xfer.YOffset);
        EXPECT_EQ(+xfer.BytesWritten, xfer.Rows * row);
    } while (rc == TWRC_SUCCESS);
    // A first offset of 0 also shows that the refused call above used up no rows.
    EXPECT_EQ(offsets, (std::vector<TW_UINT32>{0, 3, 6}));
    EXPECT_EQ(+xfer.Rows, 1u);
    QarnTwain_MemFree(buffer);
    TW_PENDINGXFERS pending{};
    // The transfer has to be acknowledged even after its last strip; with one image in the script
    // nothing is pending then.
    ASSERT_EQ(app.source_control(DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    EXPECT_EQ(+pending.Count, 0);
}

}  // namespace
}  // namespace qarn::twain
