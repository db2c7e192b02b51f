// Saves a picture of the scan-into-folder scheme dialog with a user scheme selected:
// build/artifacts/app/aquire_into_dialog.png (run on a display, under xvfb-run).
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QPixmap>

#include "app_config.h"
#include "aquire_into.h"
#include "support/shell_session.h"

using namespace qarn::app;
using namespace qarn::app::test;

// Writes two scheme names and the settings of the first into a fresh configuration, then opens the
// dialog and saves its picture. The settings come before the dialog's construction, so they are
// there whenever it reads them. Events run for half a second between show and grab, which gives
// layout and painting time to finish. The size check only rules out a nearly empty picture; no
// pixels are compared.
TEST(Screenshot, SchemeDialog) {
    useFreshFolders();
    ASSERT_TRUE(saveCfgValueString("aquire", "cfgNameList", "Invoices,Letters"));
    ASSERT_TRUE(saveCfgValueString("aquire", "currentKeyName", "Invoices"));
    saveCfgValueString("Invoices", "aquireIntoPath", "/home/user/Documents/Invoices/");
    saveCfgValueString("Invoices", "namePrefix", "Invoice");
    saveCfgValueString("Invoices", "format", "OCR->PDF - Portable Document Format(*.pdf)");
    saveCfgValueBool("Invoices", "multiFile", true);
    saveCfgValueBool("Invoices", "multiAll", false);
    saveCfgValueBool("Invoices", "multiCustom", true);
    saveCfgValueInt("Invoices", "multiPages", 3);
    saveCfgValueBool("Invoices", "subFolderByTime", true);

    Dialog_AquireInto dialog(-1);
    dialog.show();
    runEventsFor(std::chrono::milliseconds(500));
    const QString folder = QString::fromUtf8(envOrFail("QARN_ARTIFACTS").c_str());
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + "/aquire_into_dialog.png";
    ASSERT_TRUE(dialog.grab().save(file));
    EXPECT_GT(QFileInfo(file).size(), 5000);
}
