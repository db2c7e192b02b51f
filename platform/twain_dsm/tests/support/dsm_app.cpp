/*
 * Drives the manager through DSM_Entry as a client program would, keeping the application's
 * identity and that of one open source between calls. The constructor opens the manager, open and
 * close add and remove the source, and the destructor unwinds what is still open in reverse order.
 * The fakes are chosen through environment variables, so a test sets them before it asks the
 * manager for sources.
 */
#include "support/dsm_app.h"

#include <qarn_twain/memory.h>

#include <cstdlib>
#include <cstring>

#include "qarn_twain_dsm/twain_dsm.h"

namespace qarn::twain::test {

const char* const kFakeA = "Qarn Fake Scanner A";
const char* const kFakeB = "Qarn Fake Scanner B";

long live_handles() { return static_cast<long>(QarnTwain_MemLiveHandles()); }

void use_fake_sources(const std::string& script) {
    const char* build = std::getenv("QARN_BINARY_DIR");
    // The two fakes' folders only: the build's lib/twain holds the data source's builds too.
    std::string folder = std::string(build ? build : ".") + "/lib/twain";
    std::string fakes = folder + "/QarnFakeScannerA:" + folder + "/QarnFakeScannerB";
    setenv("QARN_TWAIN_DS_PATH", fakes.c_str(), 1);
    if (script.empty())
        unsetenv("QARN_FAKE_DS_SCRIPT");
    else
        setenv("QARN_FAKE_DS_SCRIPT", script.c_str(), 1);
}

TW_IDENTITY app_identity(const char* name, TW_UINT32 groups) {
    // Zeroing the record leaves Id at 0 and gives the copied texts their ending null: each strncpy
    // below stops one byte short of its field.
    TW_IDENTITY id{};
    id.Version.MajorNum = 1;
    id.Version.Language = TWLG_ENGLISH;
    id.Version.Country = TWCY_USA;
    std::strncpy(id.Version.Info, "test", sizeof id.Version.Info - 1);
    id.ProtocolMajor = 2;
    id.ProtocolMinor = 4;
    id.SupportedGroups = groups;
    std::strncpy(id.Manufacturer, "Qarn", sizeof id.Manufacturer - 1);
    std::strncpy(id.ProductFamily, "Tests", sizeof id.ProductFamily - 1);
    std::strncpy(id.ProductName, name, sizeof id.ProductName - 1);
    return id;
}

DsmApp::DsmApp(const char* name, TW_UINT32 groups) : identity(app_identity(name, groups)) {
    TW_HANDLE parent = nullptr;
    // The manager writes the application's Id into identity during this call, and later calls
    // carry it.
    dsm_open = control(DAT_PARENT, MSG_OPENDSM, &parent) == TWRC_SUCCESS;
}

DsmApp::~DsmApp() {
    if (source_open) {
        // Back to state 4 from wherever a test stopped: drop pending transfers, disable.
        TW_PENDINGXFERS pending{};
        // Results are ignored here, since which of these calls fits depends on the state the test
        // stopped in.
        source_control(DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
        source_control(DAT_PENDINGXFERS, MSG_RESET, &pending);
        TW_USERINTERFACE ui{};
        source_control(DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
        close();
    }
    // The source had to go first: the manager refuses to close while one is open.
    if (dsm_open) {
        TW_HANDLE parent = nullptr;
        control(DAT_PARENT, MSG_CLOSEDSM, &parent);
    }
}

TW_UINT16 DsmApp::call(pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
    return DSM_Entry(&identity, dest, dg, dat, msg, data);
}

TW_UINT16 DsmApp::manager_condition() {
    TW_STATUS status{};
    control(DAT_STATUS, MSG_GET, &status);
    return status.ConditionCode;
}

TW_UINT16 DsmApp::source_condition() {
    TW_STATUS status{};
    source_control(DAT_STATUS, MSG_GET, &status);
    return status.ConditionCode;
}

bool DsmApp::open(const char* product_name) {
    TW_IDENTITY id{};
    std::strncpy(id.ProductName, product_name, sizeof id.ProductName - 1);
    if (control(DAT_IDENTITY, MSG_OPENDS, &id) != TWRC_SUCCESS) return false;
    // Kept only after success, because it carries the Id that source_control sends as destination.
    source = id;
    source_open = true;
    return true;
}

bool DsmApp::close() {
    TW_IDENTITY id = source;
    if (control(DAT_IDENTITY, MSG_CLOSEDS, &id) != TWRC_SUCCESS) return false;
    source_open = false;
    return true;
}

TW_UINT16 DsmApp::fake_notify(TW_UINT16 msg, bool from_thread) {
    // The request is two 16-bit words: the message, then 1 for a thread of the source or 0 for the
    // caller's.
    TW_UINT16 request[2] = {msg, static_cast<TW_UINT16>(from_thread ? 1 : 0)};
    return source_control(DAT_FAKE_NOTIFY, MSG_SET, request);
}

}  // namespace qarn::twain::test
