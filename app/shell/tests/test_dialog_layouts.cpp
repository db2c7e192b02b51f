// The application's dialogs in every language it ships, on Qt's offscreen platform: every
// label, button, list item, tab and group title has the room its text needs and no widget lies
// outside its window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTranslator>
#include <functional>
#include <memory>
#include <vector>

#include "layout_check.h"
#include "support/dialog_table.h"
#include "support/shell_session.h"

using namespace qarn::app;
using namespace qarn::app::test;

namespace {

// Chinese and English pictures under $QARN_ARTIFACTS/dialogs when it is set.
void savePicture(QWidget* w, const QString& name) {
    const QByteArray folder = qgetenv("QARN_ARTIFACTS");
    if (folder.isEmpty() || !(name.endsWith("zh_CN") || name.endsWith("zh_EN"))) return;
    const QString dir = QString::fromLocal8Bit(folder) + "/dialogs";
    QDir().mkpath(dir);
    w->grab().save(dir + "/" + name + ".png");
}

}  // namespace

TEST(DialogLayouts, EveryTextHasItsRoomInEveryLanguage) {
    useFreshFolders();
    qarn::testing::useDesktopFont();
    for (const char* language : {"zh_CN", "zh_TW", "zh_VN", "zh_EN"}) {
        QTranslator table;
        ASSERT_TRUE(table.load(QString(":translation/Scanner_%1.qm").arg(language))) << language;
        QCoreApplication::installTranslator(&table);
        for (const Opened& d : dialogs()) {
            std::unique_ptr<QWidget> dialog = d.make();
            dialog->show();
            for (const std::string& fault : qarn::testing::layoutFaults(dialog.get()))
                ADD_FAILURE() << d.name << " (" << language << "): " << fault;
            savePicture(dialog.get(), QString("%1_%2").arg(d.name, language));
            dialog->hide();
        }
        QCoreApplication::removeTranslator(&table);
    }
}
