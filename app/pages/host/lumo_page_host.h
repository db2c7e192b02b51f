// What the page dialogs ask of the application that opens them: new page files in the run's
// cache, the settings file and the texts of result codes. The main window implements it; the
// page tests give a fake of their own.
#ifndef QARN_PAGES_LUMO_PAGE_HOST_H
#define QARN_PAGES_LUMO_PAGE_HOST_H

#include <QString>

#include "QarnBase.h"

class LumoPageHost {
public:
    virtual ~LumoPageHost() = default;

    // A new, unused path in the cache folder of the current run for a page image: ".bmp" for a
    // 1-bit image, else ".jpg"; creates the run's folder. Called on worker threads, so it reads
    // only what does not change while a dialog runs. Empty when no name can be made.
    virtual QString getCacheFileName(LumoImage image) = 0;

    // config.ini: a missing file, section or key gives the default.
    virtual QString getCfgValueString(const char* section, const char* key,
                                      const QString& defaultValue) = 0;
    virtual int getCfgValueInt(const char* section, const char* key, int defaultValue) = 0;
    virtual bool saveCfgValueString(const char* section, const char* key, const QString& value) = 0;

    // The translated text of a base result code ("Failed" for codes without one of their own).
    virtual QString getResultMessage(int code) = 0;
};

#endif
