// The client's settings: hosts, ports and the CA file steer where requests go and whom they
// trust, so a registry file that others may change is no setting at all.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "settings.h"
#include "support/peers.h"

using namespace qarn::netclient;
using namespace qarn::netclient::test;

namespace {

TEST(Settings, ARegistryFileOthersMayChangeIsIgnored) {
    Registry registry;
    registry.set(
        {{"ReportHost", "planted.example"}, {"CaFile", "/tmp/planted.pem"}, {"MesPort", "2070"}});
    Settings s = load_settings();
    EXPECT_EQ(s.report_host, "planted.example");
    EXPECT_EQ(s.ca_file, "/tmp/planted.pem");
    EXPECT_EQ(s.mes_port, 2070);
    for (mode_t open : {0666, 0620}) {
        ASSERT_EQ(chmod(registry.path().c_str(), open), 0);
        s = load_settings();
        EXPECT_EQ(s.report_host, "") << std::oct << open;
        EXPECT_EQ(s.ca_file, "") << std::oct << open;
        EXPECT_EQ(s.mes_port, Settings().mes_port) << std::oct << open;
    }
}

}  // namespace
