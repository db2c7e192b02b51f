/* The scanner driver's public interface: its exports and status codes. */
#ifndef QARNSCANNERQD_H
#define QARNSCANNERQD_H

#ifdef __cplusplus
#define QARN_SCANNER_API extern "C" __attribute__((visibility("default")))
#else
#define QARN_SCANNER_API __attribute__((visibility("default")))
#endif

/* Status codes. Every driver call and every event that carries a status uses them; 0 is
 * success. 0-11 are the SANE status values (0 SANE_STATUS_GOOD ... 11
 * SANE_STATUS_ACCESS_DENIED, named by lumo_scanner_err_name); -1 is a device getting ready.
 * 281, 286, 0xDE17 and 0xDE1C have no symbolic name. */
enum {
    SCANNER_ERR_INVALID_PARAMETER = 0x100,
    SCANNER_ERR_USER_CANCELED = 0x101,
    SCANNER_ERR_INSUFFICIENT_MEMORY = 0x102,
    SCANNER_ERR_ACCESS_DENIED = 0x103,
    SCANNER_ERR_IO_PENDING = 0x104,
    SCANNER_ERR_NOT_EXACT = 0x105,
    SCANNER_ERR_CONFIGURATION_CHANGED = 0x106,
    SCANNER_ERR_NOT_OPEN = 0x107,
    SCANNER_ERR_NOT_START = 0x108,
    SCANNER_ERR_NOT_ANY_MORE = 0x109,
    SCANNER_ERR_NO_DATA = 0x10A,
    SCANNER_ERR_HAS_DATA_YET = 0x10B,
    SCANNER_ERR_OUT_OF_RANGE = 0x10C,
    SCANNER_ERR_IO = 0x10D,
    SCANNER_ERR_TIMEOUT = 0x10E,
    SCANNER_ERR_OPEN_FILE_FAILED = 0x10F,
    SCANNER_ERR_CREATE_FILE_FAILED = 0x110,
    SCANNER_ERR_WRITE_FILE_FAILED = 0x111,
    SCANNER_ERR_DATA_DAMAGED = 0x112,
    SCANNER_ERR_OPENED_BY_OTHER_PROCESS = 0x113,
    SCANNER_ERR_LANG_PAK_LOST = 0x114,
    SCANNER_ERR_RELOAD_IMAGE_PARAM = 0x115,
    SCANNER_ERR_RELOAD_OPT_PARAM = 0x116,
    SCANNER_ERR_IMAGE_PROC_FATAL = 0x117,
    SCANNER_ERR_IMAGE_CORRECTION_FAIL = 0x118,
    SCANNER_ERR_IMAGE_CORRECTION_FINISHED = 0x11A,
    SCANNER_ERR_IMAGE_ORDER = 0x11C,
    SCANNER_ERR_NOT_INIT = 0x11F,
    SCANNER_ERR_IMAGE_SHAKING = 0x120,

    SCANNER_ERR_USB_INIT_FAILED = 0x5B00,
    SCANNER_ERR_USB_REGISTER_PNP_FAILED = 0x5B01,
    SCANNER_ERR_USB_CLAIM_INTERFACE_FAILED = 0x5B02,

    SCANNER_ERR_DEVICE_NOT_FOUND = 0xDE00,
    SCANNER_ERR_DEVICE_NOT_SUPPORT = 0xDE01,
    SCANNER_ERR_DEVICE_BUSY = 0xDE02,
    SCANNER_ERR_DEVICE_SLEEPING = 0xDE03,
    SCANNER_ERR_DEVICE_COUNT_MODE = 0xDE04,
    SCANNER_ERR_DEVICE_STOPPED = 0xDE05,
    SCANNER_ERR_DEVICE_COVER_OPENNED = 0xDE06,
    SCANNER_ERR_DEVICE_NO_PAPER = 0xDE07,
    SCANNER_ERR_DEVICE_FEEDING_PAPER = 0xDE08,
    SCANNER_ERR_DEVICE_DOUBLE_FEEDING = 0xDE09,
    SCANNER_ERR_DEVICE_PAPER_JAMMED = 0xDE0A,
    SCANNER_ERR_DEVICE_STAPLE_ON = 0xDE0B,
    SCANNER_ERR_DEVICE_PAPER_SKEW = 0xDE0C,
    SCANNER_ERR_DEVICE_SIZE_CHECK = 0xDE0D,
    SCANNER_ERR_DEVICE_DOGEAR = 0xDE0E,
    SCANNER_ERR_DEVICE_NO_IMAGE = 0xDE0F,
    SCANNER_ERR_DEVICE_SCANN_ERROR = 0xDE10,
    SCANNER_ERR_DEVICE_PC_BUSY = 0xDE11,
    SCANNER_ERR_DEVICE_AUTO_FAIL_OVER = 0xDE15,
    SCANNER_ERR_DEVICE_MAYBE_IS_HOLE = 0xDE18,
    SCANNER_ERR_DEVICE_DEVS_BOOTING = 0xDE19,
    SCANNER_ERR_DEVICE_UNKNOWN_STATUS = 0xDE1A,
    SCANNER_ERR_DEVICE_LENS_DIRTY = 0xDE1B,
    SCANNER_ERR_DEVICE_WRONG_FIRMWARE_INFO = 0xDE21,
    SCANNER_ERR_MOTO_TEMP_HIGH_TOP = 0xDE22,
    SCANNER_ERR_MOTO_TEMP_HIGH_BOT = 0xDE23,
    SCANNER_ERR_MOTO_TEMP_HIGH_ALL = 0xDE24,
    SCANNER_ERR_LOST_CALI_DATA = 0xDE25,
    SCANNER_ERR_RESOURCE_BUSY = 0xDE26,
    SCANNER_ERR_CHECK_IMAGE_COUNT = 0xDE27
};

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

