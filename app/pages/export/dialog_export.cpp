/*
 * Builds a dialog around an embedded file dialog, restores the last choices from the settings and,
 * on acceptance, turns the form into a folder, name, suffix and page indexes for the caller to
 * read. format_ is an index into exportFormats(), and filter_, suffix_ and the enabled controls
 * follow it. Acceptance resolves the target and the pages first, then checks the planned files,
 * and only then stores the choices and closes. setListedPages has to be called before that, or the
 * check has no page files to compare with.
 */
#include "export/dialog_export.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "export/export_formats.h"
#include "prompt/page_prompts.h"
#include "saveas/my_file_dialog.h"
#include "settings/page_config.h"

namespace {

constexpr char kSection[] = "export";

QString trExport(const char* key) { return QCoreApplication::translate("Dialog_Export", key); }

QString invalidRangeText() {
    return trExport("Input is not valid.\nPage range will be 'Chosen Pages'.");
}

// The static inside the function is built on first use, so a runner can be set before any dialog
// exists; all dialogs share it.
std::function<void(const QString&, QWidget*)>& writeSettingsRunner() {
    static std::function<void(const QString&, QWidget*)> run;
    return run;
}

}  // namespace

void Dialog_Export::setWriteSettingsRunner(std::function<void(const QString&, QWidget*)> run) {
    writeSettingsRunner() = std::move(run);
}

Dialog_Export::Dialog_Export(int pageCount, const std::vector<int>& chosen, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint),
      pageCount_(pageCount),
      chosen_(chosen) {
    buildForm();
    qarn::pages::PageConfig& config = qarn::pages::pageConfig();
    // The setting holds a storedRow, not an index: a stored 19 becomes index 13 (TGA), and a
    // number that no format has falls back to index 0, JPG.
    format_ = exportFormatOfStoredRow(config.getInt(kSection, "suffix", 0));
    if (format_ < 0) format_ = 0;
    filter_ = exportFilterText(exportFormats()[format_]);
    fileDialog_->selectNameFilter(filter_);
    suffix_ = QString::fromUtf8(exportFormats()[format_].suffix);
    applyFormatFlags(false);
    // applyFormatFlags has just settled whether the box is enabled, so a stored tick comes back
    // only for a format that can hold several pages.
    multi_->setChecked(multi_->isEnabled() && config.getBool(kSection, "saveAsMulti", false));

    const int type = config.getInt(kSection, "exportType", 0);
    // A stored 0 picks the chosen pages, 1 all pages, and any other number the typed range.
    QRadioButton* start = type == 0 ? chosenRadio_ : type == 1 ? all_ : nominated_;
    start->setChecked(true);
    // setChecked emits toggled for nominated_ only when its state changes, so for the other two
    // choices this direct call is what disables the range field and hides the warning.
    on_radio_nominatedPages_toggled(start == nominated_);
    ocrLabel_->hide();
    ocrType_->hide();
}

