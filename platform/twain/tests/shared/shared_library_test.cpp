// Through libQarnTwainKit.so as the manager, sources and clients link it: the exports resolve,
// capability exceptions are caught by their types across the library boundary, and containers
// come from the library's one handle table.
#include <gtest/gtest.h>

#include "qarn_twain/kit.h"

namespace qarn::twain {
namespace {

TEST(TwainKitSharedLibrary, ContainersComeFromTheLibrarysTable) {
    TW_UINT32 live = QarnTwain_MemLiveHandles();
    {
        Capability cap = Capability::createOneValue(CapType::IXResolution, Fix32(200.0));
        EXPECT_TRUE(processHandles().owns(cap.handle()));
        EXPECT_EQ(QarnTwain_MemLiveHandles(), live + 1);
        EXPECT_EQ(cap.currentItem<Fix32>(), Fix32(200.0));
    }
    EXPECT_EQ(QarnTwain_MemLiveHandles(), live);
}

TEST(TwainKitSharedLibrary, CapabilityExceptionsCrossTheBoundary) {
    Capability cap = Capability::createOneValue(CapType::XferCount, Int16(-1));
    EXPECT_THROW(cap.oneValue<Int32>(), ItemTypeException);
    EXPECT_THROW(cap.enumeration<Int16>(), ContainerException);
    TW_CAPABILITY empty{};
    empty.ConType = TWON_ONEVALUE;
    EXPECT_THROW(Capability::fromRequest(empty).oneValue<Int16>(), DataException);
    try {
        cap.array<Int16>();
        FAIL() << "no exception";
    } catch (const CapabilityException& e) {
        EXPECT_NE(std::string(e.what()), "");
    }
}

}  // namespace
}  // namespace qarn::twain
