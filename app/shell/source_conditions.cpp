/*
 * Turns the condition code of a failed scanner operation into a sentence for the user. One table
 * pairs codes with English texts, and sourceConditionText() searches it and translates the match
 * when asked, while sourceConditions() exposes the whole table. The codes come from three number
 * ranges: TWAIN's own conditions, low driver or SANE statuses moved up by TWCC_CUSTOMBASE, and USB
 * and device statuses used unshifted. A new entry has to be written in the form in which the
 * source delivers its code, or the search will not find it.
 */
#include "source_conditions.h"

#include <QCoreApplication>

#include "QarnScannerQd.h"
#include "qarn_twain/twain.h"

namespace qarn::app {

namespace {

// A driver status below 0x5B00 as the source passes it on: moved into the custom range.
constexpr LumoUInt custom(LumoUInt status) { return TWCC_CUSTOMBASE + status; }

// At run time QT_TRANSLATE_NOOP yields just the literal, so the table stores the untranslated
// English text and nothing is translated while it is being built, before any translator could be
// installed. The context "MainWindow" is the same one that sourceConditionText() passes to
// translate(); the two have to stay equal, since Qt looks a text up by its context as well as its
// wording.
#define CONDITION_TEXT(text) QT_TRANSLATE_NOOP("MainWindow", text)

// TWCC_CUSTOMBASE is 0x8000 in TWAIN, so custom(2) is 0x8002 and reads "the scan was cancelled",
// while a bare 2 is looked up among TWAIN's own conditions. Different codes may share a text: an
// open cover can arrive as TWCC_INTERLOCK, custom(8) or SCANNER_ERR_DEVICE_COVER_OPENNED. The
// English wording is also the key of its translation, so changing a sentence here separates it
// from existing translations until they are updated too.
const std::vector<SourceCondition> kSourceConditions = {
    // TWAIN's conditions.
    {TWCC_BUMMER, CONDITION_TEXT("the scanner reported a failure without naming it")},
    {TWCC_LOWMEMORY, CONDITION_TEXT("there is not enough memory")},
    {TWCC_NODS, CONDITION_TEXT("the scanner is no longer connected")},
    {TWCC_MAXCONNECTIONS, CONDITION_TEXT("the scanner is in use by another program")},
    {TWCC_OPERATIONERROR, CONDITION_TEXT("the connection to the scanner failed")},
    {TWCC_BADCAP, CONDITION_TEXT("a setting is outside the range the scanner takes")},
    {TWCC_BADPROTOCOL, CONDITION_TEXT("the scanner does not support this")},
    {TWCC_BADVALUE, CONDITION_TEXT("a setting has a value the scanner does not take")},
    {TWCC_SEQERROR, CONDITION_TEXT("the scanner was not ready for this step")},
    {TWCC_DENIED, CONDITION_TEXT("access to the scanner was denied")},
    {TWCC_FILEEXISTS, CONDITION_TEXT("the file already exists")},
    {TWCC_FILENOTFOUND, CONDITION_TEXT("a file could not be opened")},
    {TWCC_FILEWRITEERROR, CONDITION_TEXT("a file could not be written")},
    {TWCC_PAPERJAM, CONDITION_TEXT("the paper jammed")},
    {TWCC_PAPERDOUBLEFEED, CONDITION_TEXT("a double feed was detected")},
    {TWCC_CHECKDEVICEONLINE, CONDITION_TEXT("the scanner is no longer connected")},
    {TWCC_INTERLOCK, CONDITION_TEXT("the scanner cover is open")},
    {TWCC_DAMAGEDCORNER, CONDITION_TEXT("a folded corner was detected")},
    {TWCC_FOCUSERROR, CONDITION_TEXT("the scanner could not focus")},
    {TWCC_DOCTOOLIGHT, CONDITION_TEXT("the document is too light")},
    {TWCC_DOCTOODARK, CONDITION_TEXT("the document is too dark")},
    {TWCC_NOMEDIA, CONDITION_TEXT("the feeder is empty")},
    // The SANE statuses without a TWAIN condition of their own.
    {custom(2), CONDITION_TEXT("the scan was cancelled")},
    {custom(3), CONDITION_TEXT("the scanner is busy")},
    {custom(5), CONDITION_TEXT("the scanner has no more images")},
    {custom(8), CONDITION_TEXT("the scanner cover is open")},
    // The driver's statuses below the USB failures.
    {custom(SCANNER_ERR_USER_CANCELED), CONDITION_TEXT("the scan was cancelled")},
    {custom(SCANNER_ERR_NOT_OPEN), CONDITION_TEXT("the scanner is not open")},
    {custom(SCANNER_ERR_NOT_START), CONDITION_TEXT("the scan has not started")},
    {custom(SCANNER_ERR_NOT_ANY_MORE), CONDITION_TEXT("the scanner has no more images")},
    {custom(SCANNER_ERR_NO_DATA), CONDITION_TEXT("the scanner has no more images")},
    {custom(SCANNER_ERR_TIMEOUT), CONDITION_TEXT("the scanner did not answer in time")},
    {custom(SCANNER_ERR_CREATE_FILE_FAILED), CONDITION_TEXT("a file could not be created")},
    {custom(SCANNER_ERR_DATA_DAMAGED), CONDITION_TEXT("the data from the scanner was damaged")},
    {custom(SCANNER_ERR_LANG_PAK_LOST), CONDITION_TEXT("the driver's language pack is missing")},
    {custom(SCANNER_ERR_IMAGE_PROC_FATAL), CONDITION_TEXT("the image processing failed")},
    {custom(SCANNER_ERR_IMAGE_CORRECTION_FAIL), CONDITION_TEXT("the image correction failed")},
    {custom(SCANNER_ERR_IMAGE_ORDER), CONDITION_TEXT("the images came in the wrong order")},
    {custom(SCANNER_ERR_NOT_INIT), CONDITION_TEXT("the driver is not ready")},
    {custom(SCANNER_ERR_IMAGE_SHAKING), CONDITION_TEXT("a sheet moved while it was scanned")},
    // The USB failures and the device's statuses, as their own codes.
    {SCANNER_ERR_USB_INIT_FAILED, CONDITION_TEXT("the USB connection could not be set up")},
    {SCANNER_ERR_USB_REGISTER_PNP_FAILED, CONDITION_TEXT("the USB connection could not be set up")},
    {SCANNER_ERR_USB_CLAIM_INTERFACE_FAILED,
     CONDITION_TEXT("the scanner is in use by another program")},
    {SCANNER_ERR_DEVICE_BUSY, CONDITION_TEXT("the scanner is busy")},
    {SCANNER_ERR_DEVICE_SLEEPING, CONDITION_TEXT("the scanner is asleep; wake it up")},
    {SCANNER_ERR_DEVICE_COUNT_MODE, CONDITION_TEXT("the scanner is in counting mode")},
    {SCANNER_ERR_DEVICE_STOPPED, CONDITION_TEXT("the scan was stopped on the scanner")},
    {SCANNER_ERR_DEVICE_COVER_OPENNED, CONDITION_TEXT("the scanner cover is open")},
    {SCANNER_ERR_DEVICE_STAPLE_ON, CONDITION_TEXT("a staple was detected")},
    {SCANNER_ERR_DEVICE_PAPER_SKEW, CONDITION_TEXT("a sheet went in skewed")},
    {SCANNER_ERR_DEVICE_SIZE_CHECK, CONDITION_TEXT("a sheet does not have the set size")},
    {SCANNER_ERR_DEVICE_NO_IMAGE, CONDITION_TEXT("the scanner delivered no image")},
    {SCANNER_ERR_DEVICE_SCANN_ERROR, CONDITION_TEXT("the scanner reported a scanning fault")},
    {SCANNER_ERR_DEVICE_PC_BUSY, CONDITION_TEXT("the computer could not take the images in time")},
    {SCANNER_ERR_DEVICE_AUTO_FAIL_OVER, CONDITION_TEXT("the scanner is calibrating itself")},
    {SCANNER_ERR_DEVICE_MAYBE_IS_HOLE, CONDITION_TEXT("a hole was detected in a sheet")},
    {SCANNER_ERR_DEVICE_DEVS_BOOTING, CONDITION_TEXT("the scanner is still starting up")},
    {SCANNER_ERR_DEVICE_UNKNOWN_STATUS, CONDITION_TEXT("the scanner is in an unknown state")},
    {SCANNER_ERR_DEVICE_LENS_DIRTY, CONDITION_TEXT("the scanner's glass is dirty; clean it")},
    {SCANNER_ERR_DEVICE_WRONG_FIRMWARE_INFO,
     CONDITION_TEXT("the scanner's firmware information is wrong")},
    {SCANNER_ERR_MOTO_TEMP_HIGH_TOP, CONDITION_TEXT("the scanner's motor is too hot; let it cool")},
    {SCANNER_ERR_MOTO_TEMP_HIGH_BOT, CONDITION_TEXT("the scanner's motor is too hot; let it cool")},
    {SCANNER_ERR_MOTO_TEMP_HIGH_ALL, CONDITION_TEXT("the scanner's motor is too hot; let it cool")},
    {SCANNER_ERR_LOST_CALI_DATA, CONDITION_TEXT("the scanner's calibration data is missing")},
    {SCANNER_ERR_RESOURCE_BUSY, CONDITION_TEXT("the scanner is busy")},
    {SCANNER_ERR_CHECK_IMAGE_COUNT,
     CONDITION_TEXT("the number of images does not match the sheets fed")},
};

#undef CONDITION_TEXT

}  // namespace

// The reference stays valid for the life of the program. The vector is filled during static
// initialisation, so static initialisers in other source files must not rely on it being ready.
const std::vector<SourceCondition>& sourceConditions() { return kSourceConditions; }

// Translates on each call, so the answer follows the translators installed at that moment; without
// a matching translation, Qt gives back the English text.
QString sourceConditionText(LumoUInt condition) {
    // A linear search in which the first match wins, so if a code were listed twice, the later
    // entry would never be shown.
    for (const SourceCondition& c : kSourceConditions)
        if (c.condition == condition) return QCoreApplication::translate("MainWindow", c.text);
    // An empty string means the code is not in the table. It cannot be confused with a match, as
    // no entry has an empty text, so callers can test for it and word the failure themselves.
    return QString();
}

}  // namespace qarn::app
