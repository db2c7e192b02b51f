/* The OCR manager library: one plain-function interface to the OCR engines.
 *
 * A caller makes a manager for one engine (or lets the library pick the first engine that
 * starts), recognises single images into text blocks or a document file, collects a list of
 * images into one document, or asks for the text direction of an image. Every call returns a
 * base result code (QarnBase.h) or one of the OCR codes below; a null manager gives 3.
 * One thread at a time uses a manager; only LumoImgProc_StopOcr may come from another thread. */
#ifndef QARNIMGPROC_H
#define QARNIMGPROC_H

#include "QarnBase.h"

#ifdef __cplusplus
#define LUMOIMGPROC_API extern "C" __attribute__((visibility("default")))
#else
#define LUMOIMGPROC_API __attribute__((visibility("default")))
#endif

/* Result codes beside the base ones: 7 not supported, 9 engine program missing, 10 engine
 * library failed to load. */
enum { LUMO_OCR_ERR_START = 0x3002, LUMO_OCR_ERR_RECOGNITION = 0x3003 };

/* OCRTYPE: the engine. */
typedef LumoUInt OCRTYPE;
enum { OCR_TYPE_AUTO = 0, OCR_TYPE_PELLAM = 1, OCR_TYPE_TESSERACT = 2, OCR_TYPE_YUNMAI = 3 };

/* OCROUTTYPE: the output document type; 0 takes it from the output file name. */
typedef LumoUInt OCROUTTYPE;
enum {
    OCR_OUT_FROM_NAME = 0,
    OCR_OUT_RTF = 1,
    OCR_OUT_XLS = 2,
    OCR_OUT_TXT = 3,
    OCR_OUT_PDF = 4,
    OCR_OUT_OFD = 5,
    OCR_OUT_PPT = 6,
    OCR_OUT_DOC = 7,
    OCR_OUT_XML = 8,
    OCR_OUT_HTML = 9,
    OCR_OUT_CSV = 10
};

/* TEXTDIRECT: what the page needs to be upright. 2: a quarter turn counter-clockwise; 3: a
 * quarter turn clockwise. */
typedef LumoUInt TEXTDIRECT;
enum {
    TEXT_DIRECT_UPRIGHT = 1,
    TEXT_DIRECT_TURN_LEFT = 2,
    TEXT_DIRECT_TURN_RIGHT = 3,
    TEXT_DIRECT_UPSIDE_DOWN = 4
};

typedef void (*LumoOCRProgressFunc)(int32_t progress, void* param);

/* A recognition result: one NUL-terminated text block in the ANSI code page per image. */
typedef struct LumoOCRRetRecord* LumoOCRRet;

#ifdef __cplusplus
/* The engine adapter; a manager handle is the adapter object itself. The operations keep this
 * slot order. */
class LumoOCRBase {
public:
    virtual ~LumoOCRBase() = default;
    virtual LumoUInt Init() = 0;
    virtual LumoUInt Deinit() = 0;
    virtual LumoUInt ImageOCR(LumoImage image, LumoOCRRet* result) = 0;
    virtual LumoUInt ImageOCRToFile(LumoImage image, LumoUInt outType, const char* outFile) = 0;
    virtual LumoUInt ImageTextDirectOCR(LumoImage image, LumoUInt* direction) = 0;
    virtual LumoUInt AddToImageList(LumoImage image) = 0;
    virtual LumoUInt ClearImageList() = 0;
    virtual LumoUInt ImageListOCRToFile(LumoUInt outType, const char* outFile,
                                        LumoOCRProgressFunc progress, void* param) = 0;
    virtual LumoUInt StopOcr() = 0;
};
typedef LumoOCRBase* LumoOCRMgr;
#else
typedef struct LumoOCRBase* LumoOCRMgr;
#endif

/* Type above 3 or a null out pointer: 3. Type 0 tries the host engine, Pellam, then Tesseract.
 * On failure nothing is written and the last engine start result is returned. */
LUMOIMGPROC_API LumoUInt LumoImgProc_CreateOCRMgr(LumoUInt type, LumoOCRMgr* mgr);
/* A failing engine release is returned and the manager stays alive. */
LUMOIMGPROC_API LumoUInt LumoImgProc_DestroyOCRMgr(LumoOCRMgr mgr);
LUMOIMGPROC_API LumoUInt LumoImgProc_ImageOCR(LumoOCRMgr mgr, LumoImage image, LumoOCRRet* result);
LUMOIMGPROC_API LumoUInt LumoImgProc_ImageOCRToFile(LumoOCRMgr mgr, LumoImage image,
                                                    LumoUInt outType, const char* outFile);
/* The direction keeps the caller's value when the engine finds none. */
LUMOIMGPROC_API LumoUInt LumoImgProc_ImageTextDirectOCR(LumoOCRMgr mgr, LumoImage image,
                                                        LumoUInt* direction);
LUMOIMGPROC_API LumoUInt LumoImgProc_AddToImageOCRList(LumoOCRMgr mgr, LumoImage image);
LUMOIMGPROC_API LumoUInt LumoImgProc_ClearImageOCRList(LumoOCRMgr mgr);
/* An empty list gives 1 before the type and name are looked at. */
LUMOIMGPROC_API LumoUInt LumoImgProc_ImageListOCRToFile(LumoOCRMgr mgr, LumoUInt outType,
                                                        const char* outFile,
                                                        LumoOCRProgressFunc progress, void* param);
LUMOIMGPROC_API LumoUInt LumoImgProc_StopOcr(LumoOCRMgr mgr);
/* The Tesseract language data the engines need for the current languages (the page direction's
 * "osd" and the text languages) that their data folder lacks, joined by "+" ("" when none is
 * missing), and that folder. 3 when an argument is null or a text does not fit its buffer. */
LUMOIMGPROC_API LumoUInt LumoImgProc_GetMissingOCRData(char* languages, LumoUInt languagesSize,
                                                       char* folder, LumoUInt folderSize);
LUMOIMGPROC_API LumoUInt LumoImgProc_GetOCRRetBlockCount(LumoOCRRet result, LumoUInt* count);
/* The text stays valid until the result is destroyed. */
LUMOIMGPROC_API LumoUInt LumoImgProc_GetOCRRetBlockText(LumoOCRRet result, LumoUInt index,
                                                        const char** text);
LUMOIMGPROC_API LumoUInt LumoImgProc_DestroyOCRRet(LumoOCRRet result);

/* The output type of a file name by the text from its last '.', ignoring case; 0 for a null
 * name, a name without '.' or a suffix not known. 3 for a null out pointer, else 0. */
LUMOIMGPROC_API LumoUInt GetOcrOutTypeFromFileName(const char* fileName, LumoUInt* outType);

#endif
