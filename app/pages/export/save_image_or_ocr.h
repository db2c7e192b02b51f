// Writing one page image to a file: as an image in the format of the file's extension, or
// recognised into a document of that type. Each write goes to a fresh name beside the target and
// is renamed over it only once complete, so a failed write keeps the file that was there.
#ifndef QARN_APP_PAGES_SAVE_IMAGE_OR_OCR_H
#define QARN_APP_PAGES_SAVE_IMAGE_OR_OCR_H

#include <QString>
#include <atomic>
#include <functional>
#include <string>

#include "QarnBase.h"
#include "QarnImgFmt.h"

// The TIFF compression code of a page: for black-and-white pages (type 1) choice 1 gives LZW,
// 2 CCITT Group 4; for the others 1 LZW, 2 JPEG; any other choice no compression.
LumoUInt tiffCompressionFor(LumoUInt imageType, int choiceBW, int choiceColor);

// The generic save settings of a page from the five write settings.
LumoImgFmtSaveInfo pageSaveInfo(LumoImage image, int jpegQuality, int jp2Ratio, int tiffCompBW,
                                int tiffCompClr, int tiffQuality);

// A name in the target's folder that no file has, with the target's extension, for a complete
// write to be renamed over the target.
std::string siblingTempName(const std::string& target);

// Runs write(tempName) and renames the written file over target; a failure removes what the
// write left and keeps the target as it was. Answers write's result, or 4 when the folder cannot
// take the file.
LumoUInt writeReplacing(const std::string& target,
                        const std::function<LumoUInt(const std::string& tempName)>& write);

// Writes the image to the target (8-bit path in the local code page). Without OCR as an image
// with the save settings (null: the format's defaults); with OCR recognised into a document of
// the extension's type, through the command-line OCR run first when the interface language is
// Vietnamese or Traditional Chinese. A raised stop flag ends the command-line run.
LumoUInt saveImageOrOcr(LumoImage image, const LumoImgFmtSaveInfo* info, bool ocr,
                        const std::string& target, const std::atomic<bool>* stop = nullptr);

// The command-line OCR run from an image file into a document: 0 on success. Until that run is
// built in, the hook answers "not available" and the OCR manager writes the document.
using CommandLineOcr =
    std::function<LumoUInt(const std::string& image, const std::string& output,
                           const std::string& language, const std::atomic<bool>* stop)>;
void setCommandLineOcr(CommandLineOcr run);
LumoUInt runCommandLineOcr(const std::string& image, const std::string& output,
                           const std::string& language, const std::atomic<bool>* stop);
// "vie" for code page 1258, "chi_tra" for 950, empty for the others.
std::string commandLineOcrLanguage();

#endif