// Must run before the constructor restores the settings, because the restored values go straight
// into these widgets.
void Dialog_Export::buildForm() {
    setObjectName("Dialog_Export");
    setWindowTitle(trExport("Export"));
    resize(650, 530);
    auto* layout = new QVBoxLayout(this);
    fileDialog_ = new MyFileDialog(this);
    fileDialog_->setObjectName("fileDialog");
    layout->addWidget(fileDialog_, 1);

    auto* box = new QGroupBox(trExport("Page Range"), this);
    box->setObjectName("gbox_pageRange");
    auto* boxLayout = new QVBoxLayout(box);
    auto* radios = new QHBoxLayout;
    nominated_ = new QRadioButton(trExport("Nominate Pages(example:1,3,6 or 3-6)"), box);
    nominated_->setObjectName("radio_nominatedPages");
    chosenRadio_ = new QRadioButton(trExport("Chosen Pages"), box);
    chosenRadio_->setObjectName("radio_chosenPages");
    all_ = new QRadioButton(trExport("All Pages"), box);
    all_->setObjectName("radio_allPages");
    radios->addWidget(nominated_);
    radios->addStretch(1);
    radios->addWidget(chosenRadio_);
    radios->addStretch(1);
    radios->addWidget(all_);
    boxLayout->addLayout(radios);
    auto* rangeRow = new QHBoxLayout;
    rangeLabel_ = new QLabel(trExport("Page:"), box);
    rangeLabel_->setObjectName("lab_nominatePages");
    rangeEdit_ = new QLineEdit(box);
    rangeEdit_->setObjectName("lineEdit_nominatePages");
    // The validator only limits typing to digits, commas and hyphens, so a text like 6-3 gets
    // through; checkRangeText judges whether the numbers make sense.
    rangeEdit_->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9,-]+$"), rangeEdit_));
    warning_ = new QLabel(box);
    warning_->setObjectName("lab_warning");
    warning_->setStyleSheet("color: rgb(216, 0, 0);");
    warning_->setWordWrap(true);
    rangeRow->addWidget(rangeLabel_);
    rangeRow->addWidget(rangeEdit_);
    rangeRow->addWidget(warning_, 1);
    rangeRow->addStretch(0);
    boxLayout->addLayout(rangeRow);
    layout->addWidget(box);

    auto* bottom = new QHBoxLayout;
    multi_ = new QCheckBox(trExport("Save as multipages (TIFF/PDF/OFD/GIF)"), this);
    multi_->setObjectName("check_saveAsMulti");
    ocrLabel_ = new QLabel(trExport("Ocr type:"), this);
    ocrLabel_->setObjectName("label_ocrType");
    ocrType_ = new QComboBox(this);
    ocrType_->setObjectName("comboBox_ocrType");
    ocrType_->setMinimumWidth(111);
    option_ = new QPushButton(trExport("Compression Option"), this);
    option_->setObjectName("btn_option");
    option_->setAutoDefault(false);
    bottom->addWidget(multi_);
    bottom->addWidget(ocrLabel_);
    bottom->addWidget(ocrType_);
    bottom->addStretch(1);
    bottom->addWidget(option_);
    layout->addLayout(bottom);

    group_ = new QButtonGroup(this);
    group_->addButton(chosenRadio_, 0);
    group_->addButton(all_, 1);
    group_->addButton(nominated_, 2);
    setTabOrder(chosenRadio_, nominated_);
    setTabOrder(nominated_, all_);
    setTabOrder(all_, rangeEdit_);
    setTabOrder(rangeEdit_, multi_);
    setTabOrder(multi_, option_);

    fileDialog_->embed();
    QStringList filters;
    // The filters go in the order of exportFormats(), because on_filterSelected uses a filter's
    // position in the dialog's list as the format index.
    for (const ExportFormat& f : exportFormats()) filters << exportFilterText(f);
    fileDialog_->setWholeNameFilters(filters);
    if (QLineEdit* edit = fileDialog_->fileNameEdit())
        connect(edit, &QLineEdit::editingFinished, this, &Dialog_Export::on_editingFinished);
    // Accepting the embedded dialog only starts the checks; this dialog closes when
    // on_dialog_accepted reaches accept().
    connect(fileDialog_, &QFileDialog::accepted, this, &Dialog_Export::on_dialog_accepted);
    connect(fileDialog_, &QFileDialog::rejected, this, &QDialog::close);
    connect(fileDialog_, &QFileDialog::filterSelected, this, &Dialog_Export::on_filterSelected);
    connect(fileDialog_, &QFileDialog::currentChanged, this, &Dialog_Export::on_currentChanged);
    connect(option_, &QPushButton::clicked, this, &Dialog_Export::on_btn_option_clicked);
    connect(nominated_, &QRadioButton::toggled, this,
            &Dialog_Export::on_radio_nominatedPages_toggled);
    connect(rangeEdit_, &QLineEdit::textChanged, this,
            &Dialog_Export::on_lineEdit_nominatePages_textChanged);
}

bool Dialog_Export::isSaveAsMulti() const { return multi_->isChecked(); }

bool Dialog_Export::isOcr() const { return exportFormats()[format_].flags & kExportOcr; }

// clearMulti is false during construction, where the tick is set right afterwards, and true on a
// format change. Without the clearing, a tick made for TIFF would survive a switch to PNG in a
// disabled box, and isSaveAsMulti reads the tick alone.
void Dialog_Export::applyFormatFlags(bool clearMulti) {
    const int flags = exportFormats()[format_].flags;
    multi_->setEnabled(flags & kExportMultiPage);
    if (clearMulti && !(flags & kExportMultiPage)) multi_->setChecked(false);
    option_->setEnabled(flags & kExportTakesSettings);
}

void Dialog_Export::on_filterSelected(const QString& filterName) {
    // The whole filter text identifies the format, since a suffix is not enough: .pdf and .ofd
    // each occur twice, once as images and once as OCR output.
    const int index = fileDialog_->nameFilters().indexOf(filterName);
    if (index < 0 || index >= int(exportFormats().size())) return;
    filter_ = filterName;
    format_ = index;
    applyFormatFlags(true);
    suffix_ = QString::fromUtf8(exportFormats()[format_].suffix);
}

void Dialog_Export::on_currentChanged(const QString& filePath) {
    fileDialog_->followHighlighted(filePath);
}

void Dialog_Export::on_btn_option_clicked() {
    // An empty std::function tests as false, so the button does nothing until a runner is set.
    if (writeSettingsRunner()) writeSettingsRunner()(filter_, this);
}

