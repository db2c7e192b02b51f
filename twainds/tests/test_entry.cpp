// DS_Entry in front of the instances: triplets without an instance, one instance per
// application, the status an application reads, exceptions, the manager's entry points and the
// memory the source hands out.
#include <gtest/gtest.h>
#include <qarn_twain/memory.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>

#include "entry.h"
#include "support/scripted_source.h"

using namespace qarn::twain;
using namespace qarn::twain::test;

TEST(Entry, IdentityWithoutInstanceIsTheBuiltInOneWithTheCallersId) {
    scripted_instances made;
    ds_app app(7);
    TW_IDENTITY id{};
    id.Id = 7;
    ASSERT_EQ(app.call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id), TWRC_SUCCESS);
    EXPECT_EQ(+id.Id, 7u);
    EXPECT_STREQ(id.ProductName, "Tervana RV41 Scanner");
    EXPECT_STREQ(id.ProductFamily, "T5516 Series");
    EXPECT_STREQ(id.Manufacturer, "TERVANA");
    EXPECT_STREQ(id.Version.Info, "v4.61.20100.26140");
    EXPECT_EQ(id.Version.MajorNum, 4);
    EXPECT_EQ(id.Version.MinorNum, 61);
    EXPECT_EQ(+id.SupportedGroups, static_cast<TW_UINT32>(DG_CONTROL | DG_IMAGE | DF_DS2));
    // Linux managers take 2.4 and later only.
    EXPECT_EQ(id.ProtocolMajor, 2);
    EXPECT_GE(id.ProtocolMinor, 4);
    EXPECT_EQ(app.call(DG_CONTROL, DAT_IDENTITY, MSG_GET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(app.status().ConditionCode, TWCC_BADVALUE);
}

TEST(Entry, TripletsWithoutInstance) {
    scripted_instances made;
    ds_app app(3);
    // A close without an instance succeeds; the status is that of the latest call of anyone.
    EXPECT_EQ(app.close(), TWRC_SUCCESS);
    EXPECT_EQ(app.call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, nullptr), TWRC_FAILURE);
    ds_app other(4);
    EXPECT_EQ(other.status().ConditionCode, TWCC_SEQERROR);
    EXPECT_EQ(app.call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(app.status().ConditionCode, TWCC_BADPROTOCOL);
    EXPECT_EQ(app.call(DG_CONTROL, 0x8001, MSG_GET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(app.status().ConditionCode, TWCC_BADPROTOCOL);
    EXPECT_EQ(app.call(DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(app.status().ConditionCode, TWCC_BADVALUE);
    EXPECT_EQ(app.call(DG_CONTROL, DAT_STATUS, MSG_GET, nullptr), TWRC_FAILURE);
    // A null origin is an application without instance; it cannot open.
    TW_IDENTITY source = app.source;
    give_entry_points();
    EXPECT_EQ(DS_Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_FAILURE);
    EXPECT_EQ(app.status().ConditionCode, TWCC_BADPROTOCOL);
    EXPECT_EQ(find_instance(0), nullptr);
}

TEST(Entry, EveryApplicationHasAnInstanceOfItsOwn) {
    scripted_instances made;
    ds_app a(11), b(12), c(13);
    ASSERT_EQ(a.open(), TWRC_SUCCESS);
    auto first = made.last();
    ASSERT_EQ(b.open(), TWRC_SUCCESS);
    auto second = made.last();
    ASSERT_NE(first, second);
    EXPECT_EQ(find_instance(11), first);
    EXPECT_EQ(find_instance(12), second);
    EXPECT_EQ(find_instance(13), nullptr);
    EXPECT_EQ(first->app_id(), 11u);
    // One application's status is its own.
    first->answer = Result::failure(ConditionCode::BadCap);
    TW_CAPABILITY cap{};
    EXPECT_EQ(a.call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap), TWRC_FAILURE);
    EXPECT_EQ(b.call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap), TWRC_SUCCESS);
    EXPECT_EQ(a.status().ConditionCode, TWCC_BADCAP);
    EXPECT_EQ(b.status().ConditionCode, TWCC_SUCCESS);
    // An application without instance is refused the instance triplets.
    EXPECT_EQ(c.call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap), TWRC_FAILURE);
    EXPECT_EQ(c.status().ConditionCode, TWCC_BADPROTOCOL);
    EXPECT_EQ(a.close(), TWRC_SUCCESS);
    EXPECT_EQ(find_instance(11), nullptr);
    EXPECT_EQ(find_instance(12), second);
}

TEST(Entry, ASecondOpenReachesTheOpenInstanceAndLeavesItOpen) {
    scripted_instances made;
    ds_app app(21);
    ASSERT_EQ(app.open(), TWRC_SUCCESS);
    auto open = made.last();
    EXPECT_EQ(app.open(), TWRC_FAILURE);
    EXPECT_EQ(app.status().ConditionCode, TWCC_SEQERROR);
    EXPECT_EQ(find_instance(21), open);
    EXPECT_EQ(open->state(), 4);
    EXPECT_EQ(std::count(open->calls.begin(), open->calls.end(), "close"), 0);
    EXPECT_EQ(app.close(), TWRC_SUCCESS);
    EXPECT_EQ(find_instance(21), nullptr);
}

TEST(Entry, ConditionsAbove23AreOperationErrorsWithTheCodeAsData) {
    struct row {
        TW_UINT16 code;
        TW_UINT16 condition;
        TW_UINT16 data;
    };
    const row rows[] = {
        {0x8005, TWCC_OPERATIONERROR, 5},
        {0xDE0A, TWCC_OPERATIONERROR, 0xDE0A},
        {0xDAFF, TWCC_OPERATIONERROR, 0x5AFF},
        {TWCC_CHECKDEVICEONLINE, TWCC_CHECKDEVICEONLINE, 0},
        {TWCC_DAMAGEDCORNER, TWCC_OPERATIONERROR, TWCC_DAMAGEDCORNER},
    };
    scripted_instances made;
    ds_app app(31);
    ASSERT_EQ(app.open(), TWRC_SUCCESS);
    for (const row& r : rows) {
        made.last()->answer = Result::failure(static_cast<ConditionCode>(r.code));
        TW_CAPABILITY cap{};
        EXPECT_EQ(app.call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap), TWRC_FAILURE);
        TW_STATUS status = app.status();
        EXPECT_EQ(status.ConditionCode, r.condition) << r.code;
        EXPECT_EQ(status.Data, r.data) << r.code;
    }
}

TEST(Entry, ExceptionsBecomeConditions) {
    struct row {
        const char* name;
        std::function<void()> raise;
        TW_UINT16 condition;
    };
    const row rows[] = {
        {"bad_alloc", [] { throw std::bad_alloc(); }, TWCC_LOWMEMORY},
        {"runtime_error", [] { throw std::runtime_error("x"); }, TWCC_BUMMER},
        {"integer", [] { throw 5; }, TWCC_BUMMER},
        {"capability", [] { throw DataException("short container"); }, TWCC_BADVALUE},
    };
    scripted_instances made;
    ds_app app(41);
    ASSERT_EQ(app.open(), TWRC_SUCCESS);
    for (const row& r : rows) {
        made.last()->during = [&](const std::string&) { r.raise(); };
        TW_CAPABILITY cap{};
        EXPECT_EQ(app.call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap), TWRC_FAILURE) << r.name;
        EXPECT_EQ(app.status().ConditionCode, r.condition) << r.name;
    }
}

