// Single capabilities of an open source and the system's own device operations, which the data
// source offers as custom capabilities.
#include <qarn_twain/kit.h>

#include <cstring>
#include <vector>

#include "bridge.h"
#include "cap_value.h"
#include "qarnbase/image_exchange.h"

namespace qarn::twainbridge {
namespace {

constexpr TW_UINT16 kLogin = 0x9900;
constexpr TW_UINT16 kLogout = 0x9901;
constexpr TW_UINT16 kRollerCount = 0x9902;
constexpr TW_UINT16 kDriverLog = 0x9903;
constexpr TW_UINT16 kDeviceLog = 0x9904;
constexpr TW_UINT16 kDeviceName = 0x8854;
constexpr std::size_t kLoginTextLimit = sizeof(TW_STR32) - 1;  // 33 characters
constexpr std::size_t kLogNameLimit = sizeof(TW_STR255) - 1;   // 255 characters

using Bytes = std::vector<unsigned char>;

// A container in the manager's memory holding the bytes; null when it cannot be made.
TW_HANDLE make_container(LumoTwainDSM& dsm, const Bytes& bytes) {
    TW_HANDLE handle = dsm.memory->allocate(static_cast<TW_UINT32>(bytes.size()));
    if (!handle) return nullptr;
    void* to = dsm.memory->lock(handle);
    if (!to) {
        dsm.memory->free(handle);
        return nullptr;
    }
    if (!bytes.empty()) std::memcpy(to, bytes.data(), bytes.size());
    dsm.memory->unlock(handle);
    return handle;
}

// One capability request; `bytes` (or none) become its container, freed after the request. A
// container the source answers with goes to `reply`, or is freed when the caller wants none.
LumoUInt request(LumoTwainDS& ds, TW_UINT16 cap, TW_UINT16 conType, TW_UINT16 msg,
                 const Bytes* bytes, TW_HANDLE* reply = nullptr) {
    LumoTwainDSM& dsm = *ds.dsm;
    TW_HANDLE mine = nullptr;
    if (bytes && !(mine = make_container(dsm, *bytes))) return LUMO_ERR_FAIL;
    TW_CAPABILITY capability{};
    capability.Cap = cap;
    capability.ConType = conType;
    capability.hContainer = mine;
    const TW_UINT16 rc = dsm.call(&ds.identity, DG_CONTROL, DAT_CAPABILITY, msg, &capability);
    TW_HANDLE answered = capability.hContainer != mine ? capability.hContainer : nullptr;
    if (mine) dsm.memory->free(mine);
    if (rc != TWRC_SUCCESS) {
        if (answered) dsm.memory->free(answered);
        return LUMO_TWAIN_REQUEST_FAILED;
    }
    if (reply)
        *reply = answered;
    else if (answered)
        dsm.memory->free(answered);
    return LUMO_OK;
}

// Reads the source's one-value container and frees it. Another manager's handles have no known
// size: the item type then tells how far to read.
LumoUInt read_reply(LumoTwainDSM& dsm, TW_HANDLE handle, LumoTwainCapValue* out) {
    if (!handle) return LUMO_ERR_FAIL;
    LumoUInt rc = LUMO_ERR_FAIL;
    if (const auto* bytes = static_cast<const unsigned char*>(dsm.memory->lock(handle))) {
        std::size_t size;
        if (std::optional<std::size_t> known = dsm.memory->size(handle)) {
            size = *known;
        } else {
            TW_UINT16 itemType;
            std::memcpy(&itemType, bytes, sizeof itemType);
            const ItemRow* row = row_of_item_type(itemType);
            size = sizeof itemType + (row ? row->itemBytes : 0);
        }
        rc = decode_one_value(bytes, size, out);
        dsm.memory->unlock(handle);
    }
    dsm.memory->free(handle);
    return rc;
}

LumoUInt get_current(LumoTwainDS& ds, TW_UINT16 cap, LumoTwainCapValue* out) {
    TW_HANDLE reply = nullptr;
    const LumoUInt rc = request(ds, cap, TWON_ONEVALUE, MSG_GETCURRENT, nullptr, &reply);
    if (rc != LUMO_OK) return rc;
    return read_reply(*ds.dsm, reply, out);
}

LumoUInt send_value(LumoTwainDS& ds, TW_UINT16 cap, const LumoTwainCapValue& value, bool reset,
                    TW_UINT16 msg) {
    Bytes bytes;
    if (encode_one_value(value, reset, bytes) != LUMO_OK) return LUMO_ERR_INVALID_ARG;
    return request(ds, cap, TWON_ONEVALUE, msg, &bytes);
}

LumoTwainCapValue text_value(const char* text) {
    LumoTwainCapValue value;
    std::memset(&value, 0, sizeof value);
    value.type = LUMO_TWAIN_STR255;
    std::strncpy(value.value.stringValue, text, sizeof value.value.stringValue - 1);
    return value;
}

LumoTwainCapValue int32_value(std::int32_t number) {
    LumoTwainCapValue value;
    std::memset(&value, 0, sizeof value);
    value.type = LUMO_TWAIN_INT32;
    value.value.int32Value = number;
    return value;
}

// The login record: two TW_STR32 texts in an array container.
LumoUInt send_login(LumoTwainDS& ds, TW_UINT16 cap, const char* user, const char* password) {
    Bytes bytes(2 + 4 + 2 * sizeof(TW_STR32), 0);
    const TW_UINT16 itemType = TWTY_STR32;
    const TW_UINT32 count = 2;
    std::memcpy(bytes.data(), &itemType, 2);
    std::memcpy(bytes.data() + 2, &count, 4);
    std::memcpy(bytes.data() + 6, user, std::strlen(user));
    std::memcpy(bytes.data() + 6 + sizeof(TW_STR32), password, std::strlen(password));
    return request(ds, cap, TWON_ARRAY, MSG_SET, &bytes);
}

bool bounded(const char* text, std::size_t limit) {
    return text && strnlen(text, limit + 1) <= limit;
}

std::int32_t as_int32(const LumoTwainCapValue& v) {
    switch (v.type) {
        case LUMO_TWAIN_INT8:
            return v.value.int8Value;
        case LUMO_TWAIN_UINT8:
            return v.value.uint8Value;
        case LUMO_TWAIN_INT16:
            return v.value.int16Value;
        case LUMO_TWAIN_UINT16:
            return v.value.uint16Value;
        case LUMO_TWAIN_INT32:
            return v.value.int32Value;
        case LUMO_TWAIN_UINT32:
            return static_cast<std::int32_t>(v.value.uint32Value);
        default:
            return 0;
    }
}

// A text field of the information record takes the answer whole, or its longest start that
// ends between characters.
void fill_text(char* field, std::size_t size, const char* text) {
    const std::size_t n = qarn::twain::ansiFit(text, size - 1);
    std::memcpy(field, text, n);
    field[n] = '\0';
}

}  // namespace

LumoUInt read_xfer_count(LumoTwainDS& ds, std::int16_t* count) {
    LumoTwainCapValue value;
    const LumoUInt rc = get_current(ds, CAP_XFERCOUNT, &value);
    if (rc != LUMO_OK) return rc;
    if (is_text_type(value.type)) return LUMO_ERR_FAIL;
    if (value.type == LUMO_TWAIN_BOOL)
        *count = static_cast<std::int16_t>(value.value.boolValue);
    else if (value.type == LUMO_TWAIN_FIX32)
        *count = static_cast<std::int16_t>(value.value.floatValue);
    else
        *count = static_cast<std::int16_t>(as_int32(value));
    return LUMO_OK;
}

bool read_indicators(LumoTwainDS& ds) {
    LumoTwainCapValue value;
    if (get_current(ds, CAP_INDICATORS, &value) != LUMO_OK || is_text_type(value.type)) return true;
    if (value.type == LUMO_TWAIN_BOOL) return value.value.boolValue != 0;
    return as_int32(value) != 0;
}

LumoUInt write_xfer_count(LumoTwainDS& ds, std::int16_t count) {
    LumoTwainCapValue value;
    std::memset(&value, 0, sizeof value);
    value.type = LUMO_TWAIN_INT16;
    value.value.int16Value = count;
    return send_value(ds, CAP_XFERCOUNT, value, false, MSG_SET);
}

}  // namespace qarn::twainbridge

