// The settings page's tone-curve button: the dialog it opens starts from the device's record,
// and only OK writes the edited record back.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "dialogs/dlg_gamma.h"
#include "dialogs/dlg_page.h"
#include "dialogs/templates.h"
#include "support/dialog_test.h"

using namespace qarn::sane;
using namespace qarn::sane::dialogs;
using namespace qarn::sane::test;
namespace kit = qarn::dialogkit;

namespace {

// Presses the settings page's tone-curve button against a made-up device and checks what ends up
// in that device's record. The page reaches the device through a table of three functions, and io
// copies the whole record out or in and counts the writes. A second thread answers the dialog
// while the test's own thread presses the button and pumps messages. Both tests share one device,
// so each resets the record and the count first and reads them once the dialog is gone.
constexpr int curve_option = 1;

// The device: one "is-custom-gamma" option, on, and its custom-gamma record.
struct device {
    // Guards record and writes, which io uses on whichever thread calls it and the tests use on
    // their own.
    std::mutex lock;
    custom_gamma_record record = identity_gamma_record();
    int writes = 0;
};

device& dev() {
    static device* d = new device;  // the dialog's thread may outlive a test's scope
    return *d;
}

const SANE_Option_Descriptor* descriptor(SANE_Handle, SANE_Int option) {
    // Static, so the pointer handed out stays valid after the return.
    static SANE_Option_Descriptor d = [] {
        SANE_Option_Descriptor o{};
        o.name = "is-custom-gamma";
        o.title = "custom tone curve";
        o.type = SANE_TYPE_BOOL;
        o.size = sizeof(SANE_Word);
        o.cap = SANE_CAP_SOFT_SELECT | SANE_CAP_SOFT_DETECT;
        return o;
    }();
    return option == curve_option ? &d : nullptr;
}

SANE_Status control(SANE_Handle, SANE_Int, SANE_Action action, void* value, SANE_Int*) {
    // Every option reads as on, and a set is accepted without being stored.
    if (action == SANE_ACTION_GET_VALUE && value) *static_cast<SANE_Word*>(value) = 1;
    return SANE_STATUS_GOOD;
}

SANE_Status io(SANE_Handle, unsigned int code, void* data, unsigned int* length) {
    device& d = dev();
    std::lock_guard<std::mutex> g(d.lock);
    // Both copies below move a whole record, so a buffer of another size is refused before any
    // byte is touched.
    if (!data || !length || *length != custom_gamma_record_size) return SANE_STATUS_INVAL;
    if (code == 0x0C0DE120) {
        std::memcpy(data, d.record.data(), d.record.size());
        return SANE_STATUS_GOOD;
    }
    if (code == 0x0C0DE121) {
        std::memcpy(d.record.data(), data, d.record.size());
        // The count shows a write even when it leaves the record's bytes unchanged.
        ++d.writes;
        return SANE_STATUS_GOOD;
    }
    return SANE_STATUS_UNSUPPORTED;
}

const SaneEntryTable* table() {
    static SaneEntryTable t = [] {
        SaneEntryTable e{};
        e.get_option_descriptor = descriptor;
        e.control_option = control;
        e.io_control = io;
        return e;
    }();
    return &t;
}

kit::window_handle curve_button(kit::window_handle page) {
    for (kit::window_handle w : kit::controls(page))
        if (kit::kind_of(w) == kit::control_kind::push_button) return w;
    return nullptr;
}

// Presses the page's button and, from another thread, picks the darker preset in the dialog
// it opens and ends it with `button`.
void edit_through_button(int button) {
    // The handle only has to be non-null here, since the table's functions ignore it.
    auto* page = new dlg_page(nullptr, "page", table(), reinterpret_cast<SANE_Handle>(1));
    SANE_Word on = 1;
    ASSERT_TRUE(page->add_option(curve_option, descriptor(nullptr, curve_option), &on));
    kit::window_handle b = curve_button(page->hwnd());
    ASSERT_TRUE(b);
    std::atomic<bool> answered{false};
    std::thread user([&] {
        // Shown: the page has loaded the device's record into it and runs it.
        auto shown = [] {
            const auto found = kit::dialogs_of_template(template_tone_curve);
            return !found.empty() && kit::visible(found.front());
        };
        // Giving up leaves answered false, so the wait below can't succeed.
        if (!wait_until(shown)) return;
        kit::window_handle d = kit::dialogs_of_template(template_tone_curve).front();
        kit::input::choose(kit::item(d, 1009), 3);
        kit::input::click(kit::item(d, button));
        answered = true;
    });
    ASSERT_TRUE(kit::input::click(b));
    // An empty dialog list alone would also hold before the dialog has opened, hence the answered
    // flag as well.
    EXPECT_TRUE(pump_until(
        [&] { return answered.load() && kit::dialogs_of_template(template_tone_curve).empty(); }));
    // The thread uses this function's locals by reference, so it must end before they go.
    user.join();
    kit::destroy_dialog(page->hwnd());
}

}  // namespace

TEST(ToneCurveButton, OkWritesTheEditedRecordToTheDevice) {
    headless();
    {
        // The inner block frees the lock before the button is pressed, because io takes the same
        // mutex.
        std::lock_guard<std::mutex> g(dev().lock);
        dev().record = identity_gamma_record();
        dev().writes = 0;
    }
    edit_through_button(1);
    std::lock_guard<std::mutex> g(dev().lock);
    EXPECT_EQ(dev().writes, 1);
    const gamma_curves read = read_gamma_record(dev().record);
    EXPECT_EQ(read.preset, 3);
    EXPECT_EQ(dev().record[gamma_table_offset(gamma_curve::composite) + 130], 101);
    EXPECT_EQ(dev().record[gamma_table_offset(gamma_curve::grey) + 130], 101);
    // The two ends and the preset's own point at (130, 101).
    EXPECT_EQ(read.points[int(gamma_curve::composite)].size(), 3u);
}

TEST(ToneCurveButton, CancelWritesNothing) {
    headless();
    {
        std::lock_guard<std::mutex> g(dev().lock);
        dev().record = identity_gamma_record();
        dev().writes = 0;
    }
    edit_through_button(2);
    std::lock_guard<std::mutex> g(dev().lock);
    EXPECT_EQ(dev().writes, 0);
    // Compares the contents too, so a change that bypassed the count would still show.
    EXPECT_EQ(dev().record, identity_gamma_record());
}