TEST(Entry, WithoutTheManagersEntryPointsNothingOpens) {
    scripted_instances made;
    ds_app app(51);
    TW_IDENTITY source = app.source;
    // Never given.
    EXPECT_EQ(app.call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_FAILURE);
    EXPECT_EQ(app.status().ConditionCode, TWCC_BUMMER);
    EXPECT_EQ(find_instance(51), nullptr);
    // Taken back after the last close, until the manager sends them again.
    ASSERT_EQ(app.open(), TWRC_SUCCESS);
    ASSERT_EQ(app.close(), TWRC_SUCCESS);
    EXPECT_EQ(dsm_entry(), nullptr);
    EXPECT_EQ(app.call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_FAILURE);
    EXPECT_EQ(app.status().ConditionCode, TWCC_BUMMER);
    EXPECT_EQ(app.open(), TWRC_SUCCESS);
    ASSERT_EQ(app.close(), TWRC_SUCCESS);
    // A DAT_ENTRYPOINT without DSM_Entry takes it away too, and new instances cannot notify.
    TW_ENTRYPOINT none{};
    none.Size = sizeof none;
    TW_IDENTITY manager{};
    EXPECT_EQ(DS_Entry(&manager, DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &none), TWRC_SUCCESS);
    EXPECT_EQ(dsm_entry(), nullptr);
    EXPECT_FALSE(dsm_notify_enabled());
    EXPECT_EQ(app.call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_FAILURE);
    EXPECT_EQ(app.status().ConditionCode, TWCC_BUMMER);
    ASSERT_EQ(app.open(), TWRC_SUCCESS);
    EXPECT_TRUE(made.last()->notify_enabled);
}

