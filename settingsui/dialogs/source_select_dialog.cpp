/*
 * Lets the user pick a TWAIN source or a SANE-style back end from a list. Both dialogs share
 * build_form() and add their rows in the order of the vector they copied, so a row number is also
 * the index of the entry. The TWAIN dialog only stores the chosen identity. The back-end dialog
 * also loads the library and binds its functions before it accepts, and owns that library until
 * take_library() hands it over.
 */
#include "dialogs/source_select_dialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <cstdio>
#include <cstring>

#include "common/ui_log.h"
#include "common/window_mirror.h"

namespace qarn::twainui {

namespace {

// Qt::Dialog | Qt::WindowCloseButtonHint.
constexpr Qt::WindowFlags source_window_flags = Qt::WindowFlags(0x8000003);

// The common form of both dialogs: the list above, OK and Cancel below.
QListWidget* build_form(QDialog* dialog, const char* context, QPushButton** ok,
                        QPushButton** cancel) {
    // Each dialog passes its own translation context, so the same English text may be translated
    // differently in the two. The buttons come back unconnected; the caller wires their signals.
    auto tr_ = [context](const char* text) { return QCoreApplication::translate(context, text); };
    dialog->setWindowTitle(tr_("Select source"));
    auto* vertical = new QVBoxLayout(dialog);
    vertical->setObjectName(QStringLiteral("verticalLayout"));
    auto* top = new QHBoxLayout();
    top->setObjectName(QStringLiteral("horizontalLayout"));
    auto* list = new QListWidget(dialog);
    list->setObjectName(QStringLiteral("listWidget"));
    top->addWidget(list);
    vertical->addLayout(top);
    auto* bottom = new QHBoxLayout();
    bottom->setObjectName(QStringLiteral("horizontalLayout_2"));
    bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    *ok = new QPushButton(tr_("OK"), dialog);
    (*ok)->setObjectName(QStringLiteral("pushButton_OK"));
    *cancel = new QPushButton(tr_("Cancel"), dialog);
    (*cancel)->setObjectName(QStringLiteral("pushButton_Cancel"));
    // The dialog's own Enter handling stays out of it: only the buttons' shortcuts act.
    (*ok)->setAutoDefault(false);
    (*cancel)->setAutoDefault(false);
    bottom->addWidget(*ok);
    bottom->addWidget(*cancel);
    vertical->addLayout(bottom);
    return list;
}

// The folder of this library, with its trailing "/".
std::string own_folder() {
    // The address of this very function tells the base library which module to name.
    // "/opt/x/libui.so" gives "/opt/x/"; a failed call or a path without "/" gives an empty
    // string, which load_backend_library() takes as no folder.
    char path[4096] = {};
    if (LumoBase_GetModuleName(reinterpret_cast<const void*>(&own_folder), path, sizeof path) != 0)
        return {};
    const std::string text = path;
    const std::size_t sep = text.find_last_of('/');
    return sep == std::string::npos ? std::string() : text.substr(0, sep + 1);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TWAIN sources.

Dialog_Twain_Source_Select::Dialog_Twain_Source_Select(const std::vector<TW_IDENTITY>& identities,
                                                       const std::string& preferred,
                                                       QWidget* parent)
    : QDialog(parent), identities_(identities) {
    setObjectName(QStringLiteral("Dialog_Twain_Source_Select"));
    resize(343, 203);
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    list_ = build_form(this, "Dialog_Twain_Source_Select", &ok, &cancel);
    // With the automatic default buttons off and key presses ignored by the dialog, these two
    // shortcuts are how the keyboard reaches OK and Cancel.
    ok->setShortcut(QKeySequence(QStringLiteral("Return")));
    cancel->setShortcut(QKeySequence(QStringLiteral("Esc")));
    connect(ok, &QPushButton::clicked, this, &Dialog_Twain_Source_Select::on_pushButton_OK_clicked);
    connect(cancel, &QPushButton::clicked, this,
            &Dialog_Twain_Source_Select::on_pushButton_Cancel_clicked);
    connect(list_, &QListWidget::itemDoubleClicked, this,
            &Dialog_Twain_Source_Select::on_listWidget_itemDoubleClicked);
    setWindowFlags(source_window_flags);

    int current = -1;
    for (std::size_t i = 0; i < identities_.size(); ++i) {
        const TW_IDENTITY& id = identities_[i];
        char entry[128];
        // The product name may fill its array without a terminating zero, so its length is bounded
        // before it is copied into a terminated string.
        const QByteArray product =
            QByteArray(id.ProductName, int(strnlen(id.ProductName, sizeof id.ProductName)));
        std::snprintf(entry, sizeof entry, "%s %u.%u", product.constData(),
                      unsigned(id.Version.MajorNum), unsigned(id.Version.MinorNum));
        list_->addItem(QString::fromUtf8(entry));
        // Only the product name is compared, not the version shown beside it. The loop doesn't
        // stop at a match, so the last one wins: with A, B, B and B preferred, row 2 becomes
        // current.
        if (product.toStdString() == preferred) current = int(i);
    }
    // Without a match the first row is taken; an empty list keeps -1 and gets no current row.
    if (current < 0 && list_->count() > 0) current = 0;
    if (current >= 0) list_->setCurrentRow(current);
}

void Dialog_Twain_Source_Select::keyPressEvent(QKeyEvent* event) {
    // Escape goes on to the parent; no key gets the dialog's own handling.
    event->ignore();
}

void Dialog_Twain_Source_Select::on_pushButton_OK_clicked() {
    const int row = list_->currentRow();
    // An empty list has no current row and gives -1; the dialog then stays open.
    if (row < 0 || std::size_t(row) >= identities_.size()) return;
    chosen_ = identities_[std::size_t(row)];
    accept();
}

void Dialog_Twain_Source_Select::on_pushButton_Cancel_clicked() { reject(); }

void Dialog_Twain_Source_Select::on_listWidget_itemDoubleClicked(QListWidgetItem*) {
    on_pushButton_OK_clicked();
}

// ---------------------------------------------------------------------------------------------
// SANE-style back ends.

Dialog_Source_Select::Dialog_Source_Select(const std::vector<backend_entry>& backends,
                                           QWidget* parent)
    : QDialog(parent), backends_(backends) {
    setObjectName(QStringLiteral("Dialog_Source_Select"));
    resize(346, 207);
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    list_ = build_form(this, "Dialog_Source_Select", &ok, &cancel);
    connect(ok, &QPushButton::clicked, this, &Dialog_Source_Select::on_pushButton_OK_clicked);
    connect(cancel, &QPushButton::clicked, this,
            &Dialog_Source_Select::on_pushButton_Cancel_clicked);
    setWindowFlags(source_window_flags);
    for (const backend_entry& b : backends_) list_->addItem(QString::fromUtf8(b.first.c_str()));
    if (list_->count() > 0) list_->setCurrentRow(0);
}

Dialog_Source_Select::~Dialog_Source_Select() {
    // Only a library that was not taken is released here.
    if (library_) LumoBase_DestroyDll(library_);
}

// Ownership passes to the caller, and a second call returns null. The addresses in the bound table
// point into this library, so it must stay loaded as long as the table is used.
LumoDll Dialog_Source_Select::take_library() {
    LumoDll library = library_;
    library_ = nullptr;
    return library;
}

void Dialog_Source_Select::tell(const char* text) {
    QMessageBox box(
        QMessageBox::Information, QCoreApplication::translate("Dialog_Source_Select", "tips"),
        QCoreApplication::translate("Dialog_Source_Select", text), QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("sourceSelectTips"));
    // Returns only when the user has dismissed the box; the selection dialog is still open behind
    // it.
    box.exec();
}

void Dialog_Source_Select::on_pushButton_OK_clicked() {
    const int row = list_->currentRow();
    if (row < 0 || std::size_t(row) >= backends_.size()) return;
    const backend_entry& chosen = backends_[std::size_t(row)];
    // The library is loaded and bound in locals, and the members change only when both steps
    // worked. After a failure the dialog stays open with its earlier state, and the user can pick
    // another entry.
    LumoDll library = load_backend_library(chosen.second);
    if (!library) {
        tell("Load library failed");
        return;
    }
    sane::SaneEntryTable table{};
    if (!bind_sane_backend(library, chosen.first, table)) {
        // Nothing else holds this handle yet, so it has to be released before returning.
        LumoBase_DestroyDll(library);
        tell("Find function failed");
        return;
    }
    // Releases a library left from an earlier accepted choice that nobody took.
    if (library_) LumoBase_DestroyDll(library_);
    library_ = library;
    table_ = table;
    name_ = chosen.first;
    accept();
}

void Dialog_Source_Select::on_pushButton_Cancel_clicked() { reject(); }

LumoDll load_backend_library(const std::string& file) {
    // For "/usr/lib/b.so" the name is "b.so": the copy in this library's own folder is tried
    // first, then the path as given. Either slash counts as a separator. A path that ends in one
    // has an empty name and skips the first try.
    const std::size_t sep = file.find_last_of("/\\");
    const std::string name = sep == std::string::npos ? file : file.substr(sep + 1);
    LumoDll library = nullptr;
    const std::string beside = own_folder();
    if (!name.empty() && !beside.empty() &&
        LumoBase_CreateDll((beside + name).c_str(), &library) == 0)
        return library;
    if (!file.empty() && LumoBase_CreateDll(file.c_str(), &library) == 0) return library;
    UI_LOG(InfoLog, "back end library %s not loaded", file.c_str());
    return nullptr;
}

bool bind_sane_backend(LumoDll library, const std::string& name, sane::SaneEntryTable& table) {
    // Cleared at the start and filled only at the end, so a failed binding leaves an empty table
    // and never a partly filled one.
    table = sane::SaneEntryTable{};
    sane::SaneEntryTable bound{};
    // In the order they are looked up; the first one missing ends the binding.
    const std::pair<const char*, void**> calls[] = {
        {"sane_%s_init", reinterpret_cast<void**>(&bound.init)},
        {"sane_%s_exit", reinterpret_cast<void**>(&bound.exit)},
        {"sane_%s_get_devices", reinterpret_cast<void**>(&bound.get_devices)},
        {"sane_%s_open", reinterpret_cast<void**>(&bound.open)},
        {"sane_%s_close", reinterpret_cast<void**>(&bound.close)},
        {"sane_%s_start", reinterpret_cast<void**>(&bound.start)},
        {"sane_%s_read", reinterpret_cast<void**>(&bound.read)},
        {"sane_%s_cancel", reinterpret_cast<void**>(&bound.cancel)},
        {"sane_%s_set_io_mode", reinterpret_cast<void**>(&bound.set_io_mode)},
        {"sane_%s_strstatus", reinterpret_cast<void**>(&bound.strstatus)},
        {"sane_%s_get_parameters", reinterpret_cast<void**>(&bound.get_parameters)},
        {"sane_%s_get_option_descriptor", reinterpret_cast<void**>(&bound.get_option_descriptor)},
        {"sane_%s_control_option", reinterpret_cast<void**>(&bound.control_option)},
    };
    // Each pair holds a symbol pattern and the slot for its address; with the name "abc" the first
    // looks up "sane_abc_init" and fills bound.init.
    for (const auto& call : calls) {
        char symbol[256];
        const int n = std::snprintf(symbol, sizeof symbol, call.first, name.c_str());
        void* address = nullptr;
        // snprintf() returns the length the full text needs, so 256 or more means the symbol was
        // cut, and the binding fails instead of looking up a shortened name.
        // "sane_%s_get_option_descriptor" has 27 fixed characters: a name of 228 bytes just fits
        // with 255, one of 229 fails.
        if (n < 0 || std::size_t(n) >= sizeof symbol ||
            LumoBase_GetDllProcAddress(library, symbol, &address) != 0 || !address) {
            UI_LOG(InfoLog, "back end %s lacks %s", name.c_str(), call.first);
            return false;
        }
        *call.second = address;
    }
    table = bound;
    return true;
}

}  // namespace qarn::twainui
