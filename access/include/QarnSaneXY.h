/* The scanner access layer: SANE 1.0 backend entry points over the scanner driver (backend
 * name "qarnsane"), with a few extensions. The C++ interfaces of an opened scanner and its
 * images, for the TWAIN side, are in QarnSaneInvoker.h.
 *
 * Results are SANE status values (0-11) only: a driver code becomes the nearest SANE status
 * (a lost device SANE_STATUS_IO_ERROR, a double feed SANE_STATUS_JAMMED, ...). strstatus and
 * err_desc describe a status with the driver's text of the code behind the calling thread's last
 * answer of that status, and also take a driver code (256 and up) itself. */
#ifndef QARNSANEXY_H
#define QARNSANEXY_H

#include <sane/sane.h>

#ifdef __cplusplus
#define QARN_SANE_API extern "C" __attribute__((visibility("default")))
#else
#define QARN_SANE_API __attribute__((visibility("default")))
#endif

/* Events the layer passes on from the driver (8 working, 10 image, 12 scan finished, ...),
 * with the SANE handle of the device, on the driver's threads. */
typedef int (*qarnsane_event_callback)(SANE_Handle handle, unsigned int code, void* data,
                                       unsigned int* length, void* param);

/* The version code handed out by the init calls: SANE 1.0, build 26140. */
#define QARNSANE_VERSION_CODE 0x0100661C

/* Option numbers of the plain calls: 0 is the option count, 1 .. count-1 the options, 0x8800
 * to 0xFFFF fixed option ids. The _ex calls take an option name. Extended actions of
 * control_option besides the SANE ones: */
#define QARNSANE_ACTION_GET_DEFAULT ((SANE_Action)100)
#define QARNSANE_ACTION_GET_FIXED_ID ((SANE_Action)101)
#define QARNSANE_ACTION_GET_RIGHTS ((SANE_Action)106)

QARN_SANE_API SANE_Status sane_qarnsane_init(SANE_Int* version_code, SANE_Auth_Callback authorize);
/* param_block: null, or a block whose 64-bit value after its first 32-bit field is handed to
 * the callback as its parameter; the block also goes to the driver's initialisation. */
QARN_SANE_API SANE_Status sane_qarnsane_init_ex(SANE_Int* version_code,
                                                qarnsane_event_callback callback,
                                                const void* param_block);
QARN_SANE_API void sane_qarnsane_exit(void);
QARN_SANE_API SANE_Status sane_qarnsane_get_devices(const SANE_Device*** device_list,
                                                    SANE_Bool local_only);
QARN_SANE_API SANE_Status sane_qarnsane_open(SANE_String_Const name, SANE_Handle* handle);
QARN_SANE_API void sane_qarnsane_close(SANE_Handle handle);
QARN_SANE_API const SANE_Option_Descriptor* sane_qarnsane_get_option_descriptor(SANE_Handle handle,
                                                                                SANE_Int option);
QARN_SANE_API const SANE_Option_Descriptor* sane_qarnsane_get_option_descriptor_ex(
    SANE_Handle handle, const char* name);
QARN_SANE_API SANE_Status sane_qarnsane_control_option(SANE_Handle handle, SANE_Int option,
                                                       SANE_Action action, void* value,
                                                       SANE_Int* info);
QARN_SANE_API SANE_Status sane_qarnsane_control_option_ex(SANE_Handle handle, const char* name,
                                                          SANE_Action action, void* value,
                                                          SANE_Int* info);
QARN_SANE_API SANE_Status sane_qarnsane_get_parameters(SANE_Handle handle, SANE_Parameters* params);
QARN_SANE_API SANE_Status sane_qarnsane_start(SANE_Handle handle);
QARN_SANE_API SANE_Status sane_qarnsane_read(SANE_Handle handle, SANE_Byte* data,
                                             SANE_Int max_length, SANE_Int* length);
QARN_SANE_API void sane_qarnsane_cancel(SANE_Handle handle);
QARN_SANE_API SANE_Status sane_qarnsane_set_io_mode(SANE_Handle handle, SANE_Bool non_blocking);
QARN_SANE_API SANE_Status sane_qarnsane_get_select_fd(SANE_Handle handle, SANE_Int* fd);
QARN_SANE_API SANE_String_Const sane_qarnsane_strstatus(SANE_Status status);
QARN_SANE_API SANE_String_Const sane_qarnsane_err_desc(SANE_Status status);
QARN_SANE_API SANE_Status sane_qarnsane_io_control(SANE_Handle handle, unsigned int code,
                                                   void* data, unsigned int* length);
QARN_SANE_API SANE_Status sane_qarnsane_read_ext_info(SANE_Handle handle, void* data,
                                                      unsigned int* length);
QARN_SANE_API SANE_Status sane_ex_get_driver_version(SANE_Int* major, SANE_Int* minor,
                                                     SANE_Int* build, SANE_Int* revision);

#endif
