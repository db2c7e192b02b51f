/*
 * Wraps an embedded file dialog with format, sub-folder and option controls and works out the
 * final path. The selected filter, kept in filter_ and filterIndex_, drives the extension, the
 * option button and the remembered format. Accepting the inner dialog does not close this one:
 * on_dialog_accepted first checks the entry, builds the path and asks about overwriting, and only
 * then saves the settings and accepts.
 */
#include "saveas/dialog_save_as.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "pagelist/lumo_thumb_item_info.h"
#include "prompt/page_prompts.h"
#include "saveas/my_file_dialog.h"
#include "settings/page_config.h"

namespace {

constexpr char kSection[] = "saveAs";

QString trSave(const char* key) { return QCoreApplication::translate("Dialog_SaveAs", key); }

// Holds the one runner shared by all instances, created on first use and empty until
// setWriteSettingsRunner fills it.
std::function<void(const QString&, QWidget*)>& writeSettingsRunner() {
    static std::function<void(const QString&, QWidget*)> run;
    return run;
}

}  // namespace

// The order matters twice: the position is stored in the settings, and updateOptionButton picks
// entries by number. Inserting or moving an entry would change what a stored number means.
const QStringList& Dialog_SaveAs::filters() {
    static const QStringList list = {
        "JPG - JPEG / JFIF(*.jpg)",
        "BMP - Windows Bitmap(*.bmp)",
        "PNG - Portable Network Graphics(*.png)",
        "PPM - Portable PixMap(*.ppm)",
        "PGM - Portable GreyMap(*.pgm)",
        "PBM - Portable BitMap(*.pbm)",
        "TIF - TIFF Revision 6(*.tif)",
        "PDF - Portable Document Format(*.pdf)",
        "OFD - Open Fixed-layout Document(*.ofd)",
        "GIF - Graphics Interchange Format(*.gif)",
        "TGA - Tagged Graphics(*.tga)",
        "PCX - PC Paintbrush Exchange(*.pcx)",
        "RAS - Sun Raster files(*.ras)",
    };
    return list;
}

// For "TIF - TIFF Revision 6(*.tif)" the search finds "(*", dot lands on the full stop and the
// result is ".tif". A bracket with no character after the dot, such as "(*.)", is passed over and
// the search goes on.
QString Dialog_SaveAs::filterExtension(const QString& filter) {
    for (int at = filter.indexOf("(*"); at >= 0; at = filter.indexOf("(*", at + 1)) {
        const int dot = at + 2;
        const int close = filter.indexOf(')', dot);
        if (dot < filter.size() && filter[dot] == '.' && close > dot + 1)
            return filter.mid(dot, close - dot);
    }
    return ".jpg";
}

void Dialog_SaveAs::setWriteSettingsRunner(std::function<void(const QString&, QWidget*)> run) {
    writeSettingsRunner() = std::move(run);
}

Dialog_SaveAs::Dialog_SaveAs(bool saveAs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint),
      clock_([] { return QDateTime::currentDateTime(); }) {
    setObjectName("Dialog_SaveAs");
    resize(586, 437);
    setWindowTitle(saveAs ? trSave("Save As") : trSave("Save"));
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName("verticalLayout");
    fileDialog_ = new MyFileDialog(this);
    fileDialog_->setObjectName("fileDialog");
    layout->addWidget(fileDialog_);
    auto* row = new QHBoxLayout;
    row->setObjectName("horizontalLayout");
    optionButton_ = new QPushButton(trSave("Compression Option"), this);
    optionButton_->setObjectName("btn_option");
    // Buttons in a QDialog are auto-default, so without this Enter could press the option button.
    optionButton_->setAutoDefault(false);
    subFolder_ = new QCheckBox(trSave("Use subfolder based on current date"), this);
    subFolder_->setObjectName("cbox_subFolder");
    ocrLabel_ = new QLabel(trSave("Ocr type:"), this);
    ocrLabel_->setObjectName("label_ocrType");
    ocrType_ = new QComboBox(this);
    ocrType_->setObjectName("comboBox_ocrType");
    ocrType_->setMinimumWidth(101);
    row->addWidget(optionButton_);
    row->addWidget(subFolder_);
    row->addWidget(ocrLabel_);
    row->addWidget(ocrType_);
    row->addStretch(1);
    layout->addLayout(row);

    fileDialog_->embed();
    if (QLineEdit* edit = fileDialog_->fileNameEdit())
        connect(edit, &QLineEdit::editingFinished, this, &Dialog_SaveAs::on_editingFinished);
    fileDialog_->setWholeNameFilters(filters());
    // Connected to a slot of its own rather than to accept, because a chosen folder or a refused
    // overwrite must leave this dialog open.
    connect(fileDialog_, &QFileDialog::accepted, this, &Dialog_SaveAs::on_dialog_accepted);
    connect(fileDialog_, &QFileDialog::rejected, this, &QDialog::close);
    connect(fileDialog_, &QFileDialog::filterSelected, this, &Dialog_SaveAs::on_filterSelected);
    connect(fileDialog_, &QFileDialog::currentChanged, this, &Dialog_SaveAs::on_currentChanged);
    connect(optionButton_, &QPushButton::clicked, this, &Dialog_SaveAs::on_btn_option_clicked);

    filterIndex_ = qarn::pages::pageConfig().getInt(kSection, "suffix", 0);
    // A stored index outside the list falls back to JPG. This also covers -1, which
    // on_filterSelected records when a filter name is not in the list.
    if (filterIndex_ < 0 || filterIndex_ >= filters().size()) filterIndex_ = 0;
    filter_ = filters()[filterIndex_];
    fileDialog_->selectNameFilter(filter_);
    // filterSelected reports choices made by the user, so the state for the restored filter is set
    // here directly.
    updateOptionButton();
    subFolder_->setChecked(qarn::pages::pageConfig().getBool(kSection, "subFolderByTime", false));
    ocrLabel_->hide();
    ocrType_->hide();
}