// An invalid text warns but does not block acceptance, as pageRangeIndexes then falls back to the
// chosen pages. An empty text is invalid too, so picking the option with an empty field shows the
// warning at once.
void Dialog_Export::checkRangeText(const QString& text) {
    const bool valid = isValidPageRange(text, pageCount_);
    if (valid) {
        warning_->hide();
    } else {
        warning_->setText(invalidRangeText());
        warning_->show();
    }
}

void Dialog_Export::on_radio_nominatedPages_toggled(bool on) {
    rangeLabel_->setEnabled(on);
    rangeEdit_->setEnabled(on);
    if (on)
        checkRangeText(rangeEdit_->text());
    else
        warning_->hide();
}

void Dialog_Export::on_lineEdit_nominatePages_textChanged(const QString& text) {
    checkRangeText(text);
}

void Dialog_Export::on_editingFinished() { fileDialog_->completeExtension(suffix_); }

// The result is 0-based and ascending for each option: with five pages, all pages give 0 to 4, a
// typed 2-3 gives 1 and 2, and a selection of 3, 1, 3 gives 1 and 3.
std::vector<int> Dialog_Export::resultingIndexes() const {
    if (all_->isChecked()) {
        std::vector<int> every;
        for (int i = 0; i < pageCount_; ++i) every.push_back(i);
        return every;
    }
    if (nominated_->isChecked()) return pageRangeIndexes(rangeEdit_->text(), pageCount_, chosen_);
    return sortedUnique(chosen_);
}

// Needs folder_, name_, suffix_ and indexes_ to be set, since the plan is made from them. The
// refusal comes before the overwrite question, so a match with a listed page's file returns false
// without asking.
bool Dialog_Export::confirmTargets() {
    std::vector<LumoThumbItemInfo> pages;
    for (int i : indexes_) {
        // An index without a listed page gets an empty entry, so that the plan still has one entry
        // per exported page.
        if (i >= 0 && i < int(listed_.size()))
            pages.push_back(listed_[size_t(i)]);
        else
            pages.push_back({});
    }
    if (listed_.empty()) pages.assign(indexes_.size(), LumoThumbItemInfo{});
    const QStringList planned = plannedExportFiles(folder_, name_, suffix_, isSaveAsMulti(), pages);
    for (const QString& file : planned) {
        // cleanPath drops doubled slashes and dot parts, so /scans//a.tif and /scans/a.tif compare
        // as equal. The comparison covers all listed pages, exported or not, because the list
        // still refers to their files.
        const QString clean = QDir::cleanPath(file);
        for (const LumoThumbItemInfo& page : listed_) {
            if (QDir::cleanPath(page.fileName) == clean) {
                qarn::pages::pagePrompts().warning(this, trExport("tips"),
                                                   trExport("find savePath in thumbnail"));
                return false;
            }
        }
    }
    bool exists = false;
    for (const QString& file : planned) exists = exists || QFileInfo::exists(file);
    // With no planned file present the || stops early and no question is shown.
    return !exists || qarn::pages::pagePrompts().askYesNo(
                          this, trExport("Question"),
                          trExport("The file already exists. Do you want to overwrite it?"), false);
}

void Dialog_Export::on_dialog_accepted() {
    const QString entry = fileDialog_->chosenEntry();
    // Accepting a directory only moves the embedded dialog into it; the form stays open and
    // nothing is stored.
    if (QFileInfo(entry).isDir()) {
        fileDialog_->setDirectory(entry);
        return;
    }
    const int slash = entry.lastIndexOf('/');
    if (slash >= 0) {
        QString name = entry.mid(slash + 1);
        // The suffix is cut off because plannedExportFiles appends it again, after the page number
        // if there is one. With .tif selected, scan.TIF becomes scan and later scan001.tif, while
        // scan.v2 stays whole.
        if (name.endsWith(suffix_, Qt::CaseInsensitive)) name = name.left(name.lastIndexOf('.'));
        QString folder = standardiseFileName(entry.left(slash + 1));
        // Folder and name are later joined by plain concatenation, so the slash has to be there.
        if (!folder.endsWith('/')) folder += '/';
        folder_ = folder;
        name_ = name;
        suffix_ = QString::fromUtf8(exportFormats()[format_].suffix);
    }
    indexes_ = resultingIndexes();
    // Returning before the settings are written means that a declined export leaves the remembered
    // choices as they were.
    if (!confirmTargets()) return;
    qarn::pages::PageConfig& config = qarn::pages::pageConfig();
    // Saving the row number instead of the index keeps the setting valid when entries of the
    // format list are moved or removed.
    config.saveInt(kSection, "suffix", exportFormats()[format_].storedRow);
    config.saveInt(kSection, "exportType",
                   chosenRadio_->isChecked() ? 0
                   : all_->isChecked()       ? 1
                   : nominated_->isChecked() ? 2
                                             : 0);
    config.saveBool(kSection, "saveAsMulti", multi_->isChecked());
    accept();
}
