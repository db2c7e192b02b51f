// A host program for the data source's tests: loads one source by path and, as a manager would,
// asks its identity, hands it the entry points and opens and closes it, printing each answer.
//
//   twainds-host SOURCE.ds [CYCLES] [leave-open]
// With "leave-open" the last open is not closed: the source is unloaded while open.
#include <dlfcn.h>
#include <qarn_twain/twain.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

TW_UINT16 manager_entry(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF) {
    return TWRC_SUCCESS;
}

TW_UINT16 condition(DSENTRYPROC entry, TW_IDENTITY* app) {
    TW_STATUS status{};
    entry(app, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    return status.ConditionCode;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: twainds-host SOURCE.ds [CYCLES]\n");
        return 2;
    }
    int cycles = argc > 2 ? std::atoi(argv[2]) : 1;
    bool leave_open = argc > 3 && std::strcmp(argv[3], "leave-open") == 0;
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "twainds-host: %s\n", dlerror());
        return 1;
    }
    auto entry = reinterpret_cast<DSENTRYPROC>(dlsym(library, "DS_Entry"));
    if (!entry) return 1;
    TW_IDENTITY app{};
    app.Id = 1;
    app.ProtocolMajor = 2;
    app.ProtocolMinor = 4;
    app.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
    std::strcpy(app.ProductName, "twainds-host");
    TW_IDENTITY source{};
    TW_UINT16 rc = entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_GET, &source);
    std::printf("identity rc=%u name=%s family=%s\n", rc, source.ProductName, source.ProductFamily);
    int failures = rc == TWRC_SUCCESS ? 0 : 1;
    for (int i = 0; i < cycles; ++i) {
        TW_ENTRYPOINT points{};
        points.Size = sizeof points;
        points.DSM_Entry = &manager_entry;
        entry(&app, DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &points);
        source.Id = 2;
        rc = entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source);
        std::printf("open rc=%u cc=%u\n", rc, rc == TWRC_SUCCESS ? 0 : condition(entry, &app));
        if (rc != TWRC_SUCCESS) {
            ++failures;
            continue;
        }
        if (leave_open && i == cycles - 1) break;
        rc = entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source);
        std::printf("close rc=%u\n", rc);
        if (rc != TWRC_SUCCESS) ++failures;
    }
    dlclose(library);
    return failures == 0 ? 0 : 1;
}
