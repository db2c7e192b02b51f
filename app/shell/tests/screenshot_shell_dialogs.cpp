// Saves pictures of the administrator's sign-in, the cache dialog and the About box in
// build/artifacts/app/ (run on a display, under xvfb-run).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>
#include <QTranslator>
#include <memory>

#include "admin_password.h"
#include "app_config.h"
#include "dialog_admin.h"
#include "dialog_clr_cache.h"
#include "main_window.h"
#include "support/shell_session.h"

using namespace qarn::app;
using namespace qarn::app::test;

namespace {

QString artifact(const char* name) {
    const QString folder = QString::fromUtf8(envOrFail("QARN_ARTIFACTS").c_str());
    EXPECT_TRUE(QDir().mkpath(folder));
    return folder + "/" + name;
}

void save(QWidget& widget, const char* name) {
    widget.show();
    runEventsFor(std::chrono::milliseconds(300));
    const QString file = artifact(name);
    ASSERT_TRUE(widget.grab().save(file));
    EXPECT_GT(QFileInfo(file).size(), 1000);
}

class Screenshot : public ::testing::Test {
protected:
    void SetUp() override {
        useFreshFolders();
        ASSERT_TRUE(english_.load(QString::fromUtf8(envOrFail("QARN_SHELL_ENGLISH").c_str())));
        QCoreApplication::installTranslator(&english_);
    }
    void TearDown() override { QCoreApplication::removeTranslator(&english_); }
    QTranslator english_;
};

}  // namespace

TEST_F(Screenshot, AdminSignIn) {
    Dialog_Admin dialog(hashAdminPassword("plovexan", 1000));
    dialog.findChild<QLineEdit*>("lineEdit")->setText("secret");
    save(dialog, "dialog_admin.png");
}

TEST_F(Screenshot, CacheDialog) {
    const QString run = getCachePath() + "0123456789abcdef0123456789abcdef/";
    ASSERT_TRUE(QDir().mkpath(run));
    QFile page(run + "page.jpg");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(QByteArray(1536, 'x'));
    page.close();
    Dialog_ClrCache dialog;
    save(dialog, "dialog_clr_cache.png");
}

TEST_F(Screenshot, AboutBox) {
    ScriptedPrompts quiet;                                // the start-up's "no device" box
    auto foreign = std::make_unique<ForeignBoxCloser>();  // the source's own boxes at start
    MainWindow window("english");
    foreign.reset();
    replacePrompts(nullptr);  // the About box itself is the real one
    bool saved = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            // The source's own boxes (no scanner here) are closed; the About box is saved.
            if (!box->windowTitle().startsWith("About")) {
                box->reject();
                continue;
            }
            timer.stop();
            saved = box->grab().save(artifact("about.png"));
            box->accept();
        }
    });
    timer.start(50);
    window.action("act_about")->trigger();
    replacePrompts(&quiet);
    EXPECT_TRUE(saved);
}
