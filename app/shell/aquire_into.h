// The scan-into-folder schemes: named records in config.ini (section [aquire] lists them, one
// section per scheme) saying where scanned pages go, how they are named, filtered and grouped,
// and in which format. Dialog_AquireInto edits them modally ("Batch scanning") and is also built
// unseen by the main window whenever it needs the current scheme as an AcquireIntoParam.
#ifndef QARN_APP_SHELL_AQUIRE_INTO_H
#define QARN_APP_SHELL_AQUIRE_INTO_H

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace qarn::app {

// One scan-into-folder run's parameters, copied by value from the dialog.
struct AcquireIntoParam {
    QString aquireIntoPath;  // ends with "/"
    bool subFolderByTime = false;
    bool subFolderByBlank = false;
    bool subFolderByColor = false;
    int jpegQuality = 80;
    int jp2Ratio = 10;
    int tiffCompBW = 1;
    int tiffCompClr = 1;
    int tiffQuality = 80;
    QString namePrefix;
    int startIndex = 1;
    int digit = 3;    // 1 to 5
    int evenOdd = 0;  // 0 every page, 1 odd pages, 2 even pages
    QString format;   // lower-case suffix without the dot
    bool isOcr = false;
    bool multiFile = false;
    bool multiCustom = false;
    int multiPages = 1;
};

// The format entries the dialog offers, in list order: the thirteen file formats, then the two
// that write searchable documents through text recognition.
extern const char* const kAcquireIntoFormats[];
extern const int kAcquireIntoFormatCount;

// The entry a stored format names: its exact text, else the one text that differs from it only
// in letter case and white space; -1 for none.
int formatEntryOf(const QString& stored);

// The name the default scheme is stored under (its section, and currentKeyName while it is the
// current scheme), whatever the interface language shows for it; a user's scheme cannot take it.
extern const char kDefaultSchemeName[];
// The stored name of a scheme box's entry: the default's for the first, else the entry's text.
QString storedSchemeName(int index, const QString& text);
// The folders of the default scheme and of every stored one, each once.
QStringList storedSchemeFolders();
// Earlier versions stored the default scheme under its text in the interface language: a
// settings file written so has that section renamed to the stored name (unless the stored name
// has one already, or a user's scheme has that name) and its current name follows.
void adoptOldDefaultScheme();

// The suffix of a format entry: what follows its first "(*." up to ")" or white space, lower
// case; "jpg" when there is none.
QString formatSuffix(const QString& entry);
bool isOcrFormat(const QString& entry);

// Why a name cannot be a scheme's, or empty when it can: a name must not be a section the program
// keeps its own settings in (any case), and must not hold "," (the list's separator) nor "[", "]"
// or "=" (the settings file's syntax).
QString schemeNameProblem(const QString& name);

// Why a scheme's folder (as typedFolder gives it) cannot be written into, or empty when nothing
// is known against it yet.
QString schemeFolderProblem(const QString& folder);

// How the dialog asks for a scheme name (title, the preset text in and the typed name out);
// false when the user cancelled. A test answers in the user's place; an empty function puts the
// input box back.
using SchemeNameAsker = std::function<bool(QWidget* parent, const QString& title, QString& name)>;
void replaceSchemeNameAsker(SchemeNameAsker asker);

// How long the command-line OCR program may run on one file: [ocr] tesseractTimeLimit, 600 s.
int tesseractTimeLimitSeconds();

class Dialog_AquireInto : public QDialog {
    Q_OBJECT
public:
    // startIndex -1 keeps the stored index; any other value is shown instead.
    explicit Dialog_AquireInto(int startIndex, QWidget* parent = nullptr);
    ~Dialog_AquireInto() override;

    AcquireIntoParam getAcquireIntoParam() const;
    // Makes a listed scheme (or the default, by its stored name) the current one; an unknown
    // name changes nothing.
    void setCurrentAcquireIntoCfg(const QString& name);
    // Why the scheme's stored format is not used (a text to show), or empty: a stored format
    // that names no entry is logged, and the list shows its first entry instead.
    QString formatProblem() const { return m_formatProblem; }

signals:
    void reloadAcquireIntoCfg();

private slots:
    void on_btn_directory_clicked();
    void on_btn_option_clicked();
    void on_cbox_format_currentIndexChanged(int index);
    void on_cbox_digit_currentIndexChanged(int index);
    void on_cbtn_multiFile_toggled(bool checked);
    void on_radio_multiCustom_toggled(bool checked);
    void on_lineEdit_fileName_textChanged(const QString& text);
    void on_spin_index_valueChanged(int value);
    void on_pbtn_changeName_clicked();
    void on_pbtn_delete_clicked();
    void on_pbtn_deleteAll_clicked();
    void on_comboBox_cfgScheme_currentTextChanged(const QString& text);
    void on_pbtn_foundScheme_clicked();
    void on_pbtn_restore_clicked();
    void on_pushButton_save_clicked();
    void on_pushButton_okAndScan_clicked();
    void on_pushButton_Cancel_clicked();

private:
    struct Form;
    void setupUi();
    void loadAcquireIntoCfg(const QString& name);
    void saveAcquireIntoCfg(const QString& name);
    void renameAcquireIntoCfg(const QString& oldName, const QString& newName);
    void updateExample();
    void updateMultiPageState();
    // Refuses a new name (with the box saying why): duplicates, reserved and invalid names.
    bool acceptableNewName(const QString& name);
    void addToNameList(const QString& name);
    void selectDefault();

    Form* ui = nullptr;
    QString m_formatProblem;
};

}  // namespace qarn::app

#endif
