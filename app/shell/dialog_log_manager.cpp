/*
 * Shows the modules the log service has files for and opens, exports or deletes those files. The
 * constructor fills the list once; double-click and export then hand a row's text back to the
 * service as the module name, so rows must stay plain, untranslated module names. String lists
 * from the service pass through takeList, which copies and releases them. Failures of export and
 * clear are reported through prompts().
 */
#include "dialog_log_manager.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "QarnCommonLog.h"
#include "app_config.h"
#include "desktop_opener.h"
#include "file_chooser.h"
#include "prompts.h"

namespace qarn::app {

namespace {

constexpr char kAppName[] = "TervanaScan";

QString trLog(const char* key) { return QCoreApplication::translate("Dialog_LogManager", key); }

// A list of the log service, given back when it goes out of scope.
QStringList takeList(char** list) {
    // The service's list is an array of UTF-8 strings ended by a null pointer; a null list gives
    // an empty result.
    QStringList out;
    for (char** p = list; p && *p; ++p) out << QString::fromUtf8(*p);
    // The loop has copied each string into a QString by now, so nothing returned points into the
    // released memory.
    ReleaseStringList(list);
    return out;
}

QStringList moduleList() { return takeList(GetLogFileModuleList(nullptr, kAppName)); }

}  // namespace

Dialog_LogManager::Dialog_LogManager(QWidget* parent) : QDialog(parent) {
    setObjectName("Dialog_LogManager");
    setWindowTitle(trLog("Dialog"));
    resize(487, 354);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout();
    auto* directory = new QPushButton(trLog("Directory..."), this);
    directory->setObjectName("btn_directory");
    auto* folder = new QLineEdit(this);
    folder->setObjectName("lineEdit_directory");
    folder->setReadOnly(true);
    auto* typeLabel = new QLabel(trLog("File Type:"), this);
    typeLabel->setObjectName("lab_fileType");
    auto* type = new QComboBox(this);
    type->setObjectName("cbox_fileType");
    top->addWidget(directory);
    top->addWidget(folder, 1);
    top->addWidget(typeLabel);
    top->addWidget(type);
    layout->addLayout(top);
    auto* line = new QFrame(this);
    line->setObjectName("line");
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    m_list = new QListWidget(this);
    m_list->setObjectName("listWidget");
    layout->addWidget(m_list);
    auto* bottom = new QHBoxLayout();
    auto* clear = new QPushButton(trLog("Clear"), this);
    clear->setObjectName("btn_clear");
    m_export = new QPushButton(trLog("Export..."), this);
    m_export->setObjectName("btn_export");
    auto* cancel = new QPushButton(trLog("Cancel"), this);
    cancel->setObjectName("btn_cancel");
    bottom->addWidget(clear);
    bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    bottom->addWidget(m_export);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);

    char dir[512] = {};
    // The buffer bounds the folder name to 512 bytes with its terminator; when the call fails the
    // field simply stays empty.
    if (GetLogFileDir(nullptr, kAppName, dir, sizeof dir)) folder->setText(QString::fromUtf8(dir));
    type->addItem("log(*.log)");
    type->setCurrentIndex(0);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Folder and file type are for display only: both controls are switched off, and the type box
    // holds a single entry.
    directory->setEnabled(false);
    type->setEnabled(false);
    m_list->addItems(moduleList());
    // With no modules there is nothing to export; with some, the slot still has to check that a
    // row is selected.
    m_export->setEnabled(m_list->count() > 0);
    QMetaObject::connectSlotsByName(this);
}

void Dialog_LogManager::on_listWidget_itemDoubleClicked(QListWidgetItem* item) {
    if (!item) return;
    // Kept in a named variable so that the pointer from constData() stays valid for the service
    // call in the loop header.
    const QByteArray module = item->text().toUtf8();
    for (const QString& file : takeList(GetLogFileNameList(nullptr, kAppName, module.constData())))
        openLocalFile(file);
}

void Dialog_LogManager::on_btn_export_clicked() {
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty()) {
        prompts().warning(this, trLog("Warning"), trLog("Please select file in the list."));
        return;
    }
    const QString destination =
        fileChooser().saveFileName(this, trLog("Select log file path"), ".", "(*.log)");
    // An empty name means the user cancelled, which ends the export without a message.
    if (destination.isEmpty()) return;
    const QString module = selected.first()->text();
    // The two texts travel in different encodings: the module name as UTF-8, the destination
    // converted by utf8ToAnsi. Both temporaries live until the call returns.
    if (!ExportLogFile(nullptr, kAppName, module.toUtf8().constData(),
                       utf8ToAnsi(destination.toUtf8()).constData())) {
        prompts().warning(
            this, trLog("Warning"),
            trLog("The log files of %1 could not be exported to %2.").arg(module, destination));
        return;
    }
    prompts().information(this, trLog("Information"), trLog("Log files export finished."));
}

void Dialog_LogManager::on_btn_clear_clicked() {
    // Only a result of 0 goes on to delete; with any other the files and the list stay as they
    // are.
    if (prompts().show(this, PromptKind::Question, trLog("Question"),
                       trLog("All log files will be cleared.\nContinue to clear?"),
                       {kButtonYes, kButtonNo}, -1, QString()) != 0)
        return;
    QStringList failed;
    // Asks the service again instead of reading the rows, so modules that appeared after the
    // dialog opened are cleared too. A failure is noted and the loop carries on with the next
    // module.
    for (const QString& module : moduleList())
        if (!DeleteLogFile(nullptr, kAppName, module.toUtf8().constData())) failed << module;
    m_list->clear();
    m_export->setEnabled(false);
    if (!failed.isEmpty()) {
        prompts().warning(this, trLog("Warning"),
                          trLog("The log files of these modules could not all be deleted: %1")
                              .arg(failed.join(", ")));
        return;
    }
    prompts().information(this, trLog("Information"), trLog("All log files cleared."));
}

void Dialog_LogManager::on_btn_cancel_clicked() { close(); }

}  // namespace qarn::app
