// Every data argument type and message of every data group, in every state an instance can
// have, through DS_Entry: the answer and the state afterwards, against the source's state table
// as written below (row by row from the table of the TWAIN states the source keeps).
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "names.h"
#include "support/scripted_source.h"

using namespace qarn::twain;
using namespace qarn::twain::test;

namespace {

// expect() singles out only unsupported. The other two lead to the same expected answer and differ
// in who gives it: the instance, or the routing without it.
enum class outcome {
    operation,    // the instance's operation answers (Success; transfers XferDone)
    unsupported,  // Failure / BadProtocol in an allowed state
    answered,     // answered by the routing itself with Success
};

// Messages of one data type that share the same states and effect sit in one row, so a data type
// may need several rows. A group, data type and message that no row lists is expected to be
// refused with BadProtocol, so leaving a message out of the table is itself a statement about the
// source.
struct expected_row {
    TW_UINT32 dg;
    TW_UINT16 dat;
    std::vector<TW_UINT16> msgs;
    std::set<int> states;
    bool ended_in_5;   // also in state 5 once ended (ui_mode 3)
    bool state_first;  // the state is tested before the message
    outcome what;
    // The state after a success in state `from` (0: the instance is gone), -1: unchanged.
    int after;
};

// These are all the states the sweep visits, so a row using this set never leads to a SeqError;
// DAT_PASSTHRU with MSG_PASSTHRU, for instance, is expected to be BadProtocol in each of them.
const std::set<int> any{3, 4, 5, 6, 7};

// The source's table. "after" codes: -1 unchanged, 0 closed and dropped, -5 "5 if the
// instance was in 4", 7 and so on: that state.
// clang-format off
const std::vector<expected_row> k_table = {
    {DG_CONTROL, DAT_CAPABILITY, {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_QUERYSUPPORT}, any, false, false, outcome::operation, -1},
    {DG_CONTROL, DAT_CAPABILITY, {MSG_SET, MSG_RESET, MSG_RESETALL}, {4}, false, false, outcome::operation, -1},
    {DG_CONTROL, DAT_CAPABILITY, {MSG_SETCONSTRAINT, MSG_GETHELP, MSG_GETLABEL, MSG_GETLABELENUM}, {4}, false, false, outcome::unsupported, -1},
    {DG_CONTROL, DAT_EVENT, {MSG_PROCESSEVENT}, {5, 6, 7}, false, false, outcome::operation, -1},
    {DG_CONTROL, DAT_IDENTITY, {MSG_GET}, any, false, false, outcome::answered, -1},
    {DG_CONTROL, DAT_IDENTITY, {MSG_OPENDS}, {3}, false, false, outcome::operation, 4},
    {DG_CONTROL, DAT_IDENTITY, {MSG_CLOSEDS}, {4}, true, false, outcome::operation, 0},
    {DG_CONTROL, DAT_PENDINGXFERS, {MSG_GET}, {4, 5, 6, 7}, false, false, outcome::operation, -1},
    {DG_CONTROL, DAT_PENDINGXFERS, {MSG_ENDXFER}, {6, 7}, true, false, outcome::operation, 5},
    {DG_CONTROL, DAT_PENDINGXFERS, {MSG_RESET}, {6}, true, false, outcome::operation, 5},
    {DG_CONTROL, DAT_PENDINGXFERS, {MSG_STOPFEEDER}, {6}, true, false, outcome::operation, -1},
    {DG_CONTROL, DAT_SETUPMEMXFER, {MSG_GET}, {4, 5, 6}, false, false, outcome::operation, -1},
    {DG_CONTROL, DAT_SETUPFILEXFER, {MSG_GET, MSG_GETDEFAULT, MSG_SET}, {4, 5, 6}, false, false, outcome::operation, -1},
    {DG_CONTROL, DAT_SETUPFILEXFER, {MSG_RESET}, {4}, false, false, outcome::operation, -1},
    {DG_CONTROL, DAT_STATUS, {MSG_GET}, any, false, false, outcome::answered, -1},
    {DG_CONTROL, DAT_STATUSUTF8, {MSG_GET}, any, false, false, outcome::unsupported, -1},
    {DG_CONTROL, DAT_USERINTERFACE, {MSG_DISABLEDS}, {5}, false, false, outcome::operation, 4},
    {DG_CONTROL, DAT_USERINTERFACE, {MSG_ENABLEDS}, {4}, false, false, outcome::operation, -5},
    {DG_CONTROL, DAT_USERINTERFACE, {MSG_ENABLEDSUIONLY}, {4}, false, false, outcome::operation, 5},
    {DG_CONTROL, DAT_XFERGROUP, {MSG_GET}, {4, 5, 6}, false, false, outcome::answered, -1},
    {DG_CONTROL, DAT_XFERGROUP, {MSG_SET}, {6}, false, false, outcome::unsupported, -1},
    {DG_CONTROL, DAT_CUSTOMDSDATA, {MSG_GET, MSG_SET}, {4}, false, true, outcome::operation, -1},
    {DG_CONTROL, DAT_DEVICEEVENT, {MSG_GET}, any, false, false, outcome::operation, -1},
    {DG_CONTROL, DAT_FILESYSTEM, {MSG_CHANGEDIRECTORY, MSG_CREATEDIRECTORY, MSG_DELETE, MSG_FORMATMEDIA, MSG_RENAME, MSG_COPY, MSG_AUTOMATICCAPTUREDIRECTORY}, {4}, false, false, outcome::unsupported, -1},
    {DG_CONTROL, DAT_FILESYSTEM, {MSG_GETCLOSE, MSG_GETFIRSTFILE, MSG_GETNEXTFILE}, {4, 5, 6}, false, false, outcome::unsupported, -1},
    {DG_CONTROL, DAT_FILESYSTEM, {MSG_GETINFO}, any, false, false, outcome::unsupported, -1},
    {DG_CONTROL, DAT_PASSTHRU, {MSG_PASSTHRU}, any, false, false, outcome::unsupported, -1},
    {DG_IMAGE, DAT_IMAGEINFO, {MSG_GET}, {6, 7}, false, false, outcome::operation, -1},
    {DG_IMAGE, DAT_IMAGELAYOUT, {MSG_GET, MSG_GETDEFAULT}, {4, 5, 6}, false, false, outcome::operation, -1},
    {DG_IMAGE, DAT_IMAGELAYOUT, {MSG_SET, MSG_RESET}, {4}, false, false, outcome::operation, -1},
    {DG_IMAGE, DAT_EXTIMAGEINFO, {MSG_GET}, {7}, false, false, outcome::operation, -1},
    {DG_IMAGE, DAT_IMAGENATIVEXFER, {MSG_GET}, {6}, false, false, outcome::operation, 7},
    {DG_IMAGE, DAT_IMAGEMEMXFER, {MSG_GET}, {6, 7}, false, false, outcome::operation, 7},
    {DG_IMAGE, DAT_IMAGEFILEXFER, {MSG_GET}, {6}, false, false, outcome::operation, 7},
    {DG_IMAGE, DAT_IMAGEMEMFILEXFER, {MSG_GET}, {6}, false, false, outcome::unsupported, -1},
    {DG_IMAGE, DAT_GRAYRESPONSE, {MSG_SET, MSG_RESET}, {4}, false, true, outcome::unsupported, -1},
    {DG_IMAGE, DAT_RGBRESPONSE, {MSG_SET, MSG_RESET}, {4}, false, true, outcome::unsupported, -1},
    {DG_IMAGE, DAT_JPEGCOMPRESSION, {MSG_GET, MSG_GETDEFAULT}, {4, 5, 6}, false, false, outcome::unsupported, -1},
    {DG_IMAGE, DAT_JPEGCOMPRESSION, {MSG_SET, MSG_RESET}, {4}, false, false, outcome::unsupported, -1},
    {DG_IMAGE, DAT_PALETTE8, {MSG_GET, MSG_GETDEFAULT}, {4, 5, 6}, false, false, outcome::unsupported, -1},
    {DG_IMAGE, DAT_PALETTE8, {MSG_SET, MSG_RESET}, {4}, false, false, outcome::unsupported, -1},
    {DG_IMAGE, DAT_ICCPROFILE, {MSG_GET}, {6, 7}, false, false, outcome::unsupported, -1},
    {DG_AUDIO, DAT_AUDIOFILEXFER, {MSG_GET}, {6}, false, false, outcome::unsupported, -1},
    {DG_AUDIO, DAT_AUDIONATIVEXFER, {MSG_GET}, {6}, false, false, outcome::unsupported, -1},
    {DG_AUDIO, DAT_AUDIOINFO, {MSG_GET}, {6, 7}, false, false, outcome::unsupported, -1},
};
// clang-format on

const TW_UINT16 k_dats[] = {0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007,
                            0x0008, 0x0009, 0x000A, 0x000C, 0x000D, 0x000E, 0x000F, 0x0010,
                            0x0011, 0x0012, 0x0101, 0x0102, 0x0103, 0x0104, 0x0105, 0x0106,
                            0x0107, 0x0108, 0x0109, 0x010A, 0x010B, 0x010C, 0x0201, 0x0202,
                            0x0203, 0x0401, 0x0402, 0x0403, 0x8001};
// Values that no row mentions for a data type are swept too and check the refusals. Adding or
// removing an entry here, in k_dats or in k_groups changes the number of checks the sweep must
// reach, which is written out at its end.
const TW_UINT16 k_msgs[] = {0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007, 0x0008,
                            0x0009, 0x000A, 0x000B, 0x000C, 0x0101, 0x0102, 0x0103, 0x0104, 0x0301,
                            0x0302, 0x0401, 0x0402, 0x0403, 0x0501, 0x0502, 0x0503, 0x0601, 0x0701,
                            0x0702, 0x0801, 0x0802, 0x0803, 0x0804, 0x0805, 0x0806, 0x0807, 0x0808,
                            0x0809, 0x080A, 0x080B, 0x0901, 0x0902, 0x0A01, 0x8000};
// Each data type is tried under all three groups, so DAT_IMAGEINFO under DG_CONTROL must be
// refused because its only row belongs to DG_IMAGE.
const TW_UINT32 k_groups[] = {DG_CONTROL, DG_IMAGE, DG_AUDIO};

// The condition code is compared only when the call fails; after a success the sweep ignores it.
struct expectation {
    TW_UINT16 rc;
    TW_UINT16 cc;
    int state;  // 0: no instance left
};

// Linear search through the row's messages; a row with no messages would match nothing.
bool listed(const expected_row& r, TW_UINT16 msg) {
    for (TW_UINT16 m : r.msgs)
        if (m == msg) return true;
    return false;
}

// Turns the table into one expected answer. The order of the tests matters, as it decides between
// SeqError and BadProtocol when both the state and the message are wrong. With ui_mode 0,
// MSG_CLOSEDS in state 5 gives SeqError; with ui_mode 3 the ended_in_5 flag lets it through and
// the expected state is 0.
expectation expect(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, int state, int ui_mode) {
    // Both refusals carry the incoming state, so a failed call is also expected to leave the
    // instance where it was.
    const expectation bad_protocol{TWRC_FAILURE, TWCC_BADPROTOCOL, state};
    const expectation seq_error{TWRC_FAILURE, TWCC_SEQERROR, state};
    const expected_row* row = nullptr;
    const expected_row* state_row = nullptr;
    for (const expected_row& r : k_table) {
        if (r.dg != dg || r.dat != dat) continue;
        // One flagged row is enough to put the whole data type under the state-first rule, and the
        // first such row supplies the states. This is looked up without regard to the message,
        // since an unlisted message must still find it.
        if (r.state_first && !state_row) state_row = &r;
        // The scan does not stop at a match, so if a message were listed twice for a data type the
        // later row would win.
        if (listed(r, msg)) row = &r;
    }
    auto allowed = [&](const expected_row& r) {
        return r.states.count(state) || (r.ended_in_5 && state == 5 && ui_mode == 3);
    };
    // For DAT_CUSTOMDSDATA an unknown message gives SeqError in state 5 and BadProtocol in state
    // 4. For a data type without the flag, such as DAT_EVENT, an unknown message is BadProtocol in
    // every state.
    if (state_row) {
        if (!allowed(*state_row)) return seq_error;
        if (!row) return bad_protocol;
    }
    if (!row) return bad_protocol;
    if (!allowed(*row)) return seq_error;
    // This comes after the state test, so DAT_XFERGROUP with MSG_SET is SeqError in state 4 and
    // BadProtocol only in state 6.
    if (row->what == outcome::unsupported) return bad_protocol;
    bool transfer =
        dat == DAT_IMAGENATIVEXFER || dat == DAT_IMAGEMEMXFER || dat == DAT_IMAGEFILEXFER;
    // The casts give both branches the type TW_UINT16; an int chosen at run time would be a
    // narrowing conversion, which brace initialisation rejects.
    expectation e{transfer ? TW_UINT16(TWRC_XFERDONE) : TW_UINT16(TWRC_SUCCESS), TWCC_SUCCESS,
                  state};
    // An after of -1 matches neither branch and keeps the incoming state already stored in e. Zero
    // must pass the second test, because it stands for an instance that is gone.
    if (row->after == -5)
        e.state = state == 4 ? 5 : state;
    else if (row->after >= 0)
        e.state = row->after;
    return e;
}

}  // namespace

