/*
 * Shows the size and file count of the scan cache, clears it and lets the user move it elsewhere.
 * The constructor reads the configured path into m_cachePath, and both the figures and the
 * clearing work on that path. Browsing changes only the text field; OK creates that folder, stores
 * it in the configuration and closes the dialog. Clearing removes the run folders alone and emits
 * clearCache once they are all gone.
 */
#include "dialog_clr_cache.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include "app_config.h"
#include "file_chooser.h"
#include "main_window.h"
#include "pagelist/size_text.h"
#include "prompts.h"
#include "qarnbase/path.h"
#include "shell_paths.h"

namespace qarn::app {

namespace {

QString trCache(const char* key) { return QCoreApplication::translate("Dialog_ClrCache", key); }

// Symbolic links are left out here and in subfoldersOf, so the recursive walks stay inside the
// cache folder and cannot run in a circle through a link.
QFileInfoList filesOf(const QString& folder) {
    return QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks);
}

QFileInfoList subfoldersOf(const QString& folder) {
    return QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
}

// The separator at the end is required: "D:/scan/Cache/" passes, "D:/scan/Cache" does not.
bool endsInCache(const QString& path) {
    return path.endsWith("Cache/") || path.endsWith("Cache\\");
}

}  // namespace

Dialog_ClrCache::Dialog_ClrCache(QWidget* parent) : QDialog(parent) {
    setObjectName("Dialog_ClrCache");
    setWindowTitle(trCache("Dialog"));
    resize(490, 159);
    setFixedHeight(159);

    auto* layout = new QVBoxLayout(this);
    const auto label = [&](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };
    const auto spacer = [] {
        return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    };

    auto* pathRow = new QHBoxLayout();
    pathRow->addWidget(label("label", trCache("Cache path:")));
    m_lineEdit = new QLineEdit(this);
    m_lineEdit->setObjectName("lineEdit");
    pathRow->addWidget(m_lineEdit);
    auto* browse = new QToolButton(this);
    browse->setObjectName("btn_directory");
    browse->setText("...");
    pathRow->addWidget(browse);
    layout->addLayout(pathRow);

    auto* sizeRow = new QHBoxLayout();
    sizeRow->addWidget(label("label_2", trCache("Cache occupied space:")));
    m_size = label("lab_size", "0");
    m_unit = label("lab_unit", "B");
    m_sizeByB = label("lab_sizeByB", "(0 Byte)");
    sizeRow->addWidget(m_size);
    sizeRow->addWidget(m_unit);
    sizeRow->addWidget(m_sizeByB);
    sizeRow->addItem(spacer());
    layout->addLayout(sizeRow);

    auto* countRow = new QHBoxLayout();
    countRow->addWidget(label("label_3", trCache("Number of files:")));
    m_num = label("lab_num", "0");
    countRow->addWidget(m_num);
    countRow->addItem(spacer());
    layout->addLayout(countRow);

    auto* buttonRow = new QHBoxLayout();
    buttonRow->addItem(spacer());
    // QT_TRANSLATE_NOOP only marks the texts for the translation tools; trCache does the
    // translation when the button is made.
    for (const auto& b :
         {std::pair{"btn_clr", QT_TRANSLATE_NOOP("Dialog_ClrCache", "Clear Cache")},
          std::pair{"pbtn_ok", QT_TRANSLATE_NOOP("Dialog_ClrCache", "ok")},
          std::pair{"pbtn_cancel", QT_TRANSLATE_NOOP("Dialog_ClrCache", "cancel")}}) {
        auto* button = new QPushButton(trCache(b.second), this);
        button->setObjectName(b.first);
        buttonRow->addWidget(button);
    }
    layout->addLayout(buttonRow);

    // The path cannot be typed, so it changes only through the browse button, which gives it the
    // expected ending.
    m_lineEdit->setEnabled(false);
    m_cachePath = getCachePath();
    m_lineEdit->setText(m_cachePath);
    updateCacheInfo(m_cachePath);
    // Connects the slots by object name, so it must follow the creation of all the buttons.
    QMetaObject::connectSlotsByName(this);
}

// Adds up the files of a folder and, by recursion, of its subfolders: a file of 100 bytes beside a
// subfolder holding one of 50 gives 150. A folder that does not exist lists nothing and gives 0.
std::uint64_t Dialog_ClrCache::getDirSize(const QString& folder) {
    std::uint64_t size = 0;
    for (const QFileInfo& file : filesOf(folder)) size += std::uint64_t(file.size());
    for (const QFileInfo& sub : subfoldersOf(folder)) size += getDirSize(sub.absoluteFilePath());
    return size;
}

