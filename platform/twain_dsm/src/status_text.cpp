/*
 * Looks a condition code up in a constant table and returns its English sentence, or one of two
 * generic sentences when the code is not listed. The results are string literals: callers may keep
 * the pointers and must not free them.
 */
#include "status_text.h"

namespace qarn::twain {
namespace {

struct ConditionText {
    TW_UINT16 code;
    const char* text;
};

// The lookup takes the first match, so the order is free as long as no code stands here twice.
constexpr ConditionText kTexts[] = {
    {TWCC_SUCCESS, "It worked."},
    {TWCC_BUMMER, "Failure due to unknown causes."},
    {TWCC_LOWMEMORY, "Not enough memory to perform the operation."},
    {TWCC_NODS, "No data source."},
    {TWCC_MAXCONNECTIONS, "The data source is connected to the maximum number of applications."},
    {TWCC_OPERATIONERROR, "The data source or the manager reported an error."},
    {TWCC_BADCAP, "Unknown capability."},
    {TWCC_BADPROTOCOL, "Unrecognised triplet."},
    {TWCC_BADVALUE, "Data parameter out of range."},
    {TWCC_SEQERROR, "Message out of the expected sequence."},
    {TWCC_BADDEST, "Unknown destination in the manager's call."},
    {TWCC_CAPUNSUPPORTED, "Capability not supported by the source."},
    {TWCC_CAPBADOPERATION, "Operation not supported by the capability."},
    {TWCC_CAPSEQERROR, "Capability depends on another capability."},
    {TWCC_DENIED, "File system operation denied."},
    {TWCC_FILEEXISTS, "The file already exists."},
    {TWCC_FILENOTFOUND, "File not found."},
    {TWCC_NOTEMPTY, "The folder is not empty."},
    {TWCC_PAPERJAM, "The feeder is jammed."},
    {TWCC_PAPERDOUBLEFEED, "The feeder detected multiple pages."},
    {TWCC_FILEWRITEERROR, "Error writing the file."},
    {TWCC_CHECKDEVICEONLINE, "The device went offline."},
    {TWCC_INTERLOCK, "The device's cover or interlock is open."},
    {TWCC_DAMAGEDCORNER, "The device detected a damaged corner."},
    {TWCC_FOCUSERROR, "The device detected a focus error."},
    {TWCC_DOCTOOLIGHT, "The device detected a document too light."},
    {TWCC_DOCTOODARK, "The device detected a document too dark."},
    {TWCC_NOMEDIA, "The feeder has no paper."},
};

}  // namespace

const char* condition_text(TW_UINT16 condition) {
    for (const ConditionText& entry : kTexts)
        if (entry.code == condition) return entry.text;
    // TWAIN leaves the codes from 0x8000 up to the sources for conditions of their own. So 0x8001
    // gets the first text, while an unlisted code below, such as 0x7FFF, gets the second.
    return condition >= 0x8000 ? "Condition specific to the data source." : "Unknown condition.";
}

}  // namespace qarn::twain
