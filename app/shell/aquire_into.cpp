/*
 * Keeps batch-scanning schemes as sections of the settings file and edits them through a form
 * whose widgets hold the working values. Loading copies one section into the widgets, saving
 * copies the widgets back, and the parameters of a scan are read from the widgets rather than from
 * the file. The list section holds the user's scheme names, joined by commas, and the name of the
 * current one; the default scheme is not listed but sits at entry 0 of the scheme box. Handlers
 * that edit the box's entries block its signals meanwhile, because a change of its text loads a
 * scheme.
 */
#include "aquire_into.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "app_config.h"
#include "app_log.h"
#include "prompts.h"
#include "qarnbase/path.h"
#include "qarnbase/profile.h"
#include "shell_paths.h"
#include "writesettings/write_settings.h"

namespace qarn::app {

// These texts are data as well as labels. A scheme stores the whole text, the suffix is cut out of
// "(*.", and the prefix or letters such as "PDF" decide on text recognition, multi-page files and
// the compression button. Rewording an entry beyond case and white space leaves schemes that store
// the old text without a match. Entry 0 is also the fallback for such schemes.
const char* const kAcquireIntoFormats[] = {
    "JPG - JPEG / JFIF(*.jpg)",
    "BMP - Windows Bitmap(*.bmp)",
    "PNG - Portable Network Graphics(*.png)",
    "PPM - Portable Pixmap(*.ppm)",
    "PGM - Portable Greymap(*.pgm)",
    "PBM - Portable Bitmap(*.pbm)",
    "TIF - TIFF Revision 6(*.tif)",
    "PDF - Portable Document Format(*.pdf)",
    "OFD - Open Fixed-layout Document(*.ofd)",
    "GIF - Graphics Interchange Format(*.gif)",
    "TGA - Tagged Graphics(*.tga)",
    "PCX - PC Paintbrush Exchange(*.pcx)",
    "RAS - Sun Raster files(*.ras)",
    "OCR->PDF - Portable Document Format(*.pdf)",
    "OCR->OFD - Open Fixed-layout Document(*.ofd)",
};
const int kAcquireIntoFormatCount = int(sizeof kAcquireIntoFormats / sizeof *kAcquireIntoFormats);

const char kDefaultSchemeName[] = "default scheme";

namespace {

constexpr char kListSection[] = "aquire";

// The sections the program keeps its own settings in; a scheme never takes one of these names.
const char* const kReservedSections[] = {
    "adjust",    "aquire",     "autoCrop",    "export", "global",           "insertScan",
    "login",     "mqtt",       "save",        "saveAs", "saveParam",        "twain",
    "ftpupload", "httpupload", "sambaupload", "ocr",    kDefaultSchemeName,
};

// The names earlier versions stored the default scheme under: its text in each interface
// language.
const char* const kOldDefaultSchemeNames[] = {"默认方案", "預設方案", "Default scheme",
                                              "Cấu hình mặc định"};

// Names the translation context by hand, so that the free functions here share the dialog's
// translations without being members of it.
QString tr_(const char* text) { return QCoreApplication::translate("Dialog_AquireInto", text); }

// The default entry's text, as the main window's scheme box shows it too.
QString defaultSchemeText() { return QCoreApplication::translate("MainWindow", "default scheme"); }

// Gives a scheme name in the encoding the profile functions are called with. The result is a
// temporary: a pointer from constData() lasts until the end of the full expression, so a caller
// needing it for longer has to keep the array, as saveAcquireIntoCfg does.
QByteArray sectionOf(const QString& name) { return utf8ToAnsi(name.toUtf8()); }

QByteArray configFile() { return utf8ToAnsi(configFilePath().toUtf8()); }

// Compares without regard to case, so "MQTT" is refused just as "mqtt" is. The default scheme's
// stored name is in the list too, which keeps users from taking it.
bool isReserved(const QString& name) {
    for (const char* reserved : kReservedSections)
        if (name.compare(QLatin1String(reserved), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Accepts the empty name because splitting an empty name list on commas still yields one empty
// string, which the delete-all loop passes on.
void removeSchemeSection(const QString& name) {
    // A hand-edited list may name one of the program's own sections: that one stays.
    if (name.isEmpty() || isReserved(name)) return;
    LumoBase_RemoveProfileSection(configFile().constData(), sectionOf(name).constData());
}

// Builds documents folder, program name and "AquireInto" into one path, for example
// "/home/u/Documents/prog/AquireInto/" for a program named prog. The buffers start zeroed, so a
// call that writes nothing leaves an empty part rather than garbage.
QString defaultFolder() {
    char documents[1024] = {};
    char program[256] = {};
    LumoBase_GetDocumentsPath(documents, sizeof documents);
    LumoBase_GetProcessName(program, sizeof program);
    QString folder = standardisePath(QString::fromUtf8(ansiToUtf8(documents)) + "/" +
                                     QString::fromUtf8(ansiToUtf8(program)) + "/AquireInto/");
    // The folder of a scheme has to end with a slash, so one is added if the standardised path
    // came back without it.
    if (!folder.endsWith('/')) folder += '/';
    return folder;
}

// Looks for the letters anywhere in the entry, so the two "OCR->" entries count as multi-page
// formats along with TIF, PDF, OFD and GIF. The match is case-sensitive and relies on the
// upper-case start of the entries.
bool multiPageFormat(const QString& entry) {
    return entry.contains("TIF") || entry.contains("PDF") || entry.contains("OFD") ||
           entry.contains("GIF");
}

// Asks again until the user types something or cancels. The name is written only on success, so
// after an empty answer the box opens with the same preset, and after a cancel the caller's text
// is unchanged.
bool askNameWithInputBox(QWidget* parent, const QString& title, QString& name) {
    for (;;) {
        bool ok = false;
        const QString typed =
            QInputDialog::getText(parent, title, tr_("Name"), QLineEdit::Normal, name, &ok);
        if (!ok) return false;
        if (!typed.isEmpty()) {
            name = typed;
            return true;
        }
    }
}

// The replaceable asker lives in a function-local static, created empty on first use. It is
// returned by reference so that replaceSchemeNameAsker can assign to it; while it is empty,
// askName uses the input box.
SchemeNameAsker& nameAsker() {
    static SchemeNameAsker asker;
    return asker;
}

bool askName(QWidget* parent, const QString& title, QString& name) {
    if (nameAsker()) return nameAsker()(parent, title, name);
    return askNameWithInputBox(parent, title, name);
}

// An empty section name means "use the built-in value" and skips the file. The three readers share
// this rule, and Restore Defaults depends on it: it loads the empty name to fill the form with
// defaults.
int readInt(const QString& section, const char* key, int def) {
    return section.isEmpty() ? def : getCfgValueInt(sectionOf(section).constData(), key, def);
}
bool readBool(const QString& section, const char* key, bool def) {
    return section.isEmpty() ? def : getCfgValueBool(sectionOf(section).constData(), key, def);
}
QString readString(const QString& section, const char* key, const QString& def) {
    return section.isEmpty() ? def : getCfgValueString(sectionOf(section).constData(), key, def);
}

// A scheme counts as stored when either of the two keys is found in its section, a search result
// of 0 meaning found. One key is enough, so a section that has lost the other still counts.
bool schemeStored(const QString& name) {
    for (const char* key : {"aquireIntoPath", "startIndex"})
        if (LumoBase_SearchProfileConfig(configFile().constData(), sectionOf(name).constData(),
                                         key) == 0)
            return true;
    return false;
}

// A text without its white space, in lower case: how a stored format is matched when it is not
// exactly an entry's text.
QString looseText(const QString& text) {
    // "PNG - Portable Network Graphics(*.png)" becomes "png-portablenetworkgraphics(*.png)", so
    // differences in spacing or capitals vanish while punctuation still has to match.
    QString out;
    for (QChar c : text)
        if (!c.isSpace()) out += c.toLower();
    return out;
}

}  // namespace

// Goes by position, since the first entry's text changes with the interface language: index 0 with
// any text gives "default scheme", while index 2 with "Invoices" gives "Invoices".
QString storedSchemeName(int index, const QString& text) {
    return index == 0 ? QString::fromLatin1(kDefaultSchemeName) : text;
}

// Starts with the default scheme, which the stored list does not name, then follows the list's
// order.
QStringList storedSchemeFolders() {
    QStringList names{QString::fromLatin1(kDefaultSchemeName)};
    // An empty list splits into one empty string; without the test it would be taken for a scheme.
    for (const QString& name : getCfgValueString(kListSection, "cfgNameList", "").split(','))
        if (!name.isEmpty()) names << name;
    QStringList folders;
    for (const QString& name : names) {
        // A scheme that stores no folder contributes the default folder, the same value the form
        // would show for it.
        const QString folder = readString(name, "aquireIntoPath", defaultFolder());
        // Duplicates are found by exact text, so two spellings of one folder are both returned.
        if (!folder.isEmpty() && !folders.contains(folder)) folders << folder;
    }
    return folders;
}

// Collects the old names that no user scheme bears, then renames the first one that has a stored
// section. It can run at each start of the dialog: once the stored name has a section, the loop
// returns at its first check.
void adoptOldDefaultScheme() {
    const QStringList users = getCfgValueString(kListSection, "cfgNameList", "").split(',');
    const QString current = getCfgValueString(kListSection, "currentKeyName", "aquire");
    const QString stored = QString::fromLatin1(kDefaultSchemeName);
    QStringList old;
    for (const char* name : kOldDefaultSchemeNames)
        if (!users.contains(QString::fromUtf8(name))) old << QString::fromUtf8(name);
    // The one last used comes first.
    if (old.removeOne(current)) {
        // With several old sections present, the one in use wins: if the second name is current,
        // it is tried first and the others keep their order behind it.
        old.prepend(current);
        // The current name is moved over even if no old section is stored, since the old text
        // would match no scheme name from here on.
        saveCfgValueString(kListSection, "currentKeyName", stored);
    }
    for (const QString& name : old) {
        // Checked before each candidate, so it covers both a default section that existed already
        // and one just made by the rename below. No second old section is then renamed onto it.
        if (schemeStored(stored)) return;
        if (!schemeStored(name)) continue;
        LumoBase_RenameProfileSection(configFile().constData(), sectionOf(name).constData(),
                                      sectionOf(stored).constData());
        InfoLog(g_logHandle, "the default scan scheme [%s] is now stored as [%s]",
                sectionOf(name).constData(), kDefaultSchemeName);
    }
}

// Tries all entries for an exact match before any loose one, so an exact text cannot be captured
// by an earlier similar entry. "png - portable network graphics (*.PNG)" fails the first pass and
// gives 2 in the second. Empty text matches nothing and gives -1.
int formatEntryOf(const QString& stored) {
    for (int i = 0; i < kAcquireIntoFormatCount; ++i)
        if (stored == QLatin1String(kAcquireIntoFormats[i])) return i;
    const QString loose = looseText(stored);
    for (int i = 0; i < kAcquireIntoFormatCount; ++i)
        if (loose == looseText(QString::fromLatin1(kAcquireIntoFormats[i]))) return i;
    return -1;
}

QString formatSuffix(const QString& entry) {
    const int start = entry.indexOf("(*.");
    if (start < 0) return QStringLiteral("jpg");
    QString suffix;
    // The 3 skips the marker itself. In "JPG - JPEG / JFIF(*.jpg)" the marker is at 17, so reading
    // starts at 20, takes "jpg" and stops at the closing bracket at 23.
    for (int i = start + 3; i < entry.size(); ++i) {
        const QChar c = entry.at(i);
        if (c == ')' || c.isSpace()) break;
        suffix += c;
    }
    return suffix.isEmpty() ? QStringLiteral("jpg") : suffix.toLower();
}

// The suffix cannot tell these entries apart, as "PDF" and "OCR->PDF" both give "pdf"; the prefix
// is what marks text recognition.
bool isOcrFormat(const QString& entry) { return entry.startsWith("OCR->"); }

// Turns the folder check's result into a text for the user. Callers test for an empty string, so
// the case without a problem must fall through to the empty return.
QString schemeFolderProblem(const QString& folder) {
    switch (typedFolderProblem(folder)) {
        case FolderProblem::NotSet:
            return tr_("No folder is set for batch scanning: choose or type one.");
        case FolderProblem::NotFullPath:
            return tr_("The batch scanning folder \"%1\" is not a full path: type a full folder "
                       "path, starting with \"/\".")
                .arg(folder);
        case FolderProblem::None:
            break;
    }
    return QString();
}

QString schemeNameProblem(const QString& name) {
    if (name.isEmpty()) return tr_("The name is empty.");
    if (isReserved(name)) return tr_("The name is used by the program's own settings.");
    // A comma would break the list: "A,B" would come back from the next split as two schemes, "A"
    // and "B". The other three characters would clash with section headers and key lines.
    for (QChar c : {QChar(','), QChar('['), QChar(']'), QChar('=')})
        if (name.contains(c)) return tr_("A scheme name cannot hold \",\", \"[\", \"]\" or \"=\".");
    return QString();
}

void replaceSchemeNameAsker(SchemeNameAsker asker) { nameAsker() = std::move(asker); }

// Holds plain pointers that setupUi fills; they are indeterminate until then. The widgets belong
// to the dialog through Qt's parent chain, so deleting this struct does not delete them. Each
// member has the same name as its widget's object name, which the slot names build on.
struct Dialog_AquireInto::Form {
    QComboBox* comboBox_cfgScheme;
    QPushButton* pbtn_foundScheme;
    QPushButton* pbtn_changeName;
    QPushButton* pbtn_delete;
    QPushButton* pbtn_deleteAll;
    QPushButton* pushButton_save;
    QPushButton* pbtn_restore;
    QLineEdit* lineEdit_directory;
    QPushButton* btn_directory;
    QCheckBox* cbtn_subFolder;
    QCheckBox* cbtn_subFolderByBlank;
    QCheckBox* cbtn_subFolderByColor;
    QLineEdit* lineEdit_fileName;
    QSpinBox* spin_index;
    QComboBox* cbox_digit;
    QLabel* lab_digitExp;
    QComboBox* cbox_evenOdd;
    QComboBox* cbox_format;
    QPushButton* btn_option;
    QCheckBox* cbtn_multiFile;
    QRadioButton* radio_multiAll;
    QRadioButton* radio_multiCustom;
    QSpinBox* spinBox_multiPages;
    QPushButton* pushButton_okAndScan;
    QPushButton* pushButton_Cancel;
};

namespace {

// Passes the given arguments first and the parent last, the order Qt's widget constructors take,
// as in QPushButton(text, parent). The object name set here is what the automatic slot connection
// searches for.
template <typename T, typename... A>
T* named(QWidget* parent, const char* name, A&&... args) {
    T* w = new T(std::forward<A>(args)..., parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

}  // namespace

// Builds the form, brings old settings up to date, fills the scheme box and loads the current
// scheme. It works without the dialog being shown, so a caller can construct it just to read the
// parameters.
Dialog_AquireInto::Dialog_AquireInto(int startIndex, QWidget* parent)
    : QDialog(parent), ui(new Form) {
    // The write-settings dialog this one opens keeps its values in our config.ini.
    setWriteSettingsStore({getCfgValueInt, saveCfgValueInt});
    setupUi();
    // Has to run before the list and the current name are read below, since it may rename the
    // default's section and change the current name.
    adoptOldDefaultScheme();

    // The slots are connected by now, so the first entry becoming current already loads the
    // default scheme. The explicit load further down decides what the form finally shows.
    ui->comboBox_cfgScheme->addItem(defaultSchemeText());
    const QStringList names = getCfgValueString(kListSection, "cfgNameList", "").split(',');
    const QString current = getCfgValueString(kListSection, "currentKeyName", "aquire");
    // An empty stored list splits into one empty string, which is how the absence of user schemes
    // shows up here.
    if (names.contains(QString())) {
        ui->comboBox_cfgScheme->setCurrentIndex(0);
    } else {
        ui->comboBox_cfgScheme->addItems(names);
        const int found =
            ui->comboBox_cfgScheme->findText(current, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // When the current scheme is the default, its stored name need not equal the translated
        // text in the box. Nothing is then found and the box stays on entry 0, which is the right
        // one.
        if (found >= 0) ui->comboBox_cfgScheme->setCurrentIndex(found);
    }
    // Renaming, deleting and saving by button are for user schemes. The default scheme is saved
    // when the user starts a scan instead.
    const bool user = ui->comboBox_cfgScheme->currentIndex() != 0;
    ui->pbtn_changeName->setEnabled(user);
    ui->pbtn_delete->setEnabled(user);
    ui->pushButton_save->setEnabled(user);

    loadAcquireIntoCfg(current);
    updateExample();
    // A start index handed in replaces the one just loaded, so this must follow the load. It is
    // written to the file for the default scheme alone; a user's scheme shows it but keeps its
    // stored index until it is saved.
    if (startIndex != -1) {
        ui->spin_index->setValue(startIndex);
        if (current == QLatin1String(kDefaultSchemeName))
            saveCfgValueInt(sectionOf(current).constData(), "startIndex", startIndex);
    }
}

// Frees the struct of pointers; QWidget's destructor deletes the widgets themselves as children.
Dialog_AquireInto::~Dialog_AquireInto() { delete ui; }

// Creates and lays out the widgets, then connects the slots. Starting values are set before the
// connection, so they trigger no handlers.
void Dialog_AquireInto::setupUi() {
    setObjectName(QStringLiteral("Dialog_AquireInto"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    setWindowTitle(tr_("Batch scanning"));
    resize(736, 380);

    auto* schemes =
        named<QGroupBox>(this, "groupBox_scheme", tr_("configuration scheme management"));
    ui->comboBox_cfgScheme = named<QComboBox>(schemes, "comboBox_cfgScheme");
    ui->pbtn_foundScheme = named<QPushButton>(schemes, "pbtn_foundScheme", tr_("found scheme"));
    ui->pbtn_changeName = named<QPushButton>(schemes, "pbtn_changeName", tr_("change name"));
    ui->pbtn_delete = named<QPushButton>(schemes, "pbtn_delete", tr_("delete"));
    ui->pbtn_deleteAll =
        named<QPushButton>(schemes, "pbtn_deleteAll", tr_("delete all configurations"));
    ui->pushButton_save = named<QPushButton>(schemes, "pushButton_save", tr_("Save"));
    ui->pbtn_restore = named<QPushButton>(schemes, "pbtn_restore", tr_("Restore Defaults"));
    auto* left = new QGridLayout(schemes);
    left->addWidget(new QLabel(tr_("existing configuration scheme"), schemes), 0, 0, 1, 2);
    left->addWidget(ui->comboBox_cfgScheme, 1, 0, 1, 2);
    left->addWidget(ui->pbtn_foundScheme, 2, 0);
    left->addWidget(ui->pbtn_changeName, 2, 1);
    left->addWidget(ui->pbtn_delete, 3, 0);
    left->addWidget(ui->pbtn_deleteAll, 3, 1);
    left->addWidget(ui->pushButton_save, 4, 0);
    left->addWidget(ui->pbtn_restore, 4, 1);
    left->setRowStretch(5, 1);
    // At least 240 px, and as wide as its buttons' texts need in every language; only a long
    // scheme name is held to a third of the screen, so that the dialog stays on it.
    if (const QScreen* screen = this->screen())
        ui->comboBox_cfgScheme->setMaximumWidth(screen->availableGeometry().width() / 3);
    schemes->setMinimumWidth(std::max(240, schemes->minimumSizeHint().width()));

    ui->lineEdit_directory = named<QLineEdit>(this, "lineEdit_directory");
    ui->btn_directory = named<QPushButton>(this, "btn_directory", QStringLiteral("..."));
    ui->cbtn_subFolder =
        named<QCheckBox>(this, "cbtn_subFolder", tr_("Use subfolder based on current date"));
    ui->cbtn_subFolderByBlank =
        named<QCheckBox>(this, "cbtn_subFolderByBlank", tr_("Use subfolder based on blank pages"));
    ui->cbtn_subFolderByColor = named<QCheckBox>(this, "cbtn_subFolderByColor",
                                                 tr_("Use subfolder based on image color type"));
    ui->lineEdit_fileName = named<QLineEdit>(this, "lineEdit_fileName");
    // Keeps path separators and other characters that file systems reject out of what the user
    // types. Qt does not apply a validator to setText, so a prefix loaded from a scheme is shown
    // as stored.
    ui->lineEdit_fileName->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[^\\\\/:*?\"<>|]+")), ui->lineEdit_fileName));

    auto* index = named<QGroupBox>(this, "groupBox_index", tr_("File name index"));
    ui->spin_index = named<QSpinBox>(index, "spin_index");
    // The upper limit has five digits, the same as the largest choice in the digit box.
    ui->spin_index->setRange(0, 99999);
    ui->cbox_digit = named<QComboBox>(index, "cbox_digit");
    ui->cbox_digit->addItems({"1", "2", "3", "4", "5"});
    // Index 2 is the entry "3", because the list starts at one digit. Schemes store this index,
    // not the digit count, and 2 is also the value used when none is stored.
    ui->cbox_digit->setCurrentIndex(2);

    ui->lab_digitExp = named<QLabel>(index, "lab_digitExp");
    ui->cbox_evenOdd = named<QComboBox>(index, "cbox_evenOdd");
    // The order carries meaning: the index is stored and handed to the scan as evenOdd, with 0 for
    // every page, 1 for odd and 2 for even.
    ui->cbox_evenOdd->addItems({tr_("Even and odd pages"), tr_("Odd pages"), tr_("Even pages")});
    // Two rows, so that the dialog fits a small screen in every language.
    auto* indexRows = new QGridLayout(index);
    indexRows->addWidget(new QLabel(tr_("Start index"), index), 0, 0);
    indexRows->addWidget(ui->spin_index, 0, 1);
    indexRows->addWidget(new QLabel(tr_("Digit(s)"), index), 0, 2);
    indexRows->addWidget(ui->cbox_digit, 0, 3);
    indexRows->addWidget(ui->lab_digitExp, 0, 4);
    indexRows->setColumnStretch(4, 1);
    indexRows->addWidget(ui->cbox_evenOdd, 1, 0, 1, 4, Qt::AlignLeft);

    ui->cbox_format = named<QComboBox>(this, "cbox_format");
    // Adds the entries in array order, so that a result of formatEntryOf can be used directly as
    // the box's index.
    for (int i = 0; i < kAcquireIntoFormatCount; ++i)
        ui->cbox_format->addItem(QString::fromLatin1(kAcquireIntoFormats[i]));
    ui->btn_option = named<QPushButton>(this, "btn_option", tr_("Compression option"));
    ui->cbtn_multiFile =
        named<QCheckBox>(this, "cbtn_multiFile", tr_("Save as multipages (TIFF/PDF/OFD/GIF)"));
    ui->radio_multiAll = named<QRadioButton>(this, "radio_multiAll", tr_("All pages"));
    // The two radio buttons have the same parent, so Qt treats them as an exclusive pair and
    // checking one clears the other.
    ui->radio_multiAll->setChecked(true);
    ui->radio_multiCustom = named<QRadioButton>(this, "radio_multiCustom", tr_("Pages per file"));
    ui->spinBox_multiPages = named<QSpinBox>(this, "spinBox_multiPages");
    ui->spinBox_multiPages->setRange(1, 1000);
    ui->pushButton_okAndScan = named<QPushButton>(this, "pushButton_okAndScan", tr_("Ok and Scan"));
    ui->pushButton_Cancel = named<QPushButton>(this, "pushButton_Cancel", tr_("Cancel"));

    auto* right = new QGridLayout;
    right->addWidget(new QLabel(tr_("Directory"), this), 0, 0);
    right->addWidget(ui->lineEdit_directory, 0, 1);
    right->addWidget(ui->btn_directory, 0, 2);
    right->addWidget(ui->cbtn_subFolder, 1, 1, 1, 2);
    right->addWidget(ui->cbtn_subFolderByBlank, 2, 1, 1, 2);
    right->addWidget(ui->cbtn_subFolderByColor, 3, 1, 1, 2);
    right->addWidget(new QLabel(tr_("File name"), this), 4, 0);
    right->addWidget(ui->lineEdit_fileName, 4, 1, 1, 2);
    right->addWidget(index, 5, 0, 1, 3);
    right->addWidget(new QLabel(tr_("Format"), this), 6, 0);
    right->addWidget(ui->cbox_format, 6, 1, 1, 2);
    right->addWidget(ui->btn_option, 7, 1, Qt::AlignLeft);
    auto* multi = new QGridLayout;
    multi->addWidget(ui->cbtn_multiFile, 0, 0, 1, 3);
    multi->addWidget(ui->radio_multiAll, 1, 0);
    multi->addWidget(ui->radio_multiCustom, 1, 1);
    multi->addWidget(ui->spinBox_multiPages, 1, 2);
    right->addLayout(multi, 8, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ui->pushButton_okAndScan);
    buttons->addWidget(ui->pushButton_Cancel);
    right->addLayout(buttons, 9, 0, 1, 3);

    auto* top = new QHBoxLayout(this);
    top->addWidget(schemes);
    top->addLayout(right, 1);
    ui->pushButton_okAndScan->setFocus();
    ui->pushButton_okAndScan->setDefault(true);

    // Connects slots named on_<object name>_<signal> to the children that exist at this moment. It
    // therefore has to stay after the last widget is created and named. Renaming a widget or a
    // slot without its counterpart still compiles but drops the connection.
    QMetaObject::connectSlotsByName(this);
    // No handler has run yet, so the enabled states are worked out once here.
    updateMultiPageState();
}

// Fills the form from the section of that name, with a built-in value for each missing key; an
// empty name gives the built-in values throughout. Whatever was in the form is overwritten without
// being saved. The setters fire the form's own handlers as values change, so the order of the
// steps below matters.
void Dialog_AquireInto::loadAcquireIntoCfg(const QString& name) {
    ui->lineEdit_directory->setText(readString(name, "aquireIntoPath", defaultFolder()));
    ui->lineEdit_fileName->setText(readString(name, "namePrefix", "QARNScan"));
    ui->cbtn_subFolder->setChecked(readBool(name, "subFolderByTime", false));
    ui->cbtn_subFolderByBlank->setChecked(readBool(name, "subFolderByBlank", false));
    ui->cbtn_subFolderByColor->setChecked(readBool(name, "subFolderByColor", false));
    ui->spin_index->setValue(readInt(name, "startIndex", 1));
    // A hand-edited value is pulled into the box's range: 9 becomes 4, meaning five digits, and -3
    // becomes 0, meaning one digit.
    ui->cbox_digit->setCurrentIndex(qBound(0, readInt(name, "digit", 2), 4));
    ui->cbox_evenOdd->setCurrentIndex(qBound(0, readInt(name, "evenOdd", 0), 2));
    const QString format = readString(name, "format", "");
    const int found = formatEntryOf(format);
    // An unknown format still needs some selection, so the first entry is shown; the text set
    // below records that this is not what the scheme asked for.
    ui->cbox_format->setCurrentIndex(found >= 0 ? found : 0);
    // Cleared on each load, so the problem of one scheme does not stay attached to the next.
    m_formatProblem.clear();
    if (found < 0 && !format.isEmpty()) {
        // Never another format without a word: the user is told, and a scan without the dialog
        // does not start.
        ErrorLog(g_logHandle, "scan scheme [%s] stores the unknown format \"%s\"",
                 sectionOf(name).constData(), utf8ToAnsi(format.toUtf8()).constData());
        const QString shown =
            name == QLatin1String(kDefaultSchemeName) ? defaultSchemeText() : name;
        m_formatProblem =
            tr_("The scheme \"%1\" stores the format \"%2\", which is not one of the formats "
                "offered; choose one from the list.")
                .arg(shown, format);
        // During construction the dialog is not visible, so no box appears; the caller can fetch
        // the text through formatProblem() instead.
        if (isVisible()) prompts().warning(this, tr_("tips"), m_formatProblem);
    }
    // Must come after the format is selected, because switching to a single-page format clears
    // this box. A scheme with a JPG format and multiFile set to true therefore loads with the box
    // unchecked.
    ui->cbtn_multiFile->setChecked(multiPageFormat(ui->cbox_format->currentText()) &&
                                   readBool(name, "multiFile", false));
    // Qt ignores unchecking the checked button of an exclusive pair, so a stored multiAll of false
    // has no effect by itself; the multiCustom line then makes the switch. If both are stored as
    // true, the later one, multiCustom, wins.
    ui->radio_multiAll->setChecked(readBool(name, "multiAll", true));
    ui->radio_multiCustom->setChecked(readBool(name, "multiCustom", false));
    ui->spinBox_multiPages->setValue(readInt(name, "multiPages", 1));
    // Setters that leave a value as it was emit no signal, so the enabled states are refreshed
    // explicitly.
    updateMultiPageState();
}

// Writes the form under the same keys that loadAcquireIntoCfg reads; a key changed in one has to
// change in the other. The folder goes out as typed and is normalised on reading it for a scan.
void Dialog_AquireInto::saveAcquireIntoCfg(const QString& name) {
    // Kept in a variable because the pointer taken from it is used by all the calls below.
    const QByteArray s = sectionOf(name);
    const char* section = s.constData();
    saveCfgValueString(section, "aquireIntoPath", ui->lineEdit_directory->text());
    saveCfgValueString(section, "namePrefix", ui->lineEdit_fileName->text());
    saveCfgValueBool(section, "subFolderByTime", ui->cbtn_subFolder->isChecked());
    saveCfgValueBool(section, "subFolderByBlank", ui->cbtn_subFolderByBlank->isChecked());
    saveCfgValueBool(section, "subFolderByColor", ui->cbtn_subFolderByColor->isChecked());
    saveCfgValueInt(section, "startIndex", ui->spin_index->value());
    // Stores the box index, 0 to 4, and not the number of digits; getAcquireIntoParam adds the 1.
    saveCfgValueInt(section, "digit", ui->cbox_digit->currentIndex());
    saveCfgValueInt(section, "evenOdd", ui->cbox_evenOdd->currentIndex());
    // The full entry text is stored, which is what formatEntryOf looks up. The suffix alone would
    // lose the difference between plain and text-recognition output.
    saveCfgValueString(section, "format", ui->cbox_format->currentText());
    saveCfgValueBool(section, "multiFile", ui->cbtn_multiFile->isChecked());
    saveCfgValueBool(section, "multiAll", ui->radio_multiAll->isChecked());
    saveCfgValueBool(section, "multiCustom", ui->radio_multiCustom->isChecked());
    saveCfgValueInt(section, "multiPages", ui->spinBox_multiPages->value());
}

// Moves the current name, the list entry and the section together, so that all three agree
// afterwards. The section is renamed only if the old name is listed.
void Dialog_AquireInto::renameAcquireIntoCfg(const QString& oldName, const QString& newName) {
    if (getCfgValueString(kListSection, "currentKeyName", "aquire") == oldName)
        saveCfgValueString(kListSection, "currentKeyName", newName);
    QStringList names = getCfgValueString(kListSection, "cfgNameList", "").split(',');
    const int at = names.indexOf(oldName);
    if (at >= 0) {
        // Replaced in place, so the list keeps the order of the scheme box: renaming B to X turns
        // "A,B,C" into "A,X,C".
        names[at] = newName;
        LumoBase_RenameProfileSection(configFile().constData(), sectionOf(oldName).constData(),
                                      sectionOf(newName).constData());
    }
    saveCfgValueString(kListSection, "cfgNameList", names.join(','));
}

// Takes a snapshot of the form, including edits that have not been saved. The compression values
// are the exception: they come from the write-settings functions, which are called without a
// scheme name, so they do not belong to a single scheme.
AcquireIntoParam Dialog_AquireInto::getAcquireIntoParam() const {
    AcquireIntoParam p;
    p.aquireIntoPath = typedFolder(ui->lineEdit_directory->text());
    p.subFolderByTime = ui->cbtn_subFolder->isChecked();
    p.subFolderByBlank = ui->cbtn_subFolderByBlank->isChecked();
    p.subFolderByColor = ui->cbtn_subFolderByColor->isChecked();
    p.jpegQuality = getJpegQuality();
    p.jp2Ratio = getJp2Ratio();
    p.tiffCompBW = getTiffCompressionBW();
    p.tiffCompClr = getTiffCompressionClr();
    p.tiffQuality = getTiffQuality();
    p.namePrefix = ui->lineEdit_fileName->text();
    p.startIndex = ui->spin_index->value();
    // Index 0 stands for one digit, so the stored default of 2 gives 3.
    p.digit = ui->cbox_digit->currentIndex() + 1;
    p.evenOdd = ui->cbox_evenOdd->currentIndex();
    p.format = formatSuffix(ui->cbox_format->currentText());
    p.isOcr = isOcrFormat(ui->cbox_format->currentText());
    p.multiFile = ui->cbtn_multiFile->isChecked();
    // Derived from the "all pages" button, the other half of the exclusive pair. The page count
    // below is filled in whether or not it applies.
    p.multiCustom = !ui->radio_multiAll->isChecked();
    p.multiPages = ui->spinBox_multiPages->value();
    return p;
}

// The test against <= 0 refuses both an unknown name (-1) and entry 0, whose translated text is
// not a stored name. The default is reached by its stored name, which the first condition lets
// through.
void Dialog_AquireInto::setCurrentAcquireIntoCfg(const QString& name) {
    if (name != QLatin1String(kDefaultSchemeName) &&
        ui->comboBox_cfgScheme->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) <= 0)
        return;
    loadAcquireIntoCfg(name);
    saveCfgValueString(kListSection, "currentKeyName", name);
    // Saving right after loading writes the built-in values for keys that the section did not
    // have.
    saveAcquireIntoCfg(name);
}

// Pads the index with zeros to the chosen width: prefix "QARNScan", index 7 and three digits give
// "QARNScan007". An index longer than the width is shown in full, so 12345 stays 12345.
void Dialog_AquireInto::updateExample() {
    const int digits = ui->cbox_digit->currentIndex() + 1;
    ui->lab_digitExp->setText(tr_("e.g. '%1%2'")
                                  .arg(ui->lineEdit_fileName->text())
                                  .arg(ui->spin_index->value(), digits, 10, QChar('0')));
}

// Derives the enabled states from the format, the multi-page box and the radio buttons. It runs
// after a change to any of them and can be repeated without further effect.
void Dialog_AquireInto::updateMultiPageState() {
    const QString entry = ui->cbox_format->currentText();
    const bool multiCapable = multiPageFormat(entry);
    ui->cbtn_multiFile->setEnabled(multiCapable);
    // Clearing a checked box fires its toggled handler, which enters this method again. The nested
    // run finds the box already clear, so no further signal follows and the recursion ends there.
    if (!multiCapable) ui->cbtn_multiFile->setChecked(false);
    // Tests the start of the entry, unlike the multi-page test. The "OCR->" entries can hold
    // several pages but do not enable the compression button.
    ui->btn_option->setEnabled(entry.startsWith("JPG") || entry.startsWith("TIF") ||
                               entry.startsWith("PDF") || entry.startsWith("OFD"));
    const bool multi = ui->cbtn_multiFile->isChecked();
    ui->radio_multiAll->setEnabled(multi);
    ui->radio_multiCustom->setEnabled(multi);
    ui->spinBox_multiPages->setEnabled(multi && ui->radio_multiCustom->isChecked());
}

void Dialog_AquireInto::on_btn_directory_clicked() {
    QString folder = QFileDialog::getExistingDirectory(this, tr_("Browse directory"), QString(),
                                                       QFileDialog::ShowDirsOnly);
    // An empty result means the user cancelled, and the folder in the form stays.
    if (folder.isEmpty()) return;
    if (!folder.endsWith('/')) folder += '/';
    ui->lineEdit_directory->setText(standardisePath(folder));
}

void Dialog_AquireInto::on_btn_option_clicked() {
    Dialog_WriteSettings settings(ui->cbox_format->currentText(), this);
    settings.exec();
}

void Dialog_AquireInto::on_cbox_format_currentIndexChanged(int) { updateMultiPageState(); }

void Dialog_AquireInto::on_cbox_digit_currentIndexChanged(int) { updateExample(); }
void Dialog_AquireInto::on_lineEdit_fileName_textChanged(const QString&) { updateExample(); }
void Dialog_AquireInto::on_spin_index_valueChanged(int) { updateExample(); }

void Dialog_AquireInto::on_cbtn_multiFile_toggled(bool) { updateMultiPageState(); }
void Dialog_AquireInto::on_radio_multiCustom_toggled(bool) { updateMultiPageState(); }

// Looks for duplicates first, including the translated text of entry 0, then applies the general
// naming rules. When renaming, confirming the old name unchanged is refused as a duplicate too.
bool Dialog_AquireInto::acceptableNewName(const QString& name) {
    if (ui->comboBox_cfgScheme->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0) {
        prompts().information(this, tr_("tips"), tr_("The configuration scheme already exists"));
        return false;
    }
    const QString problem = schemeNameProblem(name);
    if (!problem.isEmpty()) {
        prompts().information(this, tr_("tips"), problem);
        return false;
    }
    return true;
}

// Does nothing for a name already listed, so it can be called on each scan. The empty list is
// handled apart because adding a comma to it would give ",A", which splits into an empty string
// and "A"; the constructor takes an empty string to mean that there are no user schemes.
void Dialog_AquireInto::addToNameList(const QString& name) {
    const QString list = getCfgValueString(kListSection, "cfgNameList", "");
    if (list.isEmpty())
        saveCfgValueString(kListSection, "cfgNameList", name);
    else if (!list.split(',').contains(name))
        saveCfgValueString(kListSection, "cfgNameList", list + "," + name);
}

// Puts the form back on the default scheme after a deletion. With the box's signals blocked, its
// handler does not run, so the buttons, the current name and the load are done by hand here.
void Dialog_AquireInto::selectDefault() {
    ui->comboBox_cfgScheme->blockSignals(true);
    ui->comboBox_cfgScheme->setCurrentIndex(0);
    ui->comboBox_cfgScheme->blockSignals(false);
    ui->pbtn_changeName->setEnabled(false);
    ui->pbtn_delete->setEnabled(false);
    ui->pushButton_save->setEnabled(false);
    const QString name = QString::fromLatin1(kDefaultSchemeName);
    saveCfgValueString(kListSection, "currentKeyName", name);
    loadAcquireIntoCfg(name);
    emit reloadAcquireIntoCfg();
}

// Creates a scheme from the values now in the form, so a new scheme starts as a copy of what is
// shown, unsaved edits included.
void Dialog_AquireInto::on_pbtn_foundScheme_clicked() {
    QString name = getCfgValueString(kListSection, "currentKeyName", "aquire");
    if (name.isEmpty()) name = ui->comboBox_cfgScheme->currentText();
    // The preset is the current scheme's name; a cancelled prompt or a refused name leaves the box
    // and the file as they were.
    if (!askName(this, tr_("Found scheme"), name) || !acceptableNewName(name)) return;
    ui->comboBox_cfgScheme->blockSignals(true);
    ui->comboBox_cfgScheme->addItem(name);
    ui->comboBox_cfgScheme->blockSignals(false);
    addToNameList(name);
    // Has to come before the new entry is selected: the selection runs the box's handler, which
    // loads this section and would otherwise replace the form's values with defaults.
    saveAcquireIntoCfg(name);
    ui->comboBox_cfgScheme->setCurrentIndex(ui->comboBox_cfgScheme->count() - 1);
    loadAcquireIntoCfg(name);
    emit reloadAcquireIntoCfg();
}

void Dialog_AquireInto::on_pbtn_changeName_clicked() {
    const int at = ui->comboBox_cfgScheme->currentIndex();
    // Covers entry 0, the default scheme, and -1 for no selection.
    if (at <= 0) return;
    const QString oldName = ui->comboBox_cfgScheme->currentText();
    QString name = oldName;
    if (!askName(this, tr_("Change name"), name) || !acceptableNewName(name)) return;
    ui->comboBox_cfgScheme->blockSignals(true);
    // Changing the current entry's text would fire the box's handler, which would load the new
    // name before its section exists. Hence the blocked signals, and the rename in the file before
    // the load.
    ui->comboBox_cfgScheme->setItemText(at, name);
    ui->comboBox_cfgScheme->blockSignals(false);
    renameAcquireIntoCfg(oldName, name);
    // Shows the stored values under the new name, so edits not yet saved are dropped by a rename.
    loadAcquireIntoCfg(name);
    emit reloadAcquireIntoCfg();
}

void Dialog_AquireInto::on_pbtn_delete_clicked() {
    const int at = ui->comboBox_cfgScheme->currentIndex();
    if (at <= 0) return;
    // Read before the entry is removed, because afterwards the box's current text is that of
    // another entry.
    const QString name = ui->comboBox_cfgScheme->currentText();
    ui->comboBox_cfgScheme->blockSignals(true);
    // Without the block, the box would load the neighbouring scheme that becomes current, only for
    // selectDefault to replace it.
    ui->comboBox_cfgScheme->removeItem(at);
    ui->comboBox_cfgScheme->blockSignals(false);
    QStringList names = getCfgValueString(kListSection, "cfgNameList", "").split(',');
    names.removeOne(name);
    saveCfgValueString(kListSection, "cfgNameList", names.join(','));
    removeSchemeSection(name);
    selectDefault();
}

// Removes the user's schemes. The default scheme is not in the list and its name is reserved, so
// its stored settings stay.
void Dialog_AquireInto::on_pbtn_deleteAll_clicked() {
    ui->comboBox_cfgScheme->blockSignals(true);
    ui->comboBox_cfgScheme->clear();
    ui->comboBox_cfgScheme->addItem(defaultSchemeText());
    ui->comboBox_cfgScheme->blockSignals(false);
    // The list is the record of which sections to remove, so it is walked here and emptied
    // afterwards.
    for (const QString& name : getCfgValueString(kListSection, "cfgNameList", "").split(','))
        removeSchemeSection(name);
    saveCfgValueString(kListSection, "cfgNameList", "");
    selectDefault();
}

// Loads the chosen scheme without writing anything: edits to the previous scheme are lost unless
// they were saved, and the stored current name stays as it was. The index decides which scheme is
// meant, as the default's text depends on the language.
void Dialog_AquireInto::on_comboBox_cfgScheme_currentTextChanged(const QString& text) {
    const bool user = ui->comboBox_cfgScheme->currentIndex() > 0;
    ui->pbtn_changeName->setEnabled(user);
    ui->pbtn_delete->setEnabled(user);
    ui->pushButton_save->setEnabled(user);
    loadAcquireIntoCfg(storedSchemeName(ui->comboBox_cfgScheme->currentIndex(), text));
}

// The empty name selects the built-in values. The file and the box's selection are untouched until
// the user saves or starts a scan.
void Dialog_AquireInto::on_pbtn_restore_clicked() { loadAcquireIntoCfg(QString()); }

void Dialog_AquireInto::on_pushButton_save_clicked() {
    // The default scheme has no saving by button, so entry 0 is turned away here as well as by the
    // disabled button.
    if (ui->comboBox_cfgScheme->currentIndex() <= 0) return;
    saveAcquireIntoCfg(ui->comboBox_cfgScheme->currentText());
}

// Checks the folder, records the shown scheme as the current one and closes the dialog as
// accepted. A refused folder returns before anything is written.
void Dialog_AquireInto::on_pushButton_okAndScan_clicked() {
    // A folder the scan cannot use is said at once, and the dialog stays for it to be typed.
    const QString problem = schemeFolderProblem(typedFolder(ui->lineEdit_directory->text()));
    if (!problem.isEmpty()) {
        prompts().warning(this, tr_("tips"), problem);
        ui->lineEdit_directory->setFocus();
        return;
    }
    const QString name = storedSchemeName(ui->comboBox_cfgScheme->currentIndex(),
                                          ui->comboBox_cfgScheme->currentText());
    // For a user's scheme this only makes sure that it is listed; its section is written by the
    // Save button. The default scheme has no such button, so its values are stored here.
    if (ui->comboBox_cfgScheme->currentIndex() != 0)
        addToNameList(name);
    else
        saveAcquireIntoCfg(name);
    // Choosing an entry in the box does not write the current name; it is written here, ahead of
    // the signal, so that a receiver reading the file finds the new choice.
    saveCfgValueString(kListSection, "currentKeyName", name);
    emit reloadAcquireIntoCfg();
    accept();
}

// Discards what is in the form. Schemes already created, renamed, deleted or saved stay that way,
// since those handlers write to the file at once.
void Dialog_AquireInto::on_pushButton_Cancel_clicked() { reject(); }

}  // namespace qarn::app