TEST(StateTable, EveryTripletInEveryStateAnswersAndMovesAsTheTableSays) {
    scripted_instances made;
    ds_app app(7);
    int checked = 0, operated = 0;
    for (TW_UINT32 dg : k_groups) {
        for (TW_UINT16 dat : k_dats) {
            for (TW_UINT16 msg : k_msgs) {
                for (int state = 3; state <= 7; ++state) {
                    for (int ui_mode : {0, 3}) {
                        // ui_mode 3 changes the expectation only in state 5, so each triplet gets
                        // six passes: states 3 to 7 with mode 0, and state 5 again with mode 3.
                        if (ui_mode == 3 && state != 5) continue;
                        // Every pass starts from a fresh open, because the call before may have
                        // moved the instance or, with MSG_CLOSEDS, dropped it.
                        reset_entry();
                        ASSERT_EQ(app.open(), TWRC_SUCCESS);
                        std::shared_ptr<veyra_ds> instance = find_instance(7);
                        ASSERT_TRUE(instance);
                        // The state is forced directly instead of being reached by a sequence of
                        // calls, so a fault in one transition cannot disturb the checks of
                        // another.
                        instance->set_state(static_cast<TW_UINT16>(state));
                        instance->set_ui_mode(ui_mode);
                        // One zeroed, aligned buffer stands in for whichever structure the data
                        // type expects. It is declared inside the loop, so nothing written by one
                        // call reaches the next.
                        alignas(8) unsigned char data[4096] = {};
                        // The container memory lies in the same buffer, 512 bytes in and past the
                        // TW_CAPABILITY itself, so the handle is not null.
                        if (dat == DAT_CAPABILITY)
                            reinterpret_cast<TW_CAPABILITY*>(data)->hContainer = data + 512;
                        if (dat == DAT_IDENTITY) std::memcpy(data, &app.source, sizeof app.source);
                        expectation want = expect(dg, dat, msg, state, ui_mode);
                        TW_UINT16 rc = app.call(dg, dat, msg, data);
                        TW_STATUS status = app.status();
                        // Looked up again because the shared pointer taken above keeps the object
                        // alive even after the source has dropped it; only a new lookup shows that
                        // the instance is gone, which counts as state 0.
                        std::shared_ptr<veyra_ds> after = find_instance(7);
                        int state_after = after ? after->state() : 0;
                        std::string what = group_name(dg) + "/" + dat_name(dat) + "/" +
                                           msg_name(msg) + " in state " + std::to_string(state) +
                                           " ui_mode " + std::to_string(ui_mode);
                        EXPECT_EQ(rc, want.rc) << what;
                        if (rc == TWRC_FAILURE) {
                            EXPECT_EQ(status.ConditionCode, want.cc) << what;
                        }
                        EXPECT_EQ(state_after, want.state) << what;
                        ++checked;
                        if (want.rc != TWRC_FAILURE) ++operated;
                        // Stops at the first mismatch, so one wrong rule does not print thousands
                        // of similar failures. The totals below are then not reached.
                        if (::testing::Test::HasFailure()) return;
                    }
                }
            }
        }
    }
    // Three groups, 37 data types, 43 messages and six passes make 28638 checks; a skipped
    // combination would show up here.
    EXPECT_EQ(checked, 3 * 37 * 43 * 6);
    // Guards against a sweep that passes while expecting nothing but refusals.
    EXPECT_GT(operated, 100);
}

