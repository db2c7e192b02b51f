/*
 * Decides which source files an application gets to see. list_sources loads one file after
 * another, asks for its identity and passes the answer to check_source_identity, whose verdict
 * either keeps the source or is logged as the reason for skipping it. A file that fails is passed
 * over and the search goes on.
 */
#include "identity.h"

#include <cstring>

#include "dsm_log.h"
#include "source_library.h"

namespace qarn::twain {

bool text_bounded(const char* text, size_t size) {
    return std::memchr(text, '\0', size) != nullptr;
}

bool identity_texts_bounded(const TW_IDENTITY& identity) {
    return text_bounded(identity.Version.Info, sizeof identity.Version.Info) &&
           text_bounded(identity.Manufacturer, sizeof identity.Manufacturer) &&
           text_bounded(identity.ProductFamily, sizeof identity.ProductFamily) &&
           text_bounded(identity.ProductName, sizeof identity.ProductName);
}

IdentityVerdict check_source_identity(const TW_IDENTITY& source, const TW_IDENTITY& app) {
    // This comes first because accepted texts are later printed with "%s" and compared with
    // strcmp, which both need the NUL.
    if (!identity_texts_bounded(source)) return IdentityVerdict::unterminated_text;
    const TW_UINT32 needed = DG_CONTROL | DG_IMAGE;
    if ((source.SupportedGroups & needed) != needed) return IdentityVerdict::missing_groups;
    if (source.ProtocolMajor != 2 || source.ProtocolMinor < 4)
        return IdentityVerdict::unknown_protocol;
    // DG_MASK drops the flag bits and DG_CONTROL is taken out, so neither counts as common ground.
    // A source with control and image (3) and an application with control alone (1) share 3 & 1 =
    // 1, which leaves 0 and is refused.
    const TW_UINT32 shared = source.SupportedGroups & app.SupportedGroups & DG_MASK & ~DG_CONTROL;
    if (shared == 0) return IdentityVerdict::no_shared_group;
    return IdentityVerdict::accepted;
}

const char* verdict_name(IdentityVerdict verdict) {
    switch (verdict) {
        case IdentityVerdict::accepted:
            return "accepted";
        case IdentityVerdict::unterminated_text:
            return "a text runs past its field";
        case IdentityVerdict::missing_groups:
            return "lacks DG_CONTROL or DG_IMAGE";
        case IdentityVerdict::unknown_protocol:
            return "protocol version not 2.4 or later 2.x";
        case IdentityVerdict::no_shared_group:
            return "shares no data group with the application";
    }
    return "?";
}

std::vector<ListedSource> list_sources(const std::vector<std::string>& files,
                                       const TW_IDENTITY& app) {
    std::vector<ListedSource> listed;
    for (const std::string& path : files) {
        std::shared_ptr<SourceLibrary> library = SourceLibrary::load(path);
        if (!library) continue;
        // A fresh copy for each source, so what one source writes into its origin does not reach
        // the next.
        TW_IDENTITY origin = app;
        TW_IDENTITY identity{};
        TW_UINT16 rc = library->call(&origin, DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity);
        library.reset();
        if (rc != TWRC_SUCCESS) {
            dsm_log_warn("source '%s' refused its identity (return code %u)", path.c_str(), rc);
            continue;
        }
        IdentityVerdict verdict = check_source_identity(identity, app);
        if (verdict != IdentityVerdict::accepted) {
            dsm_log_warn("source '%s' skipped: %s", path.c_str(), verdict_name(verdict));
            continue;
        }
        // The source's own number is dropped; open_ds assigns the Id that the manager's tables
        // use.
        identity.Id = 0;
        dsm_log_debug("source '%s': '%s'", path.c_str(), identity.ProductName);
        listed.push_back({path, identity});
    }
    return listed;
}

}  // namespace qarn::twain