using namespace qarn::twainbridge;

LUMOTWAIN_API LumoUInt LumoTwain_GetCapbility(LumoTwainDS* ds, LumoUInt cap,
                                              LumoTwainCapValue* value) {
    if (!ds || !value) return LUMO_ERR_INVALID_ARG;
    return get_current(*ds, static_cast<TW_UINT16>(cap), value);
}

LUMOTWAIN_API LumoUInt LumoTwain_SetCapbility(LumoTwainDS* ds, LumoUInt cap,
                                              const LumoTwainCapValue* value, int reset) {
    if (!ds || !value) return LUMO_ERR_INVALID_ARG;
    return send_value(*ds, static_cast<TW_UINT16>(cap), *value, reset != 0,
                      reset ? MSG_RESET : MSG_SET);
}

LUMOTWAIN_API LumoUInt LumoTwain_SetCustomData(LumoTwainDS* ds, void* data) {
    if (!ds || !data) return LUMO_ERR_INVALID_ARG;
    auto block = static_cast<LumoHGlobal>(data);
    LumoUInt64 size = 0;
    void* bytes = nullptr;
    if (LumoBase_GlobalSize(block, &size) != LUMO_OK || size > 0xFFFFFFFFu)
        return LUMO_ERR_INVALID_ARG;
    if (LumoBase_GlobalLock(block, &bytes) != LUMO_OK) return LUMO_ERR_FAIL;
    // The source locks the block through the manager: it travels as a copy in the manager's
    // memory.
    const Bytes copy(static_cast<unsigned char*>(bytes), static_cast<unsigned char*>(bytes) + size);
    LumoBase_GlobalUnlock(block);
    TW_HANDLE handle = make_container(*ds->dsm, copy);
    if (!handle) return LUMO_ERR_FAIL;
    TW_CUSTOMDSDATA custom{};
    custom.InfoLength = static_cast<TW_UINT32>(size);
    custom.hData = handle;
    const TW_UINT16 rc =
        ds->dsm->call(&ds->identity, DG_CONTROL, DAT_CUSTOMDSDATA, MSG_SET, &custom);
    ds->dsm->memory->free(handle);
    return rc == TWRC_SUCCESS ? LumoUInt(LUMO_OK) : LUMO_TWAIN_REQUEST_FAILED;
}