TEST(StateTable, NullDataIsABadValueExceptForFileTransfers) {
    scripted_instances made;
    ds_app app(8);
    ASSERT_EQ(app.open(), TWRC_SUCCESS);
    // State 6 allows the capability, image info and file transfer calls below, so their answers
    // depend on the null pointer and not on the state.
    find_instance(8)->set_state(6);
    EXPECT_EQ(app.call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(app.status().ConditionCode, TWCC_BADVALUE);
    // DAT_NULL has no row and would be BadProtocol with a buffer; BadValue here shows that the
    // null pointer is tested before the data type is looked up.
    EXPECT_EQ(app.call(DG_CONTROL, DAT_NULL, MSG_GET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(app.status().ConditionCode, TWCC_BADVALUE);
    EXPECT_EQ(app.call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(app.status().ConditionCode, TWCC_BADVALUE);
    // The file transfer goes through without data and moves the instance to state 7, which the
    // audio call below relies on.
    EXPECT_EQ(app.call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
    EXPECT_EQ(find_instance(8)->state(), 7);
    // In state 7 the audio file transfer is out of sequence, as its row allows only state 6.
    // SeqError instead of BadValue shows that the null pointer itself was accepted.
    EXPECT_EQ(app.call(DG_AUDIO, DAT_AUDIOFILEXFER, MSG_GET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(app.status().ConditionCode, TWCC_SEQERROR);
}
