// A test facility loaded into a TWAIN application with LD_PRELOAD: once the settings dialog of
// the settings library shows, it sets the options named in QARN_SETTINGS_HOOK (a list of
// "option=value" pairs separated by ";", values as the dialog lists them), saves a picture of
// the dialog from the X server when QARN_SETTINGS_HOOK_SHOT names a file, writes the texts the
// dialog shows into the file QARN_SETTINGS_HOOK_TEXTS names (one "object name<TAB>text" a line:
// window title, labels, buttons, list items and tabs), and presses Scan, as a user would,
// through the widgets' object names. Without QARN_SETTINGS_HOOK it does nothing.
// It reports what it did on standard error, prefixed "settings-hook:".
#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QSpinBox>
#include <QStringList>
#include <QTabBar>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

std::atomic<bool> done{false};

// How long the hook looks for the dialog: long enough for a thread-checked build on a loaded
// machine; the scripts' time limits are longer still.
constexpr int k_wait_seconds = 240;

QWidget* settings_dialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isEnabled() &&
            w->objectName() == QLatin1String("lumo_settingdialog"))
            return w;
    return nullptr;
}

bool set_option(QWidget* dialog, const QString& name, const QString& value) {
    QWidget* control = dialog->findChild<QWidget*>(name);
    if (auto* list = qobject_cast<QComboBox*>(control)) {
        const int index = list->findText(value);
        if (index < 0) {
            QStringList items;
            for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
            std::fprintf(stderr, "settings-hook: %s has no '%s' (%s)\n", qPrintable(name),
                         qPrintable(value), qPrintable(items.join(QStringLiteral(", "))));
            return false;
        }
        list->setCurrentIndex(index);
        return list->currentIndex() == index;
    }
    if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        spin->setValue(value.toInt());
        return spin->value() == value.toInt();
    }
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(control)) {
        spin->setValue(value.toDouble());
        return true;
    }
    std::fprintf(stderr, "settings-hook: no control '%s'\n", qPrintable(name));
    return false;
}

void save_picture(QWidget* dialog, const char* path) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPixmap shot = screen ? screen->grabWindow(dialog->winId()) : QPixmap();
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(path)))
        std::fprintf(stderr, "settings-hook: the picture %s was not saved\n", path);
}

void save_texts(QWidget* dialog, const char* path) {
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "settings-hook: the texts were not written to %s\n", path);
        return;
    }
    auto line = [&](const QObject* w, const QString& text) {
        if (text.isEmpty()) return;
        QString one = text;
        one.replace(QLatin1Char('\n'), QLatin1Char(' '));
        file.write((w->objectName() + QLatin1Char('\t') + one + QLatin1Char('\n')).toUtf8());
    };
    line(dialog, dialog->windowTitle());
    for (const QLabel* w : dialog->findChildren<QLabel*>()) line(w, w->text());
    for (const QAbstractButton* w : dialog->findChildren<QAbstractButton*>()) line(w, w->text());
    for (const QComboBox* w : dialog->findChildren<QComboBox*>())
        for (int i = 0; i < w->count(); ++i) line(w, w->itemText(i));
    for (const QTabBar* w : dialog->findChildren<QTabBar*>())
        for (int i = 0; i < w->count(); ++i) line(w, w->tabText(i));
}

// Runs on the application object's thread.
void act(const QString& settings) {
    if (done.load()) return;
    QWidget* dialog = settings_dialog();
    if (!dialog) return;
    done = true;
    bool ok = true;
    for (const QString& pair : settings.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = pair.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        const bool set = set_option(dialog, pair.left(eq), pair.mid(eq + 1));
        std::fprintf(stderr, "settings-hook: %s %s\n", qPrintable(pair), set ? "set" : "NOT set");
        ok = ok && set;
    }
    QApplication::processEvents();
    if (const char* shot = std::getenv("QARN_SETTINGS_HOOK_SHOT")) save_picture(dialog, shot);
    if (const char* texts = std::getenv("QARN_SETTINGS_HOOK_TEXTS")) save_texts(dialog, texts);
    auto* scan = dialog->findChild<QAbstractButton*>(QStringLiteral("button_scan"));
    if (!ok || !scan || !scan->isVisible()) {
        std::fprintf(stderr, "settings-hook: Scan not pressed\n");
        return;
    }
    std::fprintf(stderr, "settings-hook: Scan pressed\n");
    scan->click();
}

__attribute__((constructor)) void start_hook() {
    const char* settings = std::getenv("QARN_SETTINGS_HOOK");
    if (!settings) return;
    const QString wanted = QString::fromUtf8(settings);
    std::thread([wanted] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(k_wait_seconds);
        while (!done.load() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (QCoreApplication* app = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    app, [wanted] { act(wanted); }, Qt::QueuedConnection);
        }
        if (!done.load())
            std::fprintf(stderr, "settings-hook: no settings dialog within %d s\n", k_wait_seconds);
    }).detach();
}

}  // namespace
