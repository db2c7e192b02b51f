#include "api/usb/usb_status.h"

#include "api/usb/usb_transport.h"

namespace qarn {
namespace usb {
namespace {

struct status_text {
    int status;
    const char* name;
    const char* description;
};

const status_text k_status_texts[] = {
    {USB_STATUS_OK, "SANE_STATUS_GOOD", "操作成功"},
    {USB_STATUS_INVALID_PARAMETER, "SCANNER_ERR_INVALID_PARAMETER", "调用参数非法"},
    {USB_STATUS_INSUFFICIENT_MEMORY, "SCANNER_ERR_INSUFFICIENT_MEMORY", "内存不足或内存分配失败"},
    {USB_STATUS_ACCESS_DENIED, "SCANNER_ERR_ACCESS_DENIED", "访问被拒绝"},
    {USB_STATUS_NOT_START, "SCANNER_ERR_NOT_START", "设备未启动"},
    {USB_STATUS_IO, "SCANNER_ERR_IO", "IO错误，请重启设备或重新插拔USB线"},
    {USB_STATUS_TIMEOUT, "SCANNER_ERR_TIMEOUT", "操作超时"},
    {USB_STATUS_OPENED_BY_OTHER, "SCANNER_ERR_OPENED_BY_OTHER_PROCESS", "设备已经被其它进程占用"},
    {USB_STATUS_USB_INIT_FAILED, "SCANNER_ERR_USB_INIT_FAILED", "USB通信初始化失败"},
    {USB_STATUS_REGISTER_PNP_FAILED, "SCANNER_ERR_USB_REGISTER_PNP_FAILED", "注册USB事件监听失败"},
    {USB_STATUS_DEVICE_NOT_FOUND, "SCANNER_ERR_DEVICE_NOT_FOUND", "设备未找到"},
    {USB_STATUS_DEVICE_NOT_SUPPORT, "SCANNER_ERR_DEVICE_NOT_SUPPORT", "设备不支持该操作"},
    {USB_STATUS_DEVICE_BUSY, "SCANNER_ERR_DEVICE_BUSY", "设备正忙，不能响应该操作"},
};

const status_text* find(int status) {
    for (const auto& t : k_status_texts)
        if (t.status == status) return &t;
    return nullptr;
}

}  // namespace

int usb_error_to_status(int result) {
    if (result >= 0) return USB_STATUS_OK;
    switch (result) {
    case LIBUSB_ERROR_IO:
    case LIBUSB_ERROR_PIPE: return USB_STATUS_IO;
    case LIBUSB_ERROR_INVALID_PARAM: return USB_STATUS_INVALID_PARAMETER;
    case LIBUSB_ERROR_ACCESS: return USB_STATUS_ACCESS_DENIED;
    case LIBUSB_ERROR_NO_DEVICE: return USB_STATUS_DEVICE_NOT_FOUND;
    case LIBUSB_ERROR_BUSY: return USB_STATUS_DEVICE_BUSY;
    case LIBUSB_ERROR_TIMEOUT: return USB_STATUS_TIMEOUT;
    case LIBUSB_ERROR_OVERFLOW:
    case LIBUSB_ERROR_NO_MEM: return USB_STATUS_INSUFFICIENT_MEMORY;
    default: return result;
    }
}

const char* usb_status_name(int status) {
    const status_text* t = find(status);
    return t ? t->name : "UNKNOWN_STATUS";
}

const char* usb_status_description(int status) {
    const status_text* t = find(status);
    return t ? t->description : "未知错误";
}

}  // namespace usb
}  // namespace qarn
