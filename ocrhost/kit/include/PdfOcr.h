/* The OCR kit that OcrHost runs: one recognition of a set of images per call.
 *
 * Ymocr_lumo gives 1 on success. The inputs are count slots of 512 bytes, each a NUL-terminated
 * image path. Of the nine output paths at most one is set (mode 2 of the host); with none set the
 * call recognises text into result (UTF-8, at most YMOCR_RESULT_SIZE - 1 bytes and a NUL) and the
 * clockwise angle in degrees that rights the first page into *angle (0, 90, 180 or 270). The
 * progress callback gets 0 to 100 over the whole set. ym_cancel, from another thread, makes the
 * running call stop early; it then gives 0. */
#ifndef PDFOCR_H
#define PDFOCR_H

#ifdef __cplusplus
#define PDFOCR_API extern "C" __attribute__((visibility("default")))
#else
#define PDFOCR_API __attribute__((visibility("default")))
#endif

enum { YMOCR_PATH_SLOT = 512, YMOCR_RESULT_SIZE = 20971520 };

typedef void (*YmocrProgressFunc)(int progress);

PDFOCR_API int Ymocr_lumo(const char* dataFolder, const char* configFile, int engine, int layout,
                          int reserved, const char (*inputs)[YMOCR_PATH_SLOT], int count,
                          const char* pdfPath, const char* txtPath, int pageMode, int* pageCount,
                          const char* docPath, const char* xlsPath, const char* ofdPath,
                          const char* xmlPath, const char* htmlPath, const char* csvPath,
                          const char* pptPath, int* angle, char* result,
                          YmocrProgressFunc progress);
PDFOCR_API void ym_cancel(void);

#endif
