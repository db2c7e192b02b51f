// The reader against well-formed and malformed containers: every kind, every item type, every
// way a container can lie about itself. A failure is the matching capability exception, never a
// read past the container's end (the ASan build checks that too).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "support/container_bytes.h"

namespace qarn::twain {
namespace {

using test::Bytes;
using test::le16;
using test::le32;
using test::makeContainer;
using test::operator+;
using test::request;

// Writes containers byte by byte, hands them to Capability as a request would, and checks whether
// each typed read returns or which exception it throws. allTypes supplies one TypeRow per item
// type with its reads stored as plain functions, casesFor derives good and damaged byte strings
// from a row, and the table test runs each case through outcome. The tests after it cover what the
// table cannot express: missing or unknown handles, memory from another manager, the common
// exception base, the values themselves, and limits on the accepted container kinds.
constexpr TW_UINT16 kCap = 0x8801;

// Value means only that the read returned; the table does not look at what it returned.
// ValuesReadBackAsBuilt compares actual contents.
enum class Expect { Value, Container, ItemType, Data };

const char* name(Expect e) {
    switch (e) {
        case Expect::Value:
            return "value";
        case Expect::Container:
            return "ContainerException";
        case Expect::ItemType:
            return "ItemTypeException";
        case Expect::Data:
            return "DataException";
    }
    return "?";
}

// Runs a read and names what it ended with.
Expect outcome(const std::function<void()>& read) {
    try {
        read();
        return Expect::Value;
    } catch (const ContainerException&) {
        return Expect::Container;
    } catch (const ItemTypeException&) {
        return Expect::ItemType;
    } catch (const DataException&) {
        return Expect::Data;
    }
}

// A container held only for the test's duration.
struct Held {
    TW_HANDLE handle;
    explicit Held(const Bytes& bytes) : handle(makeContainer(bytes)) {}
    ~Held() { processHandles().free(handle); }
};

// Sizes above 8 are the string types and the 16-byte Frame. A Frame also gets the final zero,
// which does no harm because any bit pattern is a readable frame, while an 8-byte Handle keeps its
// fill throughout.
Bytes item(std::size_t size, unsigned char fill) {
    Bytes b(size, fill);
    if (size > 8) b.back() = 0;  // string items end with their zero
    return b;
}

// One item type of the table: its number, its size, and a read of each kind as that type.
struct TypeRow {
    TW_UINT16 type;
    std::size_t size;
    bool word;  // fits a range
    std::function<void(const Capability&)> one, en, range, array, current;
};

template <class T>
TypeRow row() {
    TypeRow r;
    r.type = static_cast<TW_UINT16>(ItemTraits<T>::type);
    r.size = sizeof(T);
    r.word = ItemTraits<T>::fitsInWord;
    r.one = [](const Capability& c) { c.oneValue<T>(); };
    r.en = [](const Capability& c) { c.enumeration<T>(); };
    r.array = [](const Capability& c) { c.array<T>(); };
    // With if constexpr, range<T>() is not even instantiated for types too large for a word; a
    // plain if would still compile the call.
    if constexpr (ItemTraits<T>::fitsInWord) r.range = [](const Capability& c) { c.range<T>(); };
    r.current = [](const Capability& c) { c.currentItem<T>(); };
    return r;
}

std::vector<TypeRow> allTypes() {
    return {row<Int8>(),   row<Int16>(),  row<Int32>(),  row<UInt8>(),   row<UInt16>(),
            row<UInt32>(), row<Bool>(),   row<Fix32>(),  row<Frame>(),   row<Str32>(),
            row<Str64>(),  row<Str128>(), row<Str255>(), row<Str1024>(), row<Handle>()};
}

// Another item type of the same size would read "fine" by accident: pick one of another size
// where possible so that a missed type check also shows as garbage, not only as no exception.
TW_UINT16 otherType(TW_UINT16 type) { return type == TWTY_INT32 ? TWTY_UINT32 : TWTY_INT32; }

// One table entry: the container kind and bytes to present, the read to attempt and the result it
// must have. The kind travels beside the bytes because the container itself does not record it.
struct Case {
    std::string what;
    ConType kind;
    Bytes bytes;
    std::function<void(const Capability&)> read;
    Expect expect;
};

// Offsets used below: item type at 0 and NumItems at 2; an enumeration then has CurrentIndex at 6,
// DefaultIndex at 10 and its items from 14, an array its items from 6. For UInt16 this gives 6
// bytes for one, 18 for en and 10 for ar. Each damaged container is a copy of a good one with a
// single thing changed, so the expected exception can have only that cause.
std::vector<Case> casesFor(const TypeRow& t) {
    std::vector<Case> cases;
    Bytes a = item(t.size, 0x11), b = item(t.size, 0x22);
    Bytes oneItem = t.size < 4 ? a + Bytes(4 - t.size, 0) : a;
    Bytes one = le16(t.type) + oneItem;
    Bytes en = le16(t.type) + le32(2) + le32(1) + le32(0) + a + b;
    Bytes ar = le16(t.type) + le32(2) + a + b;
    Bytes range = le16(t.type) + le32(1) + le32(9) + le32(1) + le32(5) + le32(3);

    // Well-formed containers read.
    cases.push_back({"one value", ConType::OneValue, one, t.one, Expect::Value});
    cases.push_back({"enumeration", ConType::Enumeration, en, t.en, Expect::Value});
    cases.push_back({"array", ConType::Array, ar, t.array, Expect::Value});
    cases.push_back({"current of one value", ConType::OneValue, one, t.current, Expect::Value});
    cases.push_back({"current of enumeration", ConType::Enumeration, en, t.current, Expect::Value});
    if (t.word) {
        cases.push_back({"range", ConType::Range, range, t.range, Expect::Value});
        cases.push_back({"current of range", ConType::Range, range, t.current, Expect::Value});
    } else {
        // The 22 bytes are the right length for a range, so only the item type can be the reason
        // for refusal. The read is current, since large types have no range function.
        cases.push_back({"current of a range of a large type", ConType::Range,
                         le16(t.type) + Bytes(20, 0), t.current, Expect::ItemType});
    }

    // Another kind than the read's.
    cases.push_back(
        {"enumeration read as one value", ConType::Enumeration, en, t.one, Expect::Container});
    cases.push_back(
        {"one value read as enumeration", ConType::OneValue, one, t.en, Expect::Container});
    cases.push_back(
        {"one value read as array", ConType::OneValue, one, t.array, Expect::Container});
    cases.push_back({"current item of an array", ConType::Array, ar, t.current, Expect::Container});
    cases.push_back(
        {"unknown container kind", static_cast<ConType>(9), one, t.current, Expect::Container});

    // Another item type.
    Bytes wrongOne = one;
    // Byte 0 is the low byte of the item type. The type numbers used here fit in one byte, so the
    // high byte can stay 0.
    wrongOne[0] = static_cast<unsigned char>(otherType(t.type));
    cases.push_back(
        {"one value of another type", ConType::OneValue, wrongOne, t.one, Expect::ItemType});
    Bytes wrongEn = en;
    wrongEn[0] = static_cast<unsigned char>(otherType(t.type));
    cases.push_back({"enumeration of another type", ConType::Enumeration, wrongEn, t.current,
                     Expect::ItemType});
    Bytes wrongAr = ar;
    wrongAr[0] = static_cast<unsigned char>(otherType(t.type));
    cases.push_back({"array of another type", ConType::Array, wrongAr, t.array, Expect::ItemType});

    // Containers shorter than they claim.
    cases.push_back({"one value cut by a byte", ConType::OneValue,
                     Bytes(one.begin(), one.end() - (t.size < 4 ? 4 - t.size + 1 : 1)), t.one,
                     Expect::Data});
    // A single byte is only half of the item type field, so not even the type can be read.
    cases.push_back({"item type alone", ConType::OneValue, Bytes{one[0]}, t.one, Expect::Data});
    cases.push_back({"empty container", ConType::Enumeration, Bytes{}, t.en, Expect::Data});
    // Twelve of the 14 header bytes remain, which ends the container in the middle of
    // DefaultIndex.
    cases.push_back({"enumeration header cut", ConType::Enumeration,
                     Bytes(en.begin(), en.begin() + 12), t.current, Expect::Data});
    cases.push_back({"enumeration last item cut", ConType::Enumeration,
                     Bytes(en.begin(), en.end() - 1), t.en, Expect::Data});
    cases.push_back({"array last item cut", ConType::Array, Bytes(ar.begin(), ar.end() - 1),
                     t.array, Expect::Data});
    // The largest count also tests the arithmetic. For Int8, 14 + 0xFFFFFFFF wraps to 13 in 32
    // bits, which is less than the real 16 bytes and would pass a careless size check.
    Bytes hugeEn = en;
    std::memcpy(&hugeEn[2], le32(0xFFFFFFFF).data(), 4);
    cases.push_back(
        {"enumeration NumItems beyond its size", ConType::Enumeration, hugeEn, t.en, Expect::Data});
    cases.push_back({"current of enumeration NumItems beyond its size", ConType::Enumeration,
                     hugeEn, t.current, Expect::Data});
    // The smallest possible lie: for Int16 three items need 6 + 6 = 12 bytes and the container has
    // 10.
    Bytes hugeAr = ar;
    std::memcpy(&hugeAr[2], le32(3).data(), 4);
    cases.push_back(
        {"array NumItems one past its items", ConType::Array, hugeAr, t.array, Expect::Data});
    if (t.word)
        cases.push_back({"range cut", ConType::Range, Bytes(range.begin(), range.end() - 1),
                         t.range, Expect::Data});

    // Indexes outside the items.
    Bytes pastEnd = en;
    std::memcpy(&pastEnd[6], le32(2).data(), 4);
    cases.push_back(
        {"CurrentIndex == NumItems", ConType::Enumeration, pastEnd, t.current, Expect::Data});
    // In 32-bit arithmetic 0x80000000 times a 2-byte item size is 0, which would land on the first
    // item instead of being refused.
    Bytes farEnd = en;
    std::memcpy(&farEnd[6], le32(0x80000000u).data(), 4);
    cases.push_back(
        {"CurrentIndex far outside", ConType::Enumeration, farEnd, t.current, Expect::Data});
    // The same bytes have two outcomes: reading the whole list gives an empty one, but there is no
    // current item to return. Reading is thus more lenient than createEnumeration, which refuses
    // to build an empty enumeration.
    Bytes noItems = le16(t.type) + le32(0) + le32(0) + le32(0);
    cases.push_back({"current of an empty enumeration", ConType::Enumeration, noItems, t.current,
                     Expect::Data});
    cases.push_back(
        {"empty enumeration reads empty", ConType::Enumeration, noItems, t.en, Expect::Value});

    // A string item must end within its field.
    if (t.size > 8 && t.type != TWTY_FRAME) {
        Bytes open(t.size, 'x');
        cases.push_back({"string one value without its zero", ConType::OneValue,
                         le16(t.type) + open, t.one, Expect::Data});
        cases.push_back({"string enumeration item without its zero", ConType::Enumeration,
                         le16(t.type) + le32(2) + le32(0) + le32(0) + a + open, t.en,
                         Expect::Data});
        cases.push_back({"string array item without its zero", ConType::Array,
                         le16(t.type) + le32(1) + open, t.array, Expect::Data});
    }
    return cases;
}

TEST(ContainerReader, EveryKindItemTypeAndMalformationEndsAsItShould) {
    for (const TypeRow& t : allTypes()) {
        for (const Case& c : casesFor(t)) {
            SCOPED_TRACE("item type " + std::to_string(t.type) + ": " + c.what);
            Held held(c.bytes);
            TW_CAPABILITY record = request(kCap, c.kind, held.handle);
            Capability cap = Capability::fromRequest(record, processMemory());
            Expect got = outcome([&] { c.read(cap); });
            // EXPECT lets the loop go on after a mismatch, so one run reports every failing
            // combination, each with the trace above.
            EXPECT_EQ(got, c.expect) << "got " << name(got) << ", expected " << name(c.expect);
        }
    }
}

// fromRequest accepts a null container; the exception comes from the first attempt to read it,
// even if only the item type is wanted.
TEST(ContainerReader, MissingContainerIsADataException) {
    TW_CAPABILITY record = request(kCap, ConType::OneValue, nullptr);
    Capability cap = Capability::fromRequest(record);
    EXPECT_THROW(cap.oneValue<Int32>(), DataException);
    EXPECT_THROW(cap.currentItem<Bool>(), DataException);
    EXPECT_THROW(cap.itemType(), DataException);
}

// The address of a local variable stands for a handle that was never allocated. The counter must
// rise, which shows that the lookup itself rejected it. Only an increase is required, not an exact
// number.
TEST(ContainerReader, HandleOfNoMemoryServiceIsADataException) {
    int notAHandle = 0;
    std::uint64_t unknown = processHandles().counters().unknownHandles;
    TW_CAPABILITY record = request(kCap, ConType::OneValue, &notAHandle);
    Capability cap = Capability::fromRequest(record, processMemory());
    EXPECT_THROW(cap.oneValue<Int32>(), DataException);
    EXPECT_GT(processHandles().counters().unknownHandles, unknown);
}

// Another manager's handles: plain blocks whose size the kit cannot learn.
TW_HANDLE foreignAllocate(TW_UINT32 size) { return std::calloc(size, 1); }
void foreignFree(TW_HANDLE h) { std::free(h); }
TW_MEMREF foreignLock(TW_HANDLE h) { return h; }
void foreignUnlock(TW_HANDLE) {}

TEST(ContainerReader, AnotherManagersContainerIsBoundedByWhatItClaims) {
    TW_ENTRYPOINT entry{};
    entry.Size = sizeof(entry);
    entry.DSM_MemAllocate = foreignAllocate;
    entry.DSM_MemFree = foreignFree;
    entry.DSM_MemLock = foreignLock;
    entry.DSM_MemUnlock = foreignUnlock;
    EntryPointMemory foreign(entry);
    Capability built = Capability::createEnumeration(static_cast<CapType>(kCap),
                                                     std::vector<Int8>{1, 2, 3}, 2, 0, foreign);
    // Without a size from the memory service the reader has only NumItems to go by, which is why
    // the next read works on the claim alone. Index 2 picks the last of the three items.
    EXPECT_FALSE(foreign.size(built.handle()).has_value());
    EXPECT_EQ(built.currentItem<Int8>(), 3);
    // A claim of 2^21 items cannot be true of any capability container: refused unread.
    auto* p = static_cast<unsigned char*>(foreign.lock(built.handle()));
    // Offset 2 is NumItems. The block still holds just three one-byte items, so a read that
    // followed the claim would run far past it.
    std::memcpy(p + 2, le32(1u << 21).data(), 4);
    EXPECT_THROW(built.enumeration<Int8>(), DataException);
}

// The three reads fail in different ways: no container at all, an Int32 read as UInt32, and a one
// value read as an array. Catching the base class must cover them all.
TEST(ContainerReader, CapabilityErrorsShareOneBase) {
    TW_CAPABILITY record = request(kCap, ConType::OneValue, nullptr);
    Capability cap = Capability::fromRequest(record);
    EXPECT_THROW(cap.oneValue<Int32>(), CapabilityException);
    Held held(le16(TWTY_INT32) + le32(1));
    record.hContainer = held.handle;
    Capability typed = Capability::fromRequest(record);
    EXPECT_THROW(typed.oneValue<UInt32>(), CapabilityException);
    EXPECT_THROW(typed.array<Int32>(), CapabilityException);
}

// Current and default differ in both containers, so a reader that confuses the two fields fails
// here. In the range that matters most, as createRange takes current before default while the
// record stores them the other way round.
TEST(ContainerReader, ValuesReadBackAsBuilt) {
    Capability en = Capability::createEnumeration(
        CapType::IPixelType, std::vector<UInt16>{TWPT_BW, TWPT_GRAY, TWPT_RGB}, 2, 1);
    auto values = en.enumeration<UInt16>();
    EXPECT_EQ(values.items, (std::vector<UInt16>{0, 1, 2}));
    EXPECT_EQ(values.currentIndex, 2u);
    EXPECT_EQ(values.defaultIndex, 1u);
    EXPECT_EQ(en.currentItem<UInt16>(), TWPT_RGB);

    Capability range = Capability::createRange(CapType::IBrightness, Fix32(-1000.0), Fix32(1000.0),
                                               Fix32(1.0), Fix32(25.5), Fix32(0.0));
    auto r = range.range<Fix32>();
    EXPECT_EQ(r.min, Fix32(-1000.0));
    EXPECT_EQ(r.max, Fix32(1000.0));
    EXPECT_EQ(r.step, Fix32(1.0));
    EXPECT_EQ(r.currentValue, Fix32(25.5));
    EXPECT_EQ(r.defaultValue, Fix32(0.0));
    EXPECT_EQ(range.currentItem<Fix32>(), Fix32(25.5));

    Capability text = Capability::createOneValue(CapType::SerialNumber, Str255::fromAnsi("SN-1"));
    EXPECT_EQ(text.oneValue<Str255>().ansi(), "SN-1");
    EXPECT_EQ(text.itemType(), ItemType::Str255);

    // A one value's small item is the low bytes of Item: a UInt16 read ignores the rest.
    Held wide(le16(TWTY_UINT16) + le32(0xFFFF0005));
    TW_CAPABILITY record = request(kCap, ConType::OneValue, wide.handle);
    EXPECT_EQ(Capability::fromRequest(record).oneValue<UInt16>(), 5);

    // Bool: any non-zero word is true.
    Held two(le16(TWTY_BOOL) + le32(2));
    record.hContainer = two.handle;
    EXPECT_TRUE(Capability::fromRequest(record).currentItem<Bool>());
}

// Without a list, currentItem accepts a range and returns its current value, 4. With a list that
// leaves out Range, the same container is refused as the wrong kind, although its contents are
// valid.
TEST(ContainerReader, AcceptedKindsNarrowTheCurrentItem) {
    Capability range = Capability::createRange(static_cast<CapType>(kCap), Int32(0), Int32(9),
                                               Int32(1), Int32(4), Int32(0));
    EXPECT_EQ(range.currentItem<Int32>(), 4);
    EXPECT_THROW(range.currentItem<Int32>({ConType::OneValue, ConType::Enumeration}),
                 ContainerException);
}

}  // namespace
}  // namespace qarn::twain