LUMOTWAIN_API LumoUInt LumoTwain_LoginDS(LumoTwainDS* ds, const char* user, const char* password) {
    if (!ds || !bounded(user, kLoginTextLimit) || !bounded(password, kLoginTextLimit))
        return LUMO_ERR_INVALID_ARG;
    return send_login(*ds, kLogin, user, password);
}

LUMOTWAIN_API LumoUInt LumoTwain_LogoutDS(LumoTwainDS* ds) {
    if (!ds) return LUMO_ERR_INVALID_ARG;
    return send_login(*ds, kLogout, "", "");
}

LUMOTWAIN_API LumoUInt LumoTwain_ClearDSRollerCount(LumoTwainDS* ds) {
    if (!ds) return LUMO_ERR_INVALID_ARG;
    return send_value(*ds, kRollerCount, int32_value(0), false, MSG_RESET);
}

static LumoUInt get_log(LumoTwainDS* ds, TW_UINT16 cap, const char* fileName) {
    if (!ds || !bounded(fileName, kLogNameLimit)) return LUMO_ERR_INVALID_ARG;
    return send_value(*ds, cap, text_value(fileName), false, MSG_GETCURRENT);
}

LUMOTWAIN_API LumoUInt LumoTwain_GetDSDeviceLog(LumoTwainDS* ds, const char* fileName) {
    return get_log(ds, kDeviceLog, fileName);
}

