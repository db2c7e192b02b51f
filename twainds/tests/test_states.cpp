// The state rules that need more than one triplet: neighbours, switches, the enable modes, the
// pending count and the fall-back after a failed transfer.
#include <gtest/gtest.h>

#include "support/scripted_source.h"

using namespace qarn::twain;
using namespace qarn::twain::test;

namespace {
class States : public ::testing::Test {
protected:
    void SetUp() override {
        reset_entry();
        ASSERT_EQ(app_.open(), TWRC_SUCCESS);
        ds_ = made_.last();
    }
    scripted_instances made_;
    ds_app app_{1};
    std::shared_ptr<scripted_ds> ds_;
};
}  // namespace

TEST_F(States, EnableIsRefusedWhileAnotherApplicationIsEnabled) {
    ds_app other(2);
    ASSERT_EQ(other.open(), TWRC_SUCCESS);
    find_instance(2)->set_state(5);
    TW_USERINTERFACE ui{};
    EXPECT_EQ(app_.call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_FAILURE);
    EXPECT_EQ(app_.status().ConditionCode, TWCC_SEQERROR);
    EXPECT_EQ(ds_->ui_mode(), 1);
    EXPECT_EQ(ds_->state(), 4);
    find_instance(2)->set_state(4);
    EXPECT_EQ(app_.call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    EXPECT_EQ(ds_->state(), 5);
}

TEST_F(States, DisableInStateFourOnlyWithTheSwitch) {
    TW_USERINTERFACE ui{};
    EXPECT_EQ(app_.call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_FAILURE);
    EXPECT_EQ(app_.status().ConditionCode, TWCC_SEQERROR);
    ds_->disable_whenever.store(true);
    EXPECT_EQ(app_.call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    EXPECT_EQ(ds_->state(), 4);
}

TEST_F(States, CloseWhileEnabledOnlyAfterTheUiOnlyDialogEnded) {
    TW_USERINTERFACE ui{};
    ASSERT_EQ(app_.call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    EXPECT_EQ(app_.close(), TWRC_FAILURE);
    EXPECT_EQ(app_.status().ConditionCode, TWCC_SEQERROR);
    ASSERT_EQ(app_.call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    ASSERT_EQ(app_.call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, &ui), TWRC_SUCCESS);
    EXPECT_EQ(ds_->ui_mode(), 2);
    ds_->set_ui_mode(3);  // the dialog asked to close
    ds_->calls.clear();
    EXPECT_EQ(app_.close(), TWRC_SUCCESS);
    EXPECT_EQ(ds_->calls, (std::vector<std::string>{"userInterfaceDisable", "close"}));
    EXPECT_EQ(ds_->state(), 3);
    EXPECT_EQ(ds_->ui_mode(), 0);
    EXPECT_EQ(find_instance(1), nullptr);
}

TEST_F(States, EndOfTransferGoesBackToEnabledWhenNothingIsPending) {
    TW_PENDINGXFERS pending{};
    ds_->set_state(7);
    ds_->pending = 2;
    EXPECT_EQ(app_.call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    EXPECT_EQ(ds_->state(), 6);
    ds_->pending = 0;
    EXPECT_EQ(app_.call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    EXPECT_EQ(ds_->state(), 5);
}

TEST_F(States, ImageTripletsClearTheLastHitEvenWhenRefused) {
    ds_->last_hit_message.store(MSG_XFERREADY);
    TW_SETUPFILEXFER setup{};
    EXPECT_EQ(app_.call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
    EXPECT_EQ(ds_->last_hit_message.load(), static_cast<std::uint32_t>(MSG_XFERREADY));
    TW_IMAGEINFO info{};
    EXPECT_EQ(app_.call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
    EXPECT_EQ(ds_->last_hit_message.load(), 0u);
    ds_->last_hit_message.store(MSG_XFERREADY);
    EXPECT_EQ(app_.call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &setup), TWRC_SUCCESS);
    EXPECT_EQ(ds_->last_hit_message.load(), 0u);
}

TEST_F(States, AFailedTransferFallsBackToEnabled) {
    struct row {
        std::int32_t error;
        TW_UINT16 rc;
        TW_UINT16 condition;
    };
    const row rows[] = {{257, TWRC_CANCEL, TWCC_SUCCESS},
                        {0xDE0A, TWRC_FAILURE, TWCC_PAPERJAM},
                        {0xDE06, TWRC_FAILURE, 0xDE06}};
    for (const row& r : rows) {
        ds_->set_state(7);
        Result result = ds_->set_state_enabled_on_error(r.error, "test", ReturnCode::Failure);
        EXPECT_EQ(static_cast<TW_UINT16>(result.returnCode()), r.rc);
        EXPECT_EQ(static_cast<TW_UINT16>(result.conditionCode()), r.condition);
        EXPECT_EQ(ds_->state(), 5);
    }
    ds_->set_state(4);
    ds_->set_state_enabled_on_error(257, "test", ReturnCode::Failure);
    EXPECT_EQ(ds_->state(), 4);
}

TEST_F(States, OnlyACompletedTransferMovesToTransferring) {
    struct row {
        TW_UINT32 dg;
        TW_UINT16 dat;
        Result answer;
        int state_after;
    };
    const Result done(ReturnCode::XferDone, ConditionCode::Success);
    const Result cancel(ReturnCode::Cancel, ConditionCode::Success);
    const row rows[] = {
        {DG_IMAGE, DAT_IMAGENATIVEXFER, done, 7},
        {DG_IMAGE, DAT_IMAGENATIVEXFER, Result::success(), 6},
        {DG_IMAGE, DAT_IMAGENATIVEXFER, cancel, 6},
        {DG_IMAGE, DAT_IMAGEFILEXFER, done, 7},
        {DG_IMAGE, DAT_IMAGEFILEXFER, cancel, 6},
        {DG_IMAGE, DAT_IMAGEMEMXFER, Result::success(), 7},
        {DG_IMAGE, DAT_IMAGEMEMXFER, done, 7},
        {DG_IMAGE, DAT_IMAGEMEMXFER, cancel, 6},
        {DG_IMAGE, DAT_IMAGEMEMXFER, Result::failure(ConditionCode::Bummer), 6},
    };
    for (const row& r : rows) {
        ds_->set_state(6);
        ds_->transfer_answer = r.answer;
        alignas(8) unsigned char data[256] = {};
        app_.call(r.dg, r.dat, MSG_GET, data);
        EXPECT_EQ(ds_->state(), r.state_after) << r.dat << " " << int(r.answer.returnCode());
    }
}
