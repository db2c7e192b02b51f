// Fuzzes DS_Entry with sequences of triplets from up to three applications, as a hostile or
// confused TWAIN application (or manager) could send them: any group, data argument type and
// message, in any state, with records of arbitrary bytes. The instances are scripted (their
// operations answer at once), so what is fuzzed is the entry, the routing and the state table.
//
// Input: records of 14 bytes (application 1, group 1, data argument type 2, message 2, state 1,
// ui mode 1, flags 1, 5 bytes that fill the head of the triplet's record); the rest of each
// record is zero. Flags: 1 null data, 2 set the entry points first, 4 null origin.
#include <qarn_twain/twain.h>

#include <cstdint>
#include <cstring>

#include "support/scripted_source.h"

using namespace qarn::twain;
using namespace qarn::twain::test;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    static scripted_instances made;
    reset_entry();
    ds_app apps[3] = {ds_app(1), ds_app(2), ds_app(3)};
    const TW_UINT32 groups[] = {DG_CONTROL, DG_IMAGE, DG_AUDIO, 0, 8, DG_CONTROL | DF_APP2};
    for (std::size_t at = 0; at + 14 <= size; at += 14) {
        const std::uint8_t* r = bytes + at;
        ds_app& app = apps[r[0] % 3];
        TW_UINT32 dg = groups[r[1] % (sizeof groups / sizeof groups[0])];
        TW_UINT16 dat = static_cast<TW_UINT16>(r[2] | r[3] << 8);
        TW_UINT16 msg = static_cast<TW_UINT16>(r[4] | r[5] << 8);
        if (r[8] & 2) give_entry_points();
        if (std::shared_ptr<veyra_ds> instance = find_instance(app.identity.Id)) {
            if (r[6] >= 3 && r[6] <= 7) instance->set_state(r[6]);
            instance->set_ui_mode(r[7] % 4);
        }
        alignas(8) std::uint8_t data[1024] = {};
        std::memcpy(data, r + 9, 5);
        // A request's container handle is the application's own: a valid one or none.
        if (dat == DAT_CAPABILITY && (r[9] & 1)) std::memset(data + 2, 0, 8);
        void* pointer = (r[8] & 1) ? nullptr : data;
        if (r[8] & 4)
            DS_Entry(nullptr, dg, dat, msg, pointer);
        else
            app.call(dg, dat, msg, pointer);
    }
    return 0;
}
