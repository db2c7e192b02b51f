/*
 * Runs a source against a scripted scanner and checks it from the application's side of the entry
 * point. A host clears the entry state and installs a factory that builds the source; opening it
 * leads to the overridden open, which attaches the scanner and registers the capabilities.
 * Questions then go through the entry as capability triplets, and container bytes are copied out
 * for comparison with the hand-built layouts made by the functions at the end.
 */
#include "caps_host.h"

#include <cstring>

#include "entry.h"

namespace qarn::twain::test {

Result caps_source::identityOpenDs(pTW_IDENTITY) {
    // The scanner is a member of the host and its release() only lowers a counter, so no count,
    // however low, frees it.
    scanner_.add_ref();
    set_invoker(&scanner_);
    init_caps();
    return Result::success();
}

Result caps_source::identityCloseDs() {
    set_invoker(nullptr);
    return Result::success();
}

caps_host::caps_host() {
    reset_entry();
    // The factory captures this host, so the destructor has to clear it before the host is gone.
    // The shared pointer kept in source lets the destructor look at the source's state.
    set_instance_factory([this] {
        source = std::make_shared<caps_source>(scanner);
        return source;
    });
}

caps_host::~caps_host() {
    // State 4 is TWAIN's open but not enabled source. Closing comes first, while the factory, the
    // source and the scanner it refers to still exist; source is null when no open ever reached
    // the factory.
    if (source && source->state() == 4) app.close();
    set_instance_factory(nullptr);
    reset_entry();
}

TW_UINT16 caps_host::open() { return app.open(); }

cap_answer caps_host::ask(TW_UINT16 id, TW_UINT16 msg, TW_CAPABILITY request) {
    request.Cap = id;
    cap_answer a{};
    a.rc = app.call(DG_CONTROL, DAT_CAPABILITY, msg, &request);
    // Asked straight after the call, because the condition code belongs to the last operation and
    // another one would replace it.
    a.cc = app.status().ConditionCode;
    a.cap = request;
    return a;
}

cap_answer caps_host::ask(TW_UINT16 id, TW_UINT16 msg) {
    return ask(id, msg, TW_CAPABILITY{id, TWON_DONTCARE16, nullptr});
}

bytes caps_host::take(TW_HANDLE handle) {
    bytes out;
    if (!handle) return out;
    // The size is looked up while the handle is still valid. If it is unknown the result is empty,
    // yet the handle is unlocked and freed all the same, so the caller must not use it again.
    auto size = processHandles().size(handle);
    auto* p = static_cast<unsigned char*>(QarnTwain_MemLock(handle));
    if (p && size) out.assign(p, p + *size);
    QarnTwain_MemUnlock(handle);
    QarnTwain_MemFree(handle);
    return out;
}

namespace {
void put16(bytes& b, TW_UINT16 v) {
    b.push_back(v & 0xFF);
    b.push_back(v >> 8);
}
void put32(bytes& b, TW_UINT32 v) {
    for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}
// The field is 256 bytes whatever the text: at most 255 are copied, so the last byte stays zero
// and longer text is cut.
void put_str255(bytes& b, const std::string& s) {
    bytes field(256, 0);
    std::memcpy(field.data(), s.data(), s.size() < 255 ? s.size() : 255);
    b.insert(b.end(), field.begin(), field.end());
}
// Packed with no padding: type at byte 0, count at 2, current index at 6, default index at 10,
// first item at 14. Current and default are positions in the list, not values.
bytes enum_header(TW_UINT16 type, std::size_t n, TW_UINT32 current, TW_UINT32 def) {
    bytes b;
    put16(b, type);
    put32(b, static_cast<TW_UINT32>(n));
    put32(b, current);
    put32(b, def);
    return b;
}
}  // namespace

// Six bytes, the item in 32 bits even for a narrower type: type 4 with item 1 gives 04 00 01 00 00
// 00.
bytes one_value(TW_UINT16 type, TW_UINT32 item) {
    bytes b;
    put16(b, type);
    put32(b, item);
    return b;
}

bytes one_str255(const std::string& ansi) {
    bytes b;
    put16(b, TWTY_STR255);
    put_str255(b, ansi);
    return b;
}

bytes enumeration32(TW_UINT16 type, TW_UINT32 current, TW_UINT32 def,
                    const std::vector<TW_UINT32>& items) {
    bytes b = enum_header(type, items.size(), current, def);
    for (TW_UINT32 v : items) put32(b, v);
    return b;
}

bytes enumeration16(TW_UINT16 type, TW_UINT32 current, TW_UINT32 def,
                    const std::vector<TW_UINT16>& items) {
    bytes b = enum_header(type, items.size(), current, def);
    for (TW_UINT16 v : items) put16(b, v);
    return b;
}

bytes enumeration_str255(TW_UINT32 current, TW_UINT32 def, const std::vector<std::string>& items) {
    bytes b = enum_header(TWTY_STR255, items.size(), current, def);
    for (const std::string& s : items) put_str255(b, s);
    return b;
}

bytes range32(TW_UINT16 type, TW_UINT32 min, TW_UINT32 max, TW_UINT32 step, TW_UINT32 def,
              TW_UINT32 current) {
    bytes b;
    put16(b, type);
    // The container's order differs from the parameters': default comes before current. With the
    // type this makes 2 + 5 * 4 = 22 bytes.
    for (TW_UINT32 v : {min, max, step, def, current}) put32(b, v);
    return b;
}

TW_UINT32 fix32_item(TW_INT16 whole, TW_UINT16 frac) {
    // Whole goes through an unsigned 16-bit type first, or the sign of a negative number would
    // spill into the Frac half. 1.5 is whole 1, frac 0x8000, giving 0x80000001; -1 gives
    // 0x0000FFFF.
    return static_cast<TW_UINT32>(frac) << 16 | static_cast<TW_UINT16>(whole);
}

}  // namespace qarn::twain::test