TEST(Entry, MemoryComesFromTheManagerOrTheProcessTableAndSparesTheTriplesHandle) {
    scripted_instances made;
    TW_UINT32 live = QarnTwain_MemLiveHandles();
    // Before DAT_ENTRYPOINT: the process's table, zero-filled.
    TW_HANDLE h = ds_memory().allocate(64);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(QarnTwain_MemLiveHandles(), live + 1);
    auto* bytes = static_cast<unsigned char*>(ds_memory().lock(h));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(bytes[i], 0);
    ds_memory().unlock(h);
    EXPECT_EQ(ds_memory().size(h), std::optional<std::size_t>(64));

    // The container that came with a request is never freed while that request runs, also
    // not after a nested call with a handle of its own.
    ds_app app(61);
    ASSERT_EQ(app.open(), TWRC_SUCCESS);
    TW_CAPABILITY cap{};
    cap.hContainer = h;
    TW_HANDLE seen = nullptr, seen_after_nested = nullptr;
    bool nesting = false;
    made.last()->during = [&](const std::string&) {
        if (nesting) return;
        nesting = true;
        seen = dsm_protected_handle();
        TW_CAPABILITY nested{};
        nested.hContainer = reinterpret_cast<TW_HANDLE>(&nested);
        app.call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &nested);
        seen_after_nested = dsm_protected_handle();
        ds_memory().free(h);
    };
    EXPECT_EQ(app.call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap), TWRC_SUCCESS);
    EXPECT_EQ(seen, h);
    EXPECT_EQ(seen_after_nested, h);
    EXPECT_EQ(dsm_protected_handle(), nullptr);
    EXPECT_EQ(QarnTwain_MemLiveHandles(), live + 1);
    ds_memory().free(h);
    EXPECT_EQ(QarnTwain_MemLiveHandles(), live);
}

TEST(Entry, AManagerWithoutMemoryCallsLeavesTheProcessTable) {
    scripted_instances made;
    TW_ENTRYPOINT points{};
    points.Size = sizeof points;
    points.DSM_Entry = [](pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16,
                          TW_MEMREF) -> TW_UINT16 { return TWRC_SUCCESS; };
    points.DSM_MemAllocate = &QarnTwain_MemAllocate;  // the other three missing
    TW_IDENTITY manager{};
    ASSERT_EQ(DS_Entry(&manager, DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &points), TWRC_SUCCESS);
    TW_UINT32 live = QarnTwain_MemLiveHandles();
    TW_HANDLE h = ds_memory().allocate(16);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(ds_memory().lock(h), nullptr);
    ds_memory().unlock(h);
    ds_memory().free(h);
    EXPECT_EQ(QarnTwain_MemLiveHandles(), live);
}
