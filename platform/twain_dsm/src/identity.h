// Identity records: bounded reading of their texts and the rules a source identity must meet to
// be listed for an application.
#ifndef QARN_TWAIN_DSM_IDENTITY_H
#define QARN_TWAIN_DSM_IDENTITY_H

#include <qarn_twain/twain.h>

#include <cstddef>
#include <string>
#include <vector>

namespace qarn::twain {

// True when the text holds a NUL within its `size` bytes.
bool text_bounded(const char* text, size_t size);

// True when every text of the identity (Info, Manufacturer, ProductFamily, ProductName) ends
// within its field.
bool identity_texts_bounded(const TW_IDENTITY& identity);

enum class IdentityVerdict {
    accepted,
    unterminated_text,  // a text runs past its field
    missing_groups,     // SupportedGroups lacks DG_CONTROL or DG_IMAGE
    unknown_protocol,   // not protocol 2.4 or later 2.x (the older 64-bit layout differs)
    no_shared_group,    // shares no data group but DG_CONTROL with the application
};

IdentityVerdict check_source_identity(const TW_IDENTITY& source, const TW_IDENTITY& app);
const char* verdict_name(IdentityVerdict verdict);

struct ListedSource {
    std::string path;
    TW_IDENTITY identity;  // as the source gave it, Id 0
};

// Loads each source file, asks its identity (DS_Entry DG_CONTROL / DAT_IDENTITY / MSG_GET with
// the application's identity as origin), unloads it again and keeps the accepted ones in order.
std::vector<ListedSource> list_sources(const std::vector<std::string>& files,
                                       const TW_IDENTITY& app);

}  // namespace qarn::twain

#endif