/* An opened scanner: the address of the driver's scanner object, valid from lumo_scanner_open
 * until lumo_scanner_close returns. */
typedef void* scanner_handle;

/* The one event callback of a process: (scanner or null, event code, data, pointer to a length
 * or status value, parameter). The data is valid only during the call. Events come on driver
 * threads, so the callback must be safe to run on several threads at once. */
typedef int (*scanner_event_callback)(scanner_handle handle, unsigned int code, void* data,
                                      unsigned int* length, void* param);

/* Event codes. */
enum {
    LUMO_EVENT_ASYNC_QUERY = 1,    /* answer 0: finished images come as event 10 */
    LUMO_EVENT_DEVICE_ARRIVED = 4, /* data: scanner_pnp_record */
    LUMO_EVENT_DEVICE_LEFT = 5,    /* data: scanner_pnp_record */
    LUMO_EVENT_STATUS_TEXT = 6,
    LUMO_EVENT_ERROR_TEXT = 7,
    LUMO_EVENT_WORKING = 8,
    LUMO_EVENT_USB_PACKET = 9,
    LUMO_EVENT_IMAGE = 10, /* data: scanner_image_record; answer -1 keeps it queued */
    LUMO_EVENT_SCAN_FINISHED = 12,
    LUMO_EVENT_DEVICE_YIELDED = 14, /* data: one byte, the device's online flag */
    LUMO_EVENT_KEY = 16,
    LUMO_EVENT_SERVICE_QUERY = 17 /* answer 1: service mode */
};

#pragma pack(push, 1)
/* One finished image (event 10, and lumo_scanner_get_img_info with a size of 52). */
struct scanner_image_record {
    uint32_t image_id;
    uint32_t format;     /* 1: three-channel colour, else 0 */
    uint32_t last_frame; /* always 1 */
    uint32_t bytes_per_line;
    uint32_t pixels_per_line;
    uint32_t lines;
    uint32_t depth; /* bits per sample, at most 8 */
    uint32_t flags; /* bits 0-3 image status, bits 4-15 resolution in dpi */
    uint32_t bytes;
    uint8_t* data; /* valid only during the event callback */
    uint64_t extra;
};

/* One listed device (lumo_scanner_enum). */
struct scanner_enum_record {
    uint16_t vendor_id;
    uint16_t product_id;
    char name[256];
    char maker[256];
    char model[256];
    char type[256];
};

/* Events 4 and 5. */
struct scanner_pnp_record {
    const char* name;
    const char* vendor_id;  /* "%x" */
    const char* product_id; /* "%x" */
    const char* model;
    int32_t reconnected; /* 1: an open scanner was re-attached and its device reopened */
};

/* Optional second argument of lumo_scanner_initialize; only the code page is read. */
struct scanner_init_record {
    uint32_t tag; /* 0x4E5754 << 8 | version */
    uint32_t reserved1;
    uint32_t reserved2;
    int32_t code_page; /* 0: none */
};

/* lumo_control_option "save-img": the image and the destination file. */
struct scanner_save_image_request {
    struct scanner_image_record* image;
    const char* path;
};

/* lumo_control_option "img-alg": the image file and the algorithm name ("integrity"). */
struct scanner_image_algorithm_request {
    const char* path;
    const char* algorithm;
};

/* Parameter "login": user and password, each NUL-terminated within 32 bytes. */
struct scanner_login_record {
    char user[32];
    char password[32];
};

