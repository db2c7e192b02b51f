// The exported entry point.
#include "manager.h"
#include "qarn_twain_dsm/twain_dsm.h"

QARN_TWAIN_DSM_API TW_UINT16 DSM_Entry(pTW_IDENTITY pOrigin, pTW_IDENTITY pDest, TW_UINT32 DG,
                                       TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData) {
    // Passes the arguments through unchanged; the one shared manager is built by the first call
    // that gets here.
    return qarn::twain::Manager::instance().entry(pOrigin, pDest, DG, DAT, MSG, pData);
}
