// Two sources open at once in one process, as two applications of one host meet them (each with
// its own manager session), of another family or of the same one: the sources share the access
// layer, which the second open must neither start again under the first nor the first close end
// under the second. Each scans while the other is open, and the one left scans after the other
// closed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "support/twain_app.h"

using namespace qarn::twain::products;

namespace {

struct source_pair {
    const char* label;
    const char* first;  // product folders
    const char* second;
};

const source_pair k_pairs[] = {
    {"OtherFamilies", "T5516", "T5513"},
    {"SameFamily", "T5513", "T5515"},
    {"SameFamilyT74", "T5512", "T5510"},
};

const product& product_of(const char* folder) {
    for (const product& p : all_products())
        if (std::strcmp(p.folder, folder) == 0) return p;
    return all_products().front();
}

class TwoSources : public ::testing::TestWithParam<source_pair> {
protected:
    void SetUp() override {
        const char* named = std::getenv("QARN_TEST_TWAIN_DSM");
        if (named && *named && access(named, R_OK) != 0)
            GTEST_SKIP() << "the reference TWAIN manager was not built (no ../shared/peers): "
                         << named;
    }
    // One sheet on the product's device and one native enable taking all it gives: both sides.
    static std::size_t scan_one_sheet(twain_app& app, const product& p) {
        EXPECT_TRUE(simulator_command(std::string("send ") + p.device + " load 1"));
        return app.scan(TWSX_NATIVE).size();
    }
};

TEST_P(TwoSources, EachScansWhileTheOtherIsOpenAndAfterItCloses) {
    const product& a = product_of(GetParam().first);
    const product& b = product_of(GetParam().second);
    auto first = std::make_unique<twain_app>(a);
    ASSERT_TRUE(first->open()) << first->failure();
    ASSERT_TRUE(first->failure().empty()) << first->failure();
    auto second = std::make_unique<twain_app>(b, "second application");
    ASSERT_TRUE(second->open()) << second->failure();
    ASSERT_TRUE(second->failure().empty()) << second->failure();

    EXPECT_EQ(scan_one_sheet(*first, a), 2u) << a.folder << " with " << b.folder << " open";
    EXPECT_EQ(scan_one_sheet(*second, b), 2u) << b.folder << " with " << a.folder << " open";
    EXPECT_EQ(scan_one_sheet(*first, a), 2u) << a.folder << " after " << b.folder << "'s scan";

    first.reset();
    EXPECT_EQ(scan_one_sheet(*second, b), 2u) << b.folder << " after " << a.folder << " closed";
    second.reset();

    // Both closed, the layer was ended: a new open starts it again.
    auto again = std::make_unique<twain_app>(a);
    ASSERT_TRUE(again->open()) << again->failure();
    EXPECT_EQ(scan_one_sheet(*again, a), 2u) << a.folder << " opened again";
}

INSTANTIATE_TEST_SUITE_P(Pairs, TwoSources, ::testing::ValuesIn(k_pairs),
                         [](const ::testing::TestParamInfo<source_pair>& info) {
                             return std::string(info.param.label);
                         });

}  // namespace
