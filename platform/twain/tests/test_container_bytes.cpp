// Golden bytes of every container kind for every item type, as TWAIN peers read them.
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include "support/container_bytes.h"

namespace qarn::twain {
namespace {

using test::Bytes;
using test::le16;
using test::le32;
using test::operator+;

// Builds a Capability of each container kind from known items and compares the container's raw
// memory with expected bytes, low byte first. Each Sample specialisation pairs two values with
// their bytes; checkGoldenBytes and checkRangeBytes put a header of item type, counts and indexes
// in front of them, and the first two tests run these checks over the item types. A further test
// uses literal byte lists, so a mistake in the byte-joining helpers cannot hide there. The last
// two tests pass input that must be refused and compare the live-handle count before and after.
Bytes zeros(std::size_t n) { return Bytes(n, 0); }

template <class S>
S text(const char* t) {
    return S::fromAnsi(t);
}

// Two sample items of each type and their bytes inside a container.
template <class T>
struct Sample;
// The primary template is only declared, so an item type without its own specialisation fails to
// compile as soon as a check uses it. Here -2 is the single two's complement byte 0xFE.
template <>
struct Sample<Int8> {
    static Int8 a() { return -2; }
    static Int8 b() { return 5; }
    static Bytes aBytes() { return {0xFE}; }
    static Bytes bBytes() { return {0x05}; }
};
template <>
struct Sample<Int16> {
    static Int16 a() { return -2; }
    static Int16 b() { return 0x1234; }
    static Bytes aBytes() { return {0xFE, 0xFF}; }
    static Bytes bBytes() { return {0x34, 0x12}; }
};
// 0x01020304 has four different bytes, so any swap shows up: the low byte 0x04 must come first.
template <>
struct Sample<Int32> {
    static Int32 a() { return -2; }
    static Int32 b() { return 0x01020304; }
    static Bytes aBytes() { return {0xFE, 0xFF, 0xFF, 0xFF}; }
    static Bytes bBytes() { return {0x04, 0x03, 0x02, 0x01}; }
};
template <>
struct Sample<UInt8> {
    static UInt8 a() { return 0xAB; }
    static UInt8 b() { return 0x01; }
    static Bytes aBytes() { return {0xAB}; }
    static Bytes bBytes() { return {0x01}; }
};
template <>
struct Sample<UInt16> {
    static UInt16 a() { return 0xBEEF; }
    static UInt16 b() { return 7; }
    static Bytes aBytes() { return {0xEF, 0xBE}; }
    static Bytes bBytes() { return {0x07, 0x00}; }
};
template <>
struct Sample<UInt32> {
    static UInt32 a() { return 0xDEADBEEF; }
    static UInt32 b() { return 300; }
    static Bytes aBytes() { return {0xEF, 0xBE, 0xAD, 0xDE}; }
    static Bytes bBytes() { return {0x2C, 0x01, 0x00, 0x00}; }
};
template <>
struct Sample<Bool> {
    static Bool a() { return true; }
    static Bool b() { return false; }
    static Bytes aBytes() { return {0x01, 0x00}; }
    static Bytes bBytes() { return {0x00, 0x00}; }
};
// A Fix32 is a signed whole part followed by a fraction in units of 1/65536 that is added to it.
// So -1.25 is -2 + 0.75: whole 0xFFFE, fraction 0.75 * 65536 = 0xC000, each with its low byte
// first.
template <>
struct Sample<Fix32> {
    static Fix32 a() { return Fix32(1.5); }
    static Fix32 b() { return Fix32(-1.25); }
    static Bytes aBytes() { return {0x01, 0x00, 0x00, 0x80}; }
    static Bytes bBytes() { return {0xFE, 0xFF, 0x00, 0xC0}; }
};
// Four Fix32 values in constructor order, 16 bytes together. The third one, 8.5, is whole 8 and
// fraction 0x8000, hence 08 00 00 80.
template <>
struct Sample<Frame> {
    static Frame a() { return Frame(Fix32(1.5), Fix32(-1.25), Fix32(8.5), Fix32(11.0)); }
    static Frame b() { return Frame(Fix32(0.0), Fix32(0.0), Fix32(2.0), Fix32(3.0)); }
    static Bytes aBytes() {
        return {0x01, 0x00, 0x00, 0x80, 0xFE, 0xFF, 0x00, 0xC0,
                0x08, 0x00, 0x00, 0x80, 0x0B, 0x00, 0x00, 0x00};
    }
    static Bytes bBytes() { return {0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0, 0, 0, 0x03, 0, 0, 0}; }
};
// A string fills its whole fixed field however short it is, and the tail has to be zero for the
// bytes to match. Str32 has a 34-byte field, so "Letter" is 6 characters and 28 zeros. The samples
// must not be longer than S::storage, because the unsigned subtraction would wrap.
template <class S>
struct StrSample {
    static S a() { return text<S>("A4"); }
    static S b() { return text<S>("Letter"); }
    static Bytes aBytes() { return Bytes{'A', '4'} + zeros(S::storage - 2); }
    static Bytes bBytes() { return Bytes{'L', 'e', 't', 't', 'e', 'r'} + zeros(S::storage - 6); }
};
template <>
struct Sample<Str32> : StrSample<Str32> {};
template <>
struct Sample<Str64> : StrSample<Str64> {};
template <>
struct Sample<Str128> : StrSample<Str128> {};
template <>
struct Sample<Str255> : StrSample<Str255> {};
template <>
struct Sample<Str1024> : StrSample<Str1024> {};
// The sample fills all eight bytes of a 64-bit pointer with different values and points at nothing
// real; it serves only for comparing bytes. The null handle must come out as eight zeros.
template <>
struct Sample<Handle> {
    static Handle a() { return Handle(reinterpret_cast<TW_HANDLE>(0x1122334455667788ull)); }
    static Handle b() { return Handle(nullptr); }
    static Bytes aBytes() { return {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}; }
    static Bytes bBytes() { return zeros(8); }
};

// The expected container bytes hold no capability number, so this value shows up only in the
// type() comparison.
constexpr CapType kCap = static_cast<CapType>(0x8801);

// The size is compared three ways: sample bytes, itemSize and the literal passed by the test. A
// failed ASSERT leaves only this function, so the remaining item types are still checked, and the
// trace names the type that failed.
template <class T>
void checkGoldenBytes(TW_UINT16 type, std::size_t size) {
    using S = Sample<T>;
    SCOPED_TRACE("item type " + std::to_string(type));
    ASSERT_EQ(S::aBytes().size(), size);
    ASSERT_EQ(itemSize(ItemTraits<T>::type), size);
    ASSERT_EQ(static_cast<TW_UINT16>(ItemTraits<T>::type), type);

    // One value: small items fill the 32-bit Item, zero-padded; larger ones follow the type.
    Capability one = Capability::createOneValue(kCap, S::a());
    EXPECT_EQ(one.container(), ConType::OneValue);
    EXPECT_EQ(one.type(), kCap);
    Bytes item = S::aBytes();
    // The padding is zero even for negative items: Int8 -2 becomes FE 00 00 00 and is not
    // sign-extended. The size test must come first, since 4 - size would wrap for larger items.
    if (item.size() < 4) item = item + zeros(4 - item.size());
    EXPECT_EQ(test::containerBytes(one), le16(type) + item);

    // Enumeration: type, NumItems, CurrentIndex, DefaultIndex, the items.
    Capability en = Capability::createEnumeration(kCap, std::vector<T>{S::a(), S::b()}, 1, 0);
    EXPECT_EQ(en.container(), ConType::Enumeration);
    EXPECT_EQ(test::containerBytes(en),
              le16(type) + le32(2) + le32(1) + le32(0) + S::aBytes() + S::bBytes());

    // Array: type, NumItems, the items.
    Capability ar = Capability::createArray(kCap, std::vector<T>{S::b(), S::a(), S::a()});
    EXPECT_EQ(ar.container(), ConType::Array);
    EXPECT_EQ(test::containerBytes(ar),
              le16(type) + le32(3) + S::bBytes() + S::aBytes() + S::aBytes());

    // An empty array is its header alone.
    Capability empty = Capability::createArray(kCap, std::vector<T>{});
    EXPECT_EQ(test::containerBytes(empty), le16(type) + le32(0));
}

// Usable only for items of at most 4 bytes, because word pads by 4 - size and that wraps for
// anything larger. Each of the five values takes a full word, so the container is 2 + 5 * 4 = 22
// bytes for every type. Current is b and default is T{}, which makes a swap of the last two fields
// visible for every sample type.
template <class T>
void checkRangeBytes(TW_UINT16 type) {
    using S = Sample<T>;
    SCOPED_TRACE("range of item type " + std::to_string(type));
    auto word = [](const Bytes& b) { return b + zeros(4 - b.size()); };
    // Arguments: min, max, step, current, default; the record: min, max, step, default, current.
    Capability r = Capability::createRange(kCap, S::a(), S::b(), S::a(), S::b(), T{});
    EXPECT_EQ(r.container(), ConType::Range);
    EXPECT_EQ(test::containerBytes(r), le16(type) + word(S::aBytes()) + word(S::bBytes()) +
                                           word(S::aBytes()) + zeros(4) + word(S::bBytes()));
}

TEST(ContainerBytes, EveryKindOfEveryItemTypeHasTwainsLayout) {
    checkGoldenBytes<Int8>(TWTY_INT8, 1);
    checkGoldenBytes<Int16>(TWTY_INT16, 2);
    checkGoldenBytes<Int32>(TWTY_INT32, 4);
    checkGoldenBytes<UInt8>(TWTY_UINT8, 1);
    checkGoldenBytes<UInt16>(TWTY_UINT16, 2);
    checkGoldenBytes<UInt32>(TWTY_UINT32, 4);
    checkGoldenBytes<Bool>(TWTY_BOOL, 2);
    checkGoldenBytes<Fix32>(TWTY_FIX32, 4);
    checkGoldenBytes<Frame>(TWTY_FRAME, 16);
    checkGoldenBytes<Str32>(TWTY_STR32, 34);
    checkGoldenBytes<Str64>(TWTY_STR64, 66);
    checkGoldenBytes<Str128>(TWTY_STR128, 130);
    checkGoldenBytes<Str255>(TWTY_STR255, 256);
    checkGoldenBytes<Str1024>(TWTY_STR1024, 1026);
    checkGoldenBytes<Handle>(TWTY_HANDLE, 8);
}

TEST(ContainerBytes, RangesOfEveryWordSizedItemType) {
    checkRangeBytes<Int8>(TWTY_INT8);
    checkRangeBytes<Int16>(TWTY_INT16);
    checkRangeBytes<Int32>(TWTY_INT32);
    checkRangeBytes<UInt8>(TWTY_UINT8);
    checkRangeBytes<UInt16>(TWTY_UINT16);
    checkRangeBytes<UInt32>(TWTY_UINT32);
    checkRangeBytes<Bool>(TWTY_BOOL);
    checkRangeBytes<Fix32>(TWTY_FIX32);
}

// In the range, -100 is 9C FF FF FF, and the default 0 stands before the current 5 although the
// call passes them the other way round. The enumeration is a 14-byte header plus two 2-byte items,
// 18 bytes in all.
TEST(ContainerBytes, LiteralContainersOfEachKind) {
    // Spelled out once, byte by byte, independent of the helpers above.
    EXPECT_EQ(test::containerBytes(Capability::createOneValue(kCap, Int32(200))),
              (Bytes{0x02, 0x00, 0xC8, 0x00, 0x00, 0x00}));
    EXPECT_EQ(
        test::containerBytes(Capability::createEnumeration(kCap, std::vector<UInt16>{0, 2}, 1, 0)),
        (Bytes{0x04, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
               0x00, 0x00, 0x02, 0x00}));
    EXPECT_EQ(test::containerBytes(Capability::createRange(kCap, Int32(-100), Int32(100), Int32(1),
                                                           Int32(5), Int32(0))),
              (Bytes{0x02, 0x00, 0x9C, 0xFF, 0xFF, 0xFF, 0x64, 0x00, 0x00, 0x00, 0x01,
                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00}));
    EXPECT_EQ(test::containerBytes(Capability::createArray(kCap, std::vector<UInt8>{9, 8})),
              (Bytes{0x03, 0x00, 0x02, 0x00, 0x00, 0x00, 0x09, 0x08}));
    Bytes str = test::containerBytes(Capability::createOneValue(kCap, Str255::fromAnsi("ok")));
    // Two bytes of item type and the 256-byte field. This is an ASSERT because the next line forms
    // an iterator five bytes in, which needs a container at least that long.
    ASSERT_EQ(str.size(), 258u);
    EXPECT_EQ(Bytes(str.begin(), str.begin() + 5), (Bytes{0x0C, 0x00, 'o', 'k', 0x00}));
}

// fromField accepts a field filled to its last byte, and the refusal comes when a container is
// built from it. In the enumeration the bad item follows a good one, so checking the first item
// alone is not enough.
TEST(ContainerBytes, StringItemsWithoutTheirZeroAreNotBuilt) {
    TW_STR32 open;
    std::memset(open, 'x', sizeof(open));
    Str32 unterminated = Str32::fromField(open);
    std::uint64_t live = processHandles().counters().liveHandles;
    EXPECT_THROW(Capability::createOneValue(kCap, unterminated), DataException);
    EXPECT_THROW(Capability::createEnumeration(kCap, std::vector<Str32>{Str32(), unterminated}),
                 DataException);
    EXPECT_THROW(Capability::createArray(kCap, std::vector<Str32>{unterminated}), DataException);
    // An unchanged count shows that the failed calls left no container allocated.
    EXPECT_EQ(processHandles().counters().liveHandles, live);
}

// Valid indexes are 0 to NumItems - 1: with two items, 2 is the first one refused. Current and
// default are tested separately. An empty enumeration is refused even with 0 and 0, as it has no
// item for index 0 to name.
TEST(ContainerBytes, EnumerationIndexesOutsideTheItemsAreRefused) {
    std::size_t live = processHandles().counters().liveHandles;
    EXPECT_THROW(Capability::createEnumeration(kCap, std::vector<Int32>{1, 2}, 2, 0),
                 DataException);
    EXPECT_THROW(Capability::createEnumeration(kCap, std::vector<Int32>{1, 2}, 0, 5),
                 DataException);
    EXPECT_THROW(Capability::createEnumeration(kCap, std::vector<Int32>{}, 0, 0), DataException);
    EXPECT_EQ(processHandles().counters().liveHandles, live);
}

}  // namespace
}  // namespace qarn::twain
