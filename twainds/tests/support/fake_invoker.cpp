/*
 * Plays the scanner from a table of options that a test fills in. Reading an option turns its
 * entry into one or more callbacks, shaped by its type and constraint; writing one logs the value
 * and, unless refused, makes it current, so the next read reports it. Ids outside the table cannot
 * be read, but writes to them are logged separately.
 */
#include "fake_invoker.h"

#include <cstring>

namespace qarn::twain::test {

namespace {

// The value get_value hands over for each kind: Bool one byte, Int32, float, std::string.
class reported {
public:
    explicit reported(const fake_value& v) : value_(v) {
        if (auto b = std::get_if<bool>(&value_)) byte_ = *b ? 1 : 0;
    }
    // The pointer leads into this object, so it is good only during the callback. A bool is handed
    // over as a separate byte of 0 or 1, a text as the std::string itself.
    void* pointer() {
        if (std::holds_alternative<bool>(value_)) return &byte_;
        return std::visit([](auto& v) -> void* { return &v; }, value_);
    }

private:
    fake_value value_;
    unsigned char byte_ = 0;
};

bool emit(sane::value_callback cb, void* user, const fake_value& v, std::int32_t flags,
          std::int32_t kind) {
    reported r(v);
    return cb(r.pointer(), flags, kind, user);
}

}  // namespace

bool fake_invoker::get_option_info(std::int32_t id, std::int32_t* type, std::int32_t* flags,
                                   std::int32_t* size) {
    auto it = options.find(id);
    if (it == options.end() || !it->second.described) return false;
    if (type) *type = it->second.type;
    if (flags) *flags = it->second.flags;
    if (size) *size = it->second.size;
    return true;
}

bool fake_invoker::get_value(std::int32_t id, sane::value_callback cb, void* user) {
    ++get_value_calls;
    auto it = options.find(id);
    if (it == options.end() || !cb) return false;
    const fake_option& o = it->second;
    auto flags_of = [&](const fake_value& v) {
        // 2 marks the current value and 1 the default, so an item that is both gets 3. Variants of
        // different types never compare equal: an int item does not match a float current.
        return (v == o.current ? 2 : 0) | (o.reports_default && v == o.def ? 1 : 0);
    };
    // The cases are tried in order: a bool ignores any list, and a list wins over the range flag.
    if (std::holds_alternative<bool>(o.current)) {
        for (bool b : {false, true})
            if (!emit(cb, user, fake_value(b), flags_of(fake_value(b)), 1)) break;
    } else if (!o.list.empty()) {
        for (const fake_value& v : o.list)
            if (!emit(cb, user, v, flags_of(v), 1)) break;
    } else if ((o.flags & 3) == 2) {
        const fake_value* range[] = {&o.current, &o.def, &o.min, &o.max, &o.step};
        // One callback per value, told apart by its bit: current 2, default 1, minimum 4, maximum
        // 8, step 16.
        const std::int32_t bits[] = {2, 1, 4, 8, 16};
        for (int i = 0; i < 5; ++i)
            if (!emit(cb, user, *range[i], bits[i], 2)) break;
    } else if (!o.reports_default) {
        emit(cb, user, o.current, 2, 0);
    } else if (o.current == o.def) {
        // Equal values are reported once with both bits; otherwise the default follows separately,
        // if the callback wants more.
        emit(cb, user, o.current, 3, 0);
    } else if (emit(cb, user, o.current, 2, 0)) {
        emit(cb, user, o.def, 1, 0);
    }
    return true;
}

std::int32_t fake_invoker::set_value(std::int32_t id, void* value) {
    auto it = options.find(id);
    if (it == options.end()) {
        raw_writes.push_back(id);
        if ((id == 0x9900 || id == 0x9901) && value) {
            const auto* record = static_cast<const unsigned char*>(value);
            // Copies 64 bytes whatever the text length, so the caller's buffer must be that large.
            // The record is kept even when the write is then refused.
            text_records[id].assign(record, record + 64);
        }
        auto refused = raw_refuse.find(id);
        if (refused != raw_refuse.end()) return refused->second;
        return value ? 0 : 1;
    }
    fake_option& o = it->second;
    fake_value written;
    // The type held by current decides how the untyped pointer is read, so a test must give
    // current the option's real type, and value must not be null here.
    if (std::holds_alternative<bool>(o.current)) {
        written = *static_cast<unsigned char*>(value) != 0;
    } else if (std::holds_alternative<std::int32_t>(o.current)) {
        std::int32_t v;
        std::memcpy(&v, value, sizeof v);
        written = v;
    } else if (std::holds_alternative<float>(o.current)) {
        float v;
        std::memcpy(&v, value, sizeof v);
        written = v;
    } else {
        written = *static_cast<std::string*>(value);
    }
    // Logged before the refusal is looked at, so a refused write still shows here while current
    // keeps its old value.
    writes.emplace_back(id, written);
    if (o.refuse != 0) return o.refuse;
    o.current = written;
    return 0;
}

}  // namespace qarn::twain::test
