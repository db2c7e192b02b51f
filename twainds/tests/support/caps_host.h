// A source object whose open takes a scripted scanner and runs the real capability
// registration, and an application that asks it capability questions through DS_Entry.
#ifndef QARN_TWAINDS_TESTS_CAPS_HOST_H
#define QARN_TWAINDS_TESTS_CAPS_HOST_H

#include <qarn_twain/kit.h>

#include <functional>
#include <memory>
#include <vector>

#include "fake_invoker.h"
#include "scripted_source.h"
#include "source.h"

namespace qarn::twain::test {

class caps_source : public veyra_ds {
public:
    explicit caps_source(fake_invoker& scanner) : scanner_(scanner) {}

protected:
    Result identityOpenDs(pTW_IDENTITY) override;
    Result identityCloseDs() override;

private:
    fake_invoker& scanner_;
};

using bytes = std::vector<unsigned char>;

// A capability request the application builds for an id: a one value, an enumeration (with its
// current index) or a range (only its current value set).
using request_fn = std::function<TW_CAPABILITY(TW_UINT16 id)>;
template <class T>
request_fn one(T value) {
    return [value](TW_UINT16 id) {
        return Capability::createOneValue(static_cast<CapType>(id), value, processMemory())
            .release();
    };
}
template <class T>
request_fn enumeration(std::vector<T> items, TW_UINT32 current) {
    return [items, current](TW_UINT16 id) {
        return Capability::createEnumeration(static_cast<CapType>(id), items, current, 0,
                                             processMemory())
            .release();
    };
}
template <class T>
request_fn range(T current) {
    return [current](TW_UINT16 id) {
        return Capability::createRange(static_cast<CapType>(id), T{}, T{}, T{}, current, T{},
                                       processMemory())
            .release();
    };
}

// One capability question and its answer: the return code, the condition code and the record
// as it came back.
struct cap_answer {
    TW_UINT16 rc;
    TW_UINT16 cc;
    TW_CAPABILITY cap;
};

class caps_host {
public:
    caps_host();
    ~caps_host();
    fake_invoker scanner;
    std::shared_ptr<caps_source> source;
    ds_app app{1};

    // Opens the source on `scanner` (registration runs).
    TW_UINT16 open();
    cap_answer ask(TW_UINT16 id, TW_UINT16 msg, TW_CAPABILITY request);
    cap_answer ask(TW_UINT16 id, TW_UINT16 msg);
    // The bytes of a container the source handed over; frees it.
    static bytes take(TW_HANDLE handle);
};

// TWAIN containers laid out by hand, little-endian and packed on 2 bytes.
bytes one_value(TW_UINT16 type, TW_UINT32 item);
bytes one_str255(const std::string& ansi);
bytes enumeration32(TW_UINT16 type, TW_UINT32 current, TW_UINT32 def,
                    const std::vector<TW_UINT32>& items);
bytes enumeration16(TW_UINT16 type, TW_UINT32 current, TW_UINT32 def,
                    const std::vector<TW_UINT16>& items);
bytes enumeration_str255(TW_UINT32 current, TW_UINT32 def, const std::vector<std::string>& items);
bytes range32(TW_UINT16 type, TW_UINT32 min, TW_UINT32 max, TW_UINT32 step, TW_UINT32 def,
              TW_UINT32 current);
// A FIX32 as the 32-bit item of a container: Whole in the low half, Frac in the high half.
TW_UINT32 fix32_item(TW_INT16 whole, TW_UINT16 frac);

}  // namespace qarn::twain::test

#endif
