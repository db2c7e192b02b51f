// Which source identities the manager lists for an application.
#include <gtest/gtest.h>

#include <cstring>

#include "identity.h"
#include "support/dsm_app.h"

namespace qarn::twain {
namespace {

// Borrows the application's identity for its properly ended texts, so that only protocol and
// groups can decide the verdict.
TW_IDENTITY source(TW_UINT16 major, TW_UINT16 minor, TW_UINT32 groups) {
    TW_IDENTITY id = test::app_identity("a source", groups);
    id.ProtocolMajor = major;
    id.ProtocolMinor = minor;
    return id;
}

struct Case {
    const char* what;
    TW_UINT16 major, minor;
    TW_UINT32 source_groups;
    TW_UINT32 app_groups;
    IdentityVerdict verdict;
};

// The rows pin the limits: protocols 2.4 and 2.5 pass, while 2.3, 1.9 and 3.0 do not. A source
// needs both DG_CONTROL and DG_IMAGE, even if it shares audio with the application. Beyond that
// the two must share a group other than DG_CONTROL, and DF_ flags do not count: in the last row
// both sides carry DF_DS2 and the verdict is still no_shared_group.
const Case kCases[] = {
    {"2.4 image source", 2, 4, DG_CONTROL | DG_IMAGE | DF_DS2, DG_CONTROL | DG_IMAGE,
     IdentityVerdict::accepted},
    {"2.5 without DF_DS2", 2, 5, DG_CONTROL | DG_IMAGE, DG_CONTROL | DG_IMAGE | DF_APP2,
     IdentityVerdict::accepted},
    {"2.3: the old 64-bit layout", 2, 3, DG_CONTROL | DG_IMAGE | DF_DS2, DG_CONTROL | DG_IMAGE,
     IdentityVerdict::unknown_protocol},
    {"1.9", 1, 9, DG_CONTROL | DG_IMAGE, DG_CONTROL | DG_IMAGE, IdentityVerdict::unknown_protocol},
    {"3.0", 3, 0, DG_CONTROL | DG_IMAGE, DG_CONTROL | DG_IMAGE, IdentityVerdict::unknown_protocol},
    {"no DG_IMAGE", 2, 4, DG_CONTROL | DG_AUDIO, DG_CONTROL | DG_AUDIO,
     IdentityVerdict::missing_groups},
    {"no DG_CONTROL", 2, 4, DG_IMAGE, DG_CONTROL | DG_IMAGE, IdentityVerdict::missing_groups},
    {"application of control only", 2, 4, DG_CONTROL | DG_IMAGE, DG_CONTROL,
     IdentityVerdict::no_shared_group},
    {"application of audio only", 2, 4, DG_CONTROL | DG_IMAGE, DG_CONTROL | DG_AUDIO | DF_APP2,
     IdentityVerdict::no_shared_group},
    {"flags are no group", 2, 4, DG_CONTROL | DG_IMAGE | DF_DS2, DG_CONTROL | DF_DS2,
     IdentityVerdict::no_shared_group},
};

TEST(IdentityRules, Table) {
    for (const Case& c : kCases) {
        TW_IDENTITY app = test::app_identity("app", c.app_groups);
        EXPECT_EQ(check_source_identity(source(c.major, c.minor, c.source_groups), app), c.verdict)
            << c.what;
    }
}

TEST(IdentityRules, TextsMustEndWithinTheirFields) {
    TW_IDENTITY app = test::app_identity("app");
    TW_IDENTITY ok = source(2, 4, DG_CONTROL | DG_IMAGE);
    char* fields[] = {ok.ProductName, ok.ProductFamily, ok.Manufacturer, ok.Version.Info};
    for (char* field : fields) {
        // A fresh copy for each field, so that one unterminated text alone must cause the refusal.
        TW_IDENTITY bad = ok;
        // The pointers lead into ok; the same byte offset finds the matching field in bad.
        char* same = reinterpret_cast<char*>(&bad) + (field - reinterpret_cast<char*>(&ok));
        // Fills all 34 bytes, which leaves no null in the field.
        std::memset(same, 'x', sizeof(TW_STR32));
        EXPECT_EQ(check_source_identity(bad, app), IdentityVerdict::unterminated_text);
    }
    // A name of 33 characters, the most a TW_STR32 holds, is fine.
    std::memset(ok.ProductName, 'n', sizeof ok.ProductName - 1);
    ok.ProductName[sizeof ok.ProductName - 1] = '\0';
    EXPECT_EQ(check_source_identity(ok, app), IdentityVerdict::accepted);
}

}  // namespace
}  // namespace qarn::twain
