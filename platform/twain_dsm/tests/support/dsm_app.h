// Tests speak to the manager as an application does: one DsmApp per application identity, the
// installed fake sources (build's lib/twain) as the sources folder.
#ifndef QARN_TWAIN_DSM_TESTS_DSM_APP_H
#define QARN_TWAIN_DSM_TESTS_DSM_APP_H

#include <qarn_twain/twain.h>

#include <string>

namespace qarn::twain::test {

constexpr TW_UINT16 DAT_FAKE_NOTIFY = 0x8101;  // the fake source's test triplet
extern const char* const kFakeA;
extern const char* const kFakeB;

// Points the manager at the fakes and gives them `script` (empty: their defaults). Call before
// any thread of the test starts.
void use_fake_sources(const std::string& script = "");

// Live handles of the kit's table, which the manager's memory entry points use.
long live_handles();

TW_IDENTITY app_identity(const char* name, TW_UINT32 groups = DG_CONTROL | DG_IMAGE | DF_APP2);

class DsmApp {
public:
    explicit DsmApp(const char* name = "dsm test",
                    TW_UINT32 groups = DG_CONTROL | DG_IMAGE | DF_APP2);
    ~DsmApp();  // closes what is still open

    TW_UINT16 call(pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data);
    TW_UINT16 control(TW_UINT16 dat, TW_UINT16 msg, void* data) {
        return call(nullptr, DG_CONTROL, dat, msg, data);
    }
    TW_UINT16 source_control(TW_UINT16 dat, TW_UINT16 msg, void* data) {
        return call(&source, DG_CONTROL, dat, msg, data);
    }
    TW_UINT16 manager_condition();  // DAT_STATUS of the manager
    TW_UINT16 source_condition();   // DAT_STATUS of the open source
    bool open(const char* product_name);
    bool close();
    // Makes the open source send `msg` (from a thread of its own when `from_thread`).
    TW_UINT16 fake_notify(TW_UINT16 msg, bool from_thread);

    TW_IDENTITY identity{};
    TW_IDENTITY source{};
    bool dsm_open = false;
    bool source_open = false;
};

}  // namespace qarn::twain::test

#endif
