// A DIB a source of another manager handed over, whose handle has no known size: the size the
// bridge works out from the header, and the image made from that many bytes. The bridge copies
// only those bytes, so a DIB shorter than its header says is not read past.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "QarnBase.h"
#include "dib_size.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 40) return 0;
    const std::size_t bytes = qarn::twainbridge::dib_bytes_from_header(data);
    if (bytes == 0 || bytes > size) return 0;
    if (bytes < 40) std::abort();
    LumoHGlobal copy = nullptr;
    if (LumoBase_GlobalAlloc(bytes, &copy) != LUMO_OK) return 0;
    void* to = nullptr;
    if (LumoBase_GlobalLock(copy, &to) == LUMO_OK) {
        std::memcpy(to, data, bytes);
        LumoBase_GlobalUnlock(copy);
        LumoStream stream = nullptr;
        if (LumoBase_CreateDIBStream(copy, &stream) == LUMO_OK) {
            LumoImage image = nullptr;
            if (LumoBase_CreateImageFromStream(stream, nullptr, 0, 0, &image) == LUMO_OK && image)
                LumoBase_DestroyImage(image);
            LumoBase_DestroyStream(stream);
        }
    }
    LumoBase_GlobalFree(copy);
    return 0;
}
