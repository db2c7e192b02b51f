// A data source for the bridge's tests ("Tervana Bridge Fake", a brand source by name and
// version): it answers capabilities from a table the test fills, plays pages of chosen bit
// depths by native transfer, keeps the TWAIN state of the session and records every triplet it
// receives. The test reaches its control record through kFakeControlSymbol while the manager
// holds the source open.
#ifndef QARN_TWAINBRIDGE_TESTS_BRIDGE_FAKE_H
#define QARN_TWAINBRIDGE_TESTS_BRIDGE_FAKE_H

#include <qarn_twain/twain.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace qarn::twainbridge::test {

struct FakeTriplet {
    TW_UINT32 dg;
    TW_UINT16 dat;
    TW_UINT16 msg;
    TW_UINT16 cap;                         // capability requests
    TW_UINT16 conType;                     // capability requests
    std::vector<unsigned char> container;  // the request's container bytes, when it had one
    int stateBefore;
    TW_UINT16 rc;
};

struct FakePage {
    int bits;  // 1, 8 or 24
    int width;
    int height;
};

struct FakeControl {
    std::mutex mutex;
    std::vector<FakeTriplet> triplets;
    // One-value containers (item type, item) that MSG_GETCURRENT answers, by capability;
    // MSG_SET stores the request's container there. Capabilities not in the table are refused
    // with TWCC_CAPUNSUPPORTED.
    std::map<TW_UINT16, std::vector<unsigned char>> values;
    TW_UINT16 enableRefusal = 0;     // the condition code of a refused enable; 0 accepts
    std::vector<FakePage> pages;     // the feeder of the next enable
    bool unknownCount = false;       // MSG_ENDXFER answers 0xFFFF while pages remain
    int refuseInfoAt = -1;           // the pass whose DAT_IMAGEINFO is refused
    int cancelAt = -1;               // the pass whose native transfer answers TWRC_CANCEL
    int unreadableAt = -1;           // the pass whose DIB has a header of zeros
    bool closeRequestAtEnd = false;  // MSG_CLOSEDSREQ after the last end of transfer
    // MSG_ENDXFER's count disagrees with the state it leaves: 1 counts the pages left but goes
    // to state 5, 2 answers 0 but stays in state 6 (as a broken source would).
    int wrongStateAfterEnd = 0;
    TW_IDENTITY app{};  // the application's identity as MSG_OPENDS brought it
    int state = 4;
    int pass = 0;
    int pending = 0;
};

using FakeControlFn = FakeControl* (*)();
inline constexpr char kFakeControlSymbol[] = "QarnBridgeFake_Control";
inline constexpr char kFakeProductName[] = "Tervana Bridge Fake";

// The page's pixels: gray or colour channel values, and the black-and-white pattern.
inline unsigned char page_value(int x, int y, int channel) {
    return static_cast<unsigned char>(x * 7 + y * 3 + channel * 50);
}
inline bool page_white(int x, int y) { return (x + y) % 3 == 0; }

}  // namespace qarn::twainbridge::test

#endif