std::uint64_t Dialog_ClrCache::getDirFileCount(const QString& folder) {
    std::uint64_t count = std::uint64_t(filesOf(folder).size());
    for (const QFileInfo& sub : subfoldersOf(folder))
        count += getDirFileCount(sub.absoluteFilePath());
    return count;
}

// Counts everything the walks find, not just run folders, so the figures need not drop to 0 after
// clearing when the user keeps other files there.
void Dialog_ClrCache::updateCacheInfo(const QString& folder) {
    const FileSizeText text = formatFileSize(getDirSize(folder));
    m_size->setText(text.number);
    m_unit->setText(text.unit);
    m_sizeByB->setText(text.bytes);
    m_num->setText(QString::number(getDirFileCount(folder)));
}

// Accepts exactly 32 characters from 0-9 and a-f. Capital letters, hyphens or braces make a name
// fail, and the folder is then kept.
bool Dialog_ClrCache::isRunFolderName(const QString& name) {
    if (name.size() != 32) return false;
    for (const QChar c : name)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool Dialog_ClrCache::removeRunFolders() const {
    // Only the folders of scan runs go: whatever else the user keeps in the folder stays.
    bool whole = true;
    const QFileInfoList entries =
        QDir(m_cachePath)
            .entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        // The listing can contain links to folders; they are skipped because a recursive removal
        // through one would empty the folder it points to.
        if (entry.isSymLink() || !isRunFolderName(entry.fileName())) continue;
        QDir run(entry.absoluteFilePath());
        // One folder that cannot be removed does not stop the others, but it makes the whole
        // result false.
        if (!run.removeRecursively()) whole = false;
    }
    return whole;
}

void Dialog_ClrCache::on_btn_clr_clicked() {
    if (!QFileInfo(m_cachePath).isDir()) {
        prompts().information(this, trCache("Information"), trCache("No cached file is available"));
        return;
    }
    if (!prompts().askYesNo(this, PromptKind::Question, trCache("Question"),
                            trCache("Main window contains temporary files, clear cache would "
                                    "remove all of them.\n Continue to clear?"),
                            false))
        return;
    // The conditions run from left to right, so nothing is deleted unless the path is set and ends
    // in a Cache folder. A cache without run folders counts as cleared.
    const bool cleared = !m_cachePath.isEmpty() && endsInCache(m_cachePath) && removeRunFolders();
    if (cleared) {
        emit clearCache();
        prompts().information(this, trCache("Information"), trCache("Cache clear successfully."));
    } else {
        prompts().warning(this, trCache("Warning"),
                          trCache("Cache clear failed or incompletely clear."));
    }
    // Refreshed after a failure too, since some of the folders may be gone by then.
    updateCacheInfo(m_cachePath);
}

void Dialog_ClrCache::on_btn_directory_clicked() {
    QString chosen = fileChooser().existingDirectory(this, trCache("Browse directory"), QString());
    if (chosen.isEmpty()) return;
    // The separator comes first so that the next test sees a complete last part: "D:/scan" becomes
    // "D:/scan/Cache/", while a chosen "D:/scan/Cache" only gains the slash and no second Cache
    // folder.
    if (!chosen.endsWith('/')) chosen += '/';
    if (!chosen.endsWith("Cache/", Qt::CaseInsensitive)) chosen += "Cache/";
    m_lineEdit->setText(standardisePath(chosen));
}

void Dialog_ClrCache::on_pbtn_ok_clicked() {
    const QString path = m_lineEdit->text();
    if (path.isEmpty()) {
        prompts().information(this, trCache("tips"), trCache("directory can not be empty"));
        return;
    }
    // The folder is created before the path is saved, so a path that could not be created never
    // reaches the configuration, and the dialog stays open for another choice.
    const LumoUInt result = LumoBase_CreateDir(utf8ToAnsi(path.toUtf8()).constData());
    if (result != 0) {
        prompts().information(this, trCache("tips"),
                              trCache("create cachePath failed: ") + getResultMessage(result));
        return;
    }
    saveCfgValueString("save", "cachePath", standardisePath(path));
    close();
}

// Drops a browsed path without saving it; a cache already cleared stays cleared.
void Dialog_ClrCache::on_pbtn_cancel_clicked() { close(); }

}  // namespace qarn::app