void Dialog_SaveAs::setSaveDirectory(const QString& folder) { fileDialog_->setDirectory(folder); }

bool Dialog_SaveAs::isOcr() const { return filter_.contains("OCR", Qt::CaseInsensitive); }

void Dialog_SaveAs::updateOptionButton() {
    // These are JPG, TIF, PDF and OFD; for the other filters the option button is disabled.
    static const QStringList withOption = {filters()[0], filters()[6], filters()[7], filters()[8]};
    optionButton_->setEnabled(withOption.contains(filter_));
}

void Dialog_SaveAs::on_filterSelected(const QString& filterName) {
    filter_ = filterName;
    filterIndex_ = filters().indexOf(filterName);
    updateOptionButton();
}

void Dialog_SaveAs::on_currentChanged(const QString& filePath) {
    fileDialog_->followHighlighted(filePath);
}

void Dialog_SaveAs::on_btn_option_clicked() {
    // Without a runner the click does nothing.
    if (writeSettingsRunner()) writeSettingsRunner()(filter_, this);
}

void Dialog_SaveAs::on_editingFinished() {
    fileDialog_->completeExtension(filterExtension(filter_));
}

void Dialog_SaveAs::on_dialog_accepted() {
    const QString extension = filterExtension(filter_);
    const QString entry = fileDialog_->chosenEntry();
    // Choosing a folder opens it in place of saving to it.
    if (QFileInfo(entry).isDir()) {
        fileDialog_->setDirectory(entry);
        return;
    }
    const int slash = entry.lastIndexOf('/');
    if (slash < 0) return;
    // The folder keeps its trailing slash, so the parts can simply be joined: "/docs/a.jpg" splits
    // into "/docs/" and "a.jpg".
    QString folder = entry.left(slash + 1);
    const QString name = entry.mid(slash + 1);
    if (name.isEmpty()) return;
    if (subFolder_->isChecked()) {
        // Gives a name such as "24-03-05 14.07.09". In the pattern MM is the month and mm the
        // minute.
        folder += clock_().toString("yy-MM-dd hh.mm.ss") + "/";
        QDir().mkdir(folder);
    }
    // With the JPG filter "scan" becomes "scan.jpg", "scan.JPG" is kept, and "scan.png" becomes
    // "scan.png.jpg", so the name always ends in the chosen format's extension.
    const QString path =
        name.endsWith(extension, Qt::CaseInsensitive) ? folder + name : folder + name + extension;
    // Set before the question, so a refused overwrite leaves a path here although nothing was
    // accepted. The existence check uses this same path because it is the one callers receive.
    savePath_ = standardiseFileName(path);
    if (QFileInfo::exists(savePath_) &&
        !qarn::pages::pagePrompts().askYesNo(
            this, trSave("Question"),
            trSave("The file already exists. Do you want to overwrite it?"), false))
        return;
    // Saved only at this point, so cancelling or refusing the overwrite leaves the remembered
    // format and sub-folder choice as they were.
    qarn::pages::pageConfig().saveInt(kSection, "suffix", filterIndex_);
    qarn::pages::pageConfig().saveBool(kSection, "subFolderByTime", subFolder_->isChecked());
    accept();
}