/* The nine calendar fields of lumo_get_current_time. */
struct scanner_calendar_time {
    int32_t seconds;
    int32_t minutes;
    int32_t hours;
    int32_t day;
    int32_t month; /* 0-11 */
    int32_t year;  /* years since 1900 */
    int32_t week_day;
    int32_t year_day;
    int32_t daylight;
};
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(scanner_image_record) == 52, "the image record is 52 bytes");
static_assert(offsetof(scanner_image_record, data) == 36, "image data pointer at 36");
static_assert(sizeof(scanner_enum_record) == 1028, "the device record is 1028 bytes");
static_assert(sizeof(scanner_pnp_record) == 36, "the hot-plug record is 36 bytes");
static_assert(sizeof(scanner_init_record) == 16, "the init record is 16 bytes");
static_assert(sizeof(scanner_login_record) == 64, "the login record is 64 bytes");
static_assert(sizeof(scanner_calendar_time) == 36, "the calendar record is 36 bytes");
#endif

/* The driver's io-control codes that the driver answers itself. */
#define LUMO_IOCTL_DEVICE_CHANGE 0x0C0DE16Bu
#define LUMO_IOCTL_NOTHING 0x0C0DE112u
#define LUMO_IOCTL_DEVICE_LOG 0x0C0DE127u

/* Initialisation: the callback (may be null) and an init record (may be null); 0. */
QARN_SCANNER_API int lumo_scanner_initialize(scanner_event_callback callback,
                                             const struct scanner_init_record* init);
QARN_SCANNER_API void lumo_scanner_uninitialize(void);
/* 4.61.20100.26140 as four 16-bit parts, most significant first. */
QARN_SCANNER_API uint64_t lumo_scanner_get_version(void);
QARN_SCANNER_API void lumo_scanner_set_sane_info(const char* name, const char* version);
/* Lists the attached devices: 0, or 258 with the needed count when *count is too small. */
QARN_SCANNER_API int lumo_scanner_enum(struct scanner_enum_record* records, unsigned int* count,
                                       bool flag);
/* The scanners of the product line attached now, found without initialising the driver or
 * opening a device: for each, its vendor id << 16 | its model code (the product id a data source
 * asks for). 0, or 258 with the needed count when *count is too small. */
QARN_SCANNER_API int lumo_scanner_attached_models(uint32_t* models, unsigned int* count);
/* Opens a listed device by name; the arguments after the name are not read. */
QARN_SCANNER_API int lumo_scanner_open(scanner_handle* handle, const char* name, bool flag,
                                       void* arg1, void* arg2, void* arg3, void* arg4);
QARN_SCANNER_API int lumo_scanner_close(scanner_handle handle, bool force);
/* Names are texts or option ids below 0x10000 carried in the pointer itself. */
QARN_SCANNER_API int lumo_scanner_get_parameter(scanner_handle handle, const char* name, void* data,
                                                unsigned int* length, unsigned int* option_index);
QARN_SCANNER_API int lumo_scanner_set_parameter(scanner_handle handle, const char* name, void* data,
                                                unsigned int* length);
QARN_SCANNER_API int lumo_scanner_start(scanner_handle handle, void* arg, int count);
QARN_SCANNER_API int lumo_scanner_stop(scanner_handle handle);
/* Asks for the stop and returns at once; safe in a signal handler. The driver asks the device
   again while it does not answer; the start or image wait under way ends as cancelled. */
QARN_SCANNER_API int lumo_scanner_ask_stop(scanner_handle handle);
/* size: 24 for the six parameters alone, 52 for a whole scanner_image_record. */
QARN_SCANNER_API int lumo_scanner_get_img_info(scanner_handle handle, void* record,
                                               unsigned int size);
QARN_SCANNER_API int lumo_scanner_read_img_data(scanner_handle handle, void* buffer,
                                                unsigned int* length);
QARN_SCANNER_API int lumo_scanner_get_status(scanner_handle handle, int flag);
QARN_SCANNER_API int lumo_scanner_reset(scanner_handle handle);
QARN_SCANNER_API int lumo_scanner_control(scanner_handle handle, unsigned int code, void* data,
                                          unsigned int* length);
/* Named control actions ("save-img", "img-alg", and the scanner's own). */
QARN_SCANNER_API int lumo_control_option(scanner_handle handle, const char* name, int action,
                                         void* data, unsigned int* flags, unsigned int param);
/* Local time as "YYYY-MM-DD hh:mm:ss" (at least 20 bytes) and as calendar fields; either
 * pointer may be null. */