LUMOTWAIN_API LumoUInt LumoTwain_GetDSDriverLog(LumoTwainDS* ds, const char* fileName) {
    return get_log(ds, kDriverLog, fileName);
}

LUMOTWAIN_API LumoUInt LumoTwain_ClearDSDeviceLog(LumoTwainDS* ds) {
    if (!ds) return LUMO_ERR_INVALID_ARG;
    return send_value(*ds, kDeviceLog, text_value(""), false, MSG_RESET);
}

LUMOTWAIN_API LumoUInt LumoTwain_ClearDSDriverLog(LumoTwainDS* ds) {
    if (!ds) return LUMO_ERR_INVALID_ARG;
    return send_value(*ds, kDriverLog, text_value(""), false, MSG_RESET);
}

LUMOTWAIN_API LumoUInt LumoTwain_GetDSDeviceName(LumoTwainDS* ds, char* name, LumoUInt size) {
    if (!ds || !name || size == 0) return LUMO_ERR_INVALID_ARG;
    LumoTwainCapValue value;
    const LumoUInt rc = get_current(*ds, kDeviceName, &value);
    if (rc != LUMO_OK) return rc;
    if (!is_text_type(value.type)) return LUMO_OK;
    const std::size_t length = std::strlen(value.value.stringValue);
    if (length + 1 > size) return LUMO_ERR_FAIL;
    std::memcpy(name, value.value.stringValue, length + 1);
    return LUMO_OK;
}

LUMOTWAIN_API LumoUInt LumoTwain_GetDSDeviceCustomInfo(LumoTwainDS* ds,
                                                       LumoTwainDeviceCustomInfo* info) {
    if (!ds || !info) return LUMO_ERR_INVALID_ARG;
    std::memset(info, 0, sizeof *info);
    struct Field {
        TW_UINT16 cap;
        std::int32_t* number;
        char* text;
        std::size_t size;
    };
    const Field fields[] = {
        {0x8852, &info->vid, nullptr, 0},
        {0x8853, &info->pid, nullptr, 0},
        {0x8856, nullptr, info->serialNumber, sizeof info->serialNumber},
        {0x8855, nullptr, info->model, sizeof info->model},
        {0x8857, nullptr, info->firmwareVersion, sizeof info->firmwareVersion},
        {0x8858, nullptr, info->ip, sizeof info->ip},
        {0x8859, nullptr, info->mac, sizeof info->mac},
        {0x884A, nullptr, info->driverVersion, sizeof info->driverVersion},
        {0x884B, nullptr, info->company, sizeof info->company},
        {0x884C, nullptr, info->copyright, sizeof info->copyright},
        {0x884D, nullptr, info->url, sizeof info->url},
        {0x884E, nullptr, info->tel, sizeof info->tel},
        {0x884F, nullptr, info->address, sizeof info->address},
        {0x8850, nullptr, info->gps, sizeof info->gps},
        {kRollerCount, &info->rollerCount, nullptr, 0},
        {0x8849, &info->totalCount, nullptr, 0},
    };
    for (const Field& field : fields) {
        LumoTwainCapValue value;
        if (get_current(*ds, field.cap, &value) != LUMO_OK) continue;
        if (field.number && is_integer_type(value.type))
            *field.number = as_int32(value);
        else if (field.text && is_text_type(value.type))
            fill_text(field.text, field.size, value.value.stringValue);
    }
    return LUMO_OK;
}
