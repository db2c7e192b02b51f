/* The TWAIN manager of this system (libQarnTwainDsm.so): the one entry point applications call
 * and sources call back, as a Linux TWAIN manager provides it.
 *
 * Applications open the manager (DG_CONTROL / DAT_PARENT / MSG_OPENDSM), list the sources
 * (DAT_IDENTITY MSG_GETFIRST, MSG_GETNEXT, MSG_GETDEFAULT, MSG_USERSELECT, which picks the default
 * without asking), open one (MSG_OPENDS) and send it triplets with the source's identity as the
 * destination. Sources are the regular files whose name contains ".ds" in the sources folders,
 * searched recursively, symbolic links skipped: the folders named by $QARN_TWAIN_DS_PATH
 * (separated by ":"), else by the setting "SourceFolders" of section "TWAIN" in the registry file
 * ($QARN_REGISTRY, else /etc/qarn/registry.ini), else /usr/local/lib/twain and the "twain" folder
 * beside this library.
 *
 * A source's DAT_NULL notifications (MSG_XFERREADY, MSG_CLOSEDSREQ, MSG_CLOSEDSOK,
 * MSG_DEVICEEVENT) go to the callback the application registered for it (DAT_CALLBACK or
 * DAT_CALLBACK2 / MSG_REGISTER_CALLBACK), on the thread the source sent them from, with the
 * source's identity as origin, the application's as destination, DG_CONTROL / DAT_NULL / the
 * message and the callback's RefCon as data. Without a callback they wait (at most 64 per
 * source) for the application's next DAT_EVENT / MSG_PROCESSEVENT to that source, which answers
 * TWRC_DSEVENT with the message. DG_CONTROL / DAT_ENTRYPOINT / MSG_GET hands out the
 * memory entry points, whose handles the TWAIN kit's handle table counts. */
#ifndef QARN_TWAIN_DSM_H
#define QARN_TWAIN_DSM_H

#include <qarn_twain/twain.h>

#ifdef __cplusplus
#define QARN_TWAIN_DSM_API extern "C" __attribute__((visibility("default")))
#else
#define QARN_TWAIN_DSM_API __attribute__((visibility("default")))
#endif

QARN_TWAIN_DSM_API TW_UINT16 DSM_Entry(pTW_IDENTITY pOrigin, pTW_IDENTITY pDest, TW_UINT32 DG,
                                       TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData);

#endif
