/*
 * Reads, builds and owns TWAIN capability containers in memory reached through a MemoryOps
 * service. For an incoming record, fromRequest borrows the handle, and a ContainerView then locks
 * it, checks its reads against the known or assumed length, and unlocks it when it goes out of
 * scope. For an outgoing container, a ContainerBuilder allocates and locks a zeroed block, which
 * is freed again unless commit hands it over. A Capability holds one handle with a flag that says
 * whether it must free it, and the flag travels with moves and is dropped by release. The default
 * memory service is the one piece of state shared across the process.
 */
#include "qarn_twain/kit.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <new>

namespace qarn::twain {

// Uni512 and values outside the enum give 0, which means "no known size". Callers have to handle
// that before doing arithmetic: a zero size multiplied by any item count is zero and would pass a
// length check.
std::size_t itemSize(ItemType type) noexcept {
    switch (type) {
        case ItemType::Int8:
        case ItemType::UInt8:
            return 1;
        case ItemType::Int16:
        case ItemType::UInt16:
        case ItemType::Bool:
            return 2;
        case ItemType::Int32:
        case ItemType::UInt32:
        case ItemType::Fix32:
            return 4;
        case ItemType::Frame:
            return sizeof(TW_FRAME);
        case ItemType::Str32:
            return sizeof(TW_STR32);
        case ItemType::Str64:
            return sizeof(TW_STR64);
        case ItemType::Str128:
            return sizeof(TW_STR128);
        case ItemType::Str255:
            return sizeof(TW_STR255);
        case ItemType::Str1024:
            return sizeof(TW_STR1024);
        case ItemType::Handle:
            return sizeof(TW_HANDLE);
        case ItemType::Uni512:
            break;
    }
    return 0;
}

// The destructors are defined out of line so that the vtables and type information live in this
// library, where catch clauses on both sides of the library boundary can match them.
CapabilityException::CapabilityException(const std::string& what) : std::runtime_error(what) {}
CapabilityException::~CapabilityException() = default;
ContainerException::ContainerException(const std::string& what) : CapabilityException(what) {}
ContainerException::~ContainerException() = default;
ItemTypeException::ItemTypeException(const std::string& what) : CapabilityException(what) {}
ItemTypeException::~ItemTypeException() = default;
DataException::DataException(const std::string& what) : CapabilityException(what) {}
DataException::~DataException() = default;

Fix32 Fix32::fromDouble(double value) noexcept {
    if (std::isnan(value)) return Fix32();
    // std::round takes halves away from zero, as TWAIN's own conversion does.
    double raw = std::round(value * 65536.0);
    // The limits are tested before the cast because converting an out-of-range double to an
    // integer is undefined behaviour.
    if (raw >= 2147483647.0) return fromRaw(std::numeric_limits<TW_INT32>::max());
    if (raw <= -2147483648.0) return fromRaw(std::numeric_limits<TW_INT32>::min());
    return fromRaw(static_cast<TW_INT32>(raw));
}

namespace detail {

namespace {

// A container whose memory service cannot tell its size (another manager's handle) can only be
// bounded by what it claims; this caps the claim far above any real capability container.
constexpr std::size_t kUnknownLengthBound = std::size_t(1) << 20;

}  // namespace

// Holds the lock for the life of the view, so pointers from bytes and items are good only that
// long. A throw from here skips the destructor, which is right because neither throwing path holds
// a lock.
ContainerView::ContainerView(const Capability& cap)
    : memory_(&cap.memory()),
      handle_(cap.handle()),
      data_(nullptr),
      length_(0),
      kind_(cap.container()) {
    if (handle_ == nullptr) throw DataException("the capability has no container");
    std::optional<std::size_t> known = memory_->size(handle_);
    data_ = static_cast<const unsigned char*>(memory_->lock(handle_));
    if (data_ == nullptr) throw DataException("the container's handle cannot be locked");
    length_ = known ? *known : kUnknownLengthBound;
}

ContainerView::~ContainerView() { memory_->unlock(handle_); }

// The offset is tested first so that length_ - offset cannot wrap. With a length of 6, offset 2
// and count 4 pass, while count 5 throws. Comparing offset + count instead could overflow and let
// a huge count through.
const unsigned char* ContainerView::bytes(std::size_t offset, std::size_t count) const {
    if (offset > length_ || count > length_ - offset)
        throw DataException("the container is shorter than its contents");
    return data_ + offset;
}

// Copied with memcpy because the offset need not be aligned for a 32-bit read; the value of a
// one-value container sits at offset 2.
TW_UINT32 ContainerView::word(std::size_t offset) const {
    TW_UINT32 value;
    std::memcpy(&value, bytes(offset, sizeof(value)), sizeof(value));
    return value;
}

ItemType ContainerView::itemType() const {
    TW_UINT16 value;
    std::memcpy(&value, bytes(0, sizeof(value)), sizeof(value));
    return static_cast<ItemType>(value);
}

// The kind comes from the record, not from the container's bytes, so it has to be checked before
// the layout of that kind is read.
void ContainerView::expectKind(ConType kind) const {
    if (kind_ != kind) throw ContainerException("the container is of another kind");
}

void ContainerView::expectItemType(ItemType type) const {
    if (itemType() != type) throw ItemTypeException("the container holds another item type");
}

// With numItems of 0 the offset must still lie within the container, so a block cut inside its
// header is refused even when it claims no items.
const unsigned char* ContainerView::items(std::size_t itemsOffset, TW_UINT32 numItems,
                                          std::size_t itemBytes) const {
    // 64-bit arithmetic: NumItems * 1026 cannot overflow it.
    return bytes(itemsOffset, std::size_t(numItems) * itemBytes);
}

ContainerBuilder::ContainerBuilder(MemoryOps& memory, std::size_t length)
    : memory_(memory), handle_(nullptr), data_(nullptr) {
    // Without this test the cast would truncate: a length of 4294967297 would allocate 1 byte and
    // the memset below would run far past it.
    if (length > std::numeric_limits<TW_UINT32>::max()) throw std::bad_alloc();
    handle_ = memory_.allocate(static_cast<TW_UINT32>(length));
    if (handle_ == nullptr) throw std::bad_alloc();
    data_ = static_cast<unsigned char*>(memory_.lock(handle_));
    if (data_ == nullptr) {
        // The destructor does not run when the constructor throws, so the block is freed here.
        memory_.free(handle_);
        throw std::bad_alloc();
    }
    // Another manager's memory need not come zero-filled.
    std::memset(data_, 0, length);
}

// Covers a builder abandoned before commit, for instance by an exception while the items are
// written.
ContainerBuilder::~ContainerBuilder() {
    if (handle_ == nullptr) return;
    memory_.unlock(handle_);
    memory_.free(handle_);
}

// Offsets are not checked on writing: offset plus the value's size must stay within the length
// given to the constructor.
void ContainerBuilder::putWord16(std::size_t offset, TW_UINT16 value) {
    std::memcpy(data_ + offset, &value, sizeof(value));
}

void ContainerBuilder::putWord32(std::size_t offset, TW_UINT32 value) {
    std::memcpy(data_ + offset, &value, sizeof(value));
}

// Clearing handle_ passes ownership to the caller and turns the destructor into a no-op. The data
// pointer must not be written through afterwards.
TW_HANDLE ContainerBuilder::commit() {
    TW_HANDLE handle = handle_;
    memory_.unlock(handle);
    handle_ = nullptr;
    return handle;
}

// Dividing the room left avoids overflow in the product: a header of 6 with 3 items of 2 bytes
// gives 12. It needs a nonzero each and a header that fits in 32 bits.
std::size_t itemsLength(std::size_t header, std::size_t count, std::size_t each) {
    if (count > (std::numeric_limits<TW_UINT32>::max() - header) / each)
        throw DataException("too many items for one container");
    return header + count * each;
}

}  // namespace detail

namespace {

std::atomic<MemoryOps*> g_defaultMemory{nullptr};

}  // namespace

MemoryOps& Capability::defaultMemory() {
    MemoryOps* memory = g_defaultMemory.load();
    return memory != nullptr ? *memory : processMemory();
}

// The service is not owned and must outlive every capability made with it, since each keeps a
// pointer for its later free. Null restores the process's table.
void Capability::setDefaultMemory(MemoryOps* memory) { g_defaultMemory.store(memory); }

Capability::~Capability() { dispose(); }

// The source loses its handle and flag, so its destructor frees nothing and the container has one
// owner.
Capability::Capability(Capability&& other) noexcept
    : type_(other.type_),
      container_(other.container_),
      handle_(other.handle_),
      owned_(other.owned_),
      memory_(other.memory_) {
    other.handle_ = nullptr;
    other.owned_ = false;
}

Capability& Capability::operator=(Capability&& other) noexcept {
    if (this != &other) {
        // Must come before memory_ is overwritten, because the old container goes back to the
        // service it came from.
        dispose();
        type_ = other.type_;
        container_ = other.container_;
        handle_ = other.handle_;
        owned_ = other.owned_;
        memory_ = other.memory_;
        other.handle_ = nullptr;
        other.owned_ = false;
    }
    return *this;
}

void Capability::dispose() noexcept {
    // Only a container this capability built is freed; a request's stays its owner's.
    if (owned_ && handle_ != nullptr) memory_->free(handle_);
    handle_ = nullptr;
    owned_ = false;
}

// Nothing is validated here: an unknown kind or a null handle is accepted and fails later, when a
// view is opened or its kind checked.
Capability Capability::fromRequest(const TW_CAPABILITY& record, MemoryOps& memory) {
    Capability cap;
    cap.type_ = static_cast<CapType>(record.Cap);
    cap.container_ = static_cast<ConType>(record.ConType);
    cap.handle_ = record.hContainer;
    cap.owned_ = false;
    cap.memory_ = &memory;
    return cap;
}

Capability Capability::fromRequest(const TW_CAPABILITY& record) {
    return fromRequest(record, defaultMemory());
}

ItemType Capability::itemType() const {
    detail::ContainerView view(*this);
    return view.itemType();
}

TW_CAPABILITY Capability::record() const {
    TW_CAPABILITY r;
    r.Cap = static_cast<TW_UINT16>(type_);
    r.ConType = static_cast<TW_UINT16>(container_);
    r.hContainer = handle_;
    return r;
}

// The record is taken before the handle is cleared. Whoever receives it must free a container that
// this capability owned; a borrowed one stays with its owner.
TW_CAPABILITY Capability::release() {
    TW_CAPABILITY r = record();
    owned_ = false;
    handle_ = nullptr;
    return r;
}

}  // namespace qarn::twain