QARN_SCANNER_API void lumo_get_current_time(char* text, struct scanner_calendar_time* record);
/* The same with a wide text of at least 40 characters. */
QARN_SCANNER_API void lumo_get_current_time_w(wchar_t* text, struct scanner_calendar_time* record);

/* The symbolic name of a status ("SCANNER_ERR_...", "SANE_STATUS_..."), or "Unknown error: 0x%X"
 * for a code without one. */
QARN_SCANNER_API const char* lumo_scanner_err_name(int code);
/* The description of a status in the current language (a custom text set inside the driver
 * comes first). The text belongs to the driver or to the language library. */
QARN_SCANNER_API const char* lumo_scanner_err_description(int code);

/* Image operations on images of the base library (LumoImage, QarnBase.h). Each works on the
 * image's region of interest; a null destination or the source itself changes the source in
 * place. Results: 0 success, 3 invalid argument, 5 size or type mismatch, or a base-library
 * result passed through. */
typedef struct LumoImageRecord* LumoImage;

typedef struct LumoImgAutoCropParam {
    int convex;       /* [1] */
    int colour_flag;  /* [0] fill colour (1, 0, 0, 0) when set, else (0, 0, 0, 0) */
    double threshold; /* [40.0] */
    int noise;        /* [8] */
    int indent;       /* [5] */
    int fixed_area;   /* [0] */
    int scale_flag;   /* [1] must be non-zero */
} LumoImgAutoCropParam;

typedef struct LumoImgBlankCheckParam {
    double threshold;      /* [30] */
    int margin;            /* [50], pixels at 200 dpi */
    double deviation;      /* [30] */
    double mean_threshold; /* [0] */
} LumoImgBlankCheckParam;

typedef struct LumoImgFadeBkColorParam {
    int threshold; /* [100] */
    int offset;    /* [0] */
    int range;     /* [40] */
} LumoImgFadeBkColorParam;

typedef struct LumoImgWatermarkParam {
    char font_name[64];     /* a font name, not a path; empty: the default font */
    unsigned int font_size; /* pixels; 0 means 20 */
    int bold;
    int underline;
    int italic;
    int strikeout;
} LumoImgWatermarkParam;

/* Colour words: bits 0-7 red, 8-15 green, 16-23 blue, 24-31 opacity (watermark only). */
QARN_SCANNER_API uint32_t LumoImgProc_AddImageWatermark(LumoImage image, const char* text,
                                                        uint32_t colour, uint32_t location,
                                                        uint32_t x, uint32_t y,
                                                        const LumoImgWatermarkParam* param);
QARN_SCANNER_API uint32_t LumoImgProc_ImageAdjustColors(LumoImage src, LumoImage dst,
                                                        int brightness, int contrast, float gamma);
QARN_SCANNER_API uint32_t LumoImgProc_ImageAutoCrop(LumoImage image, int crop, int deskew, int fill,
                                                    const LumoImgAutoCropParam* param,
                                                    uint32_t fixed_width, uint32_t fixed_height,
                                                    uint32_t result_type, uint32_t result_origin,
                                                    LumoImage* result);
/* method 1..6: local mean, Otsu, adaptive Gaussian, adaptive mean, error diffusion, level. */
QARN_SCANNER_API uint32_t LumoImgProc_ImageBinarization(LumoImage src, LumoImage dst, int method,
                                                        int threshold, int block_size,
                                                        int constant);
QARN_SCANNER_API uint32_t LumoImgProc_ImageBlankCheck(LumoImage image,
                                                      const LumoImgBlankCheckParam* param,
                                                      int* blank);
/* kind: 1 black-and-white, 2 grey, 3 colour. */
QARN_SCANNER_API uint32_t LumoImgProc_ImageColorRecognition(LumoImage image, unsigned int* kind);
/* mode 1 fills the rectangle, 2 everything outside it. */
QARN_SCANNER_API uint32_t LumoImgProc_ImageDecontamination(LumoImage src, LumoImage dst, int mode,
                                                           uint32_t x, uint32_t y, uint32_t width,
                                                           uint32_t height, uint32_t colour);
QARN_SCANNER_API uint32_t LumoImgProc_ImageDrawLine(LumoImage image, int x1, int y1, int x2, int y2,
                                                    uint32_t colour, uint32_t width, int kind);
QARN_SCANNER_API uint32_t LumoImgProc_ImageFadeBkColor(LumoImage src, LumoImage dst,
                                                       const LumoImgFadeBkColorParam* param);
/* interpolation 1 nearest neighbour, 2 bilinear. */
QARN_SCANNER_API uint32_t LumoImgProc_ResizeImage(LumoImage src, LumoImage dst, int interpolation);

#endif
