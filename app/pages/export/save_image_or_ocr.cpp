/*
 * Saves a page image, or the document recognised from it, so that the target changes only by a
 * rename after a successful write. saveImageOrOcr wraps the chosen writer in a lambda and hands it
 * to writeReplacing, which picks the temporary name, runs the writer, then renames or removes the
 * result. Recognition tries the installed hook when commandLineOcrLanguage names a language, and
 * turns to the OCR manager when that brings no success. The hook is shared by the whole process.
 */
#include "export/save_image_or_ocr.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QRandomGenerator>
#include <cstdio>

#include "QarnImgProc.h"
#include "QarnYuYanBao.h"

LumoUInt tiffCompressionFor(LumoUInt imageType, int choiceBW, int choiceColor) {
    constexpr LumoUInt kNone = 1, kG4 = 4, kLzw = 5, kJpeg = 7;
    const bool bw = imageType == LUMO_IMAGE_BINARY;
    const int choice = bw ? choiceBW : choiceColor;
    if (choice == 1) return kLzw;
    // Choice 2 splits by page type because Group 4 codes only bilevel pixels: it gives 4 for a
    // binary page and 7 for the others.
    if (choice == 2) return bw ? kG4 : kJpeg;
    return kNone;
}

LumoImgFmtSaveInfo pageSaveInfo(LumoImage image, int jpegQuality, int jp2Ratio, int tiffCompBW,
                                int tiffCompClr, int tiffQuality) {
    LumoImageInfo info{};
    LumoBase_GetImageInfo(image, &info);
    LumoImgFmtSaveInfo save{};
    save.jpegQuality = LumoUInt(jpegQuality);
    save.tiffCompression = tiffCompressionFor(info.type, tiffCompBW, tiffCompClr);
    save.tiffJpegQuality = LumoUInt(tiffQuality);
    save.jp2Rate = float(jp2Ratio);
    return save;
}

std::string siblingTempName(const std::string& target) {
    const size_t slash = target.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    // The dot is looked for in the name alone, so one in the folder starts no extension: /a.b/scan
    // has the stem scan and an empty extension, while /a/scan.tif can become
    // /a/.scan.0000beef.tif.
    const std::string name = target.substr(folder.size());
    const size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
    for (;;) {
        char tag[16];
        std::snprintf(tag, sizeof tag, "%08x", QRandomGenerator::global()->generate());
        std::string candidate = folder + "." + stem + "." + tag + ext;
        struct stat st;
        // lstat also sees a dangling link, which stat would report as missing. An lstat error of
        // whatever kind counts as a free name, so a missing folder cannot keep the loop going.
        if (lstat(candidate.c_str(), &st) != 0) return candidate;
    }
}

LumoUInt writeReplacing(const std::string& target,
                        const std::function<LumoUInt(const std::string& tempName)>& write) {
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return LUMO_ERR_FILE_ACCESS;
    const std::string temp = siblingTempName(target);
    LumoUInt ret = write(temp);
    // Both names lie in one folder, so rename can swap the file in as a single step.
    if (ret == LUMO_OK && std::rename(temp.c_str(), target.c_str()) != 0)
        ret = LUMO_ERR_FILE_ACCESS;
    if (ret != LUMO_OK) ::unlink(temp.c_str());
    return ret;
}

namespace {

// Built on first use. Replacing the hook later takes no lock, so set it while no OCR runs on
// another thread.
CommandLineOcr& commandLineOcr() {
    static CommandLineOcr run;
    return run;
}

LumoUInt ocrWithManager(LumoImage image, const std::string& target) {
    LumoOCRMgr mgr = nullptr;
    const LumoUInt created = LumoImgProc_CreateOCRMgr(0, &mgr);
    // Success without a manager must still answer an error, or writeReplacing would go on to
    // rename a file that was not written.
    if (created != LUMO_OK || !mgr) return created != LUMO_OK ? created : LumoUInt(0x3001);
    const LumoUInt ret = LumoImgProc_ImageOCRToFile(mgr, image, 0, target.c_str());
    LumoImgProc_DestroyOCRMgr(mgr);
    return ret;
}

LumoUInt ocrToFile(LumoImage image, const std::string& target, const std::atomic<bool>* stop) {
    const std::string language = commandLineOcrLanguage();
    if (!language.empty()) {
        char temp[260] = {};
        if (LumoBase_GetTmpFileName("bmp", temp, sizeof temp) == LUMO_OK &&
            LumoImgFmt_SaveImage(image, 0, nullptr, temp) == LUMO_OK) {
            const LumoUInt ret = runCommandLineOcr(temp, target, language, stop);
            ::unlink(temp);
            // Any other result falls through to the manager, which then writes to the same name.
            if (ret == LUMO_OK) return LUMO_OK;
        }
    }
    return ocrWithManager(image, target);
}

}  // namespace

void setCommandLineOcr(CommandLineOcr run) { commandLineOcr() = std::move(run); }

LumoUInt runCommandLineOcr(const std::string& image, const std::string& output,
                           const std::string& language, const std::atomic<bool>* stop) {
    // Calling an empty std::function throws, so an unset hook answers an error code, which sends
    // ocrToFile on to the manager.
    if (!commandLineOcr()) return LUMO_ERR_NOT_FOUND;
    return commandLineOcr()(image, output, language, stop);
}

std::string commandLineOcrLanguage() {
    switch (lang_get_cur_code_page()) {
        case 1258:
            return "vie";
        case 950:
            return "chi_tra";
        default:
            return std::string();
    }
}

LumoUInt saveImageOrOcr(LumoImage image, const LumoImgFmtSaveInfo* info, bool ocr,
                        const std::string& target, const std::atomic<bool>* stop) {
    return writeReplacing(target, [&](const std::string& temp) {
        if (!ocr) return LumoImgFmt_SaveImage(image, 0, info, temp.c_str());
        return ocrToFile(image, temp, stop);
    });
}
