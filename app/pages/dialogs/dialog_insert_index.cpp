/*
 * Offers four insert locations as radio buttons and stores the chosen number in the page settings.
 * The constructor reads the stored number and checks the matching button, a click updates
 * insertType_, and OK writes it back. insertPosition is independent of the dialog and turns such a
 * number into a list position.
 */
#include "dialogs/dialog_insert_index.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "settings/page_config.h"

namespace {
constexpr char kSection[] = "insertScan";
constexpr char kKey[] = "insertType";
}  // namespace

Dialog_InsertIndex::Dialog_InsertIndex(QWidget* parent)
    : QDialog(parent), group_(new QButtonGroup) {
    setObjectName("Dialog_InsertIndex");
    resize(335, 149);
    setWindowTitle(tr("Insert index selection"));
    auto* layout = new QHBoxLayout(this);
    auto* box = new QGroupBox(tr("Insert location"), this);
    box->setObjectName("groupBox");
    auto* boxLayout = new QVBoxLayout(box);
    // QT_TR_NOOP merely marks the texts for translation; tr(row.text) looks them up when the
    // buttons are made.
    const struct {
        const char* name;
        const char* text;
    } rows[] = {{"rbtn_first", QT_TR_NOOP("Before first page")},
                {"rbtn_beforeCurr", QT_TR_NOOP("Before current page")},
                {"rbtn_afterCurr", QT_TR_NOOP("After current page")},
                {"rbtn_last", QT_TR_NOOP("After last page")}};
    layout->addWidget(box);
    buttons_ =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    buttons_->setObjectName("buttonBox");
    layout->addWidget(buttons_);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);

    // Button ids count up in row order and have to equal the InsertType values, 0 for BeforeFirst
    // to 3 for AfterLast. Reordering the rows would change what a stored number means.
    int id = 0;
    for (const auto& row : rows) {
        auto* button = new QRadioButton(tr(row.text), box);
        button->setObjectName(row.name);
        boxLayout->addWidget(button);
        group_->addButton(button, id++);
    }
    buttons_->button(QDialogButtonBox::Ok)->setText(tr("ok"));
    buttons_->button(QDialogButtonBox::Cancel)->setText(tr("cancel"));
    // idClicked answers clicks, not setChecked, so checking the initial button below leaves
    // insertType_ as read.
    connect(group_, &QButtonGroup::idClicked, this, &Dialog_InsertIndex::on_rbtn_clicked);
    connect(buttons_, &QDialogButtonBox::accepted, this,
            &Dialog_InsertIndex::on_buttonBox_accepted);

    insertType_ = qarn::pages::pageConfig().getInt(kSection, kKey, AfterLast);
    // A stored 7 shows "After last page" while insertType_ remains 7; insertPosition treats both
    // alike.
    const int shown =
        insertType_ >= BeforeFirst && insertType_ <= AfterCurrent ? insertType_ : AfterLast;
    group_->button(shown)->setChecked(true);
}

// Deleting the group leaves the radio buttons alone; they belong to the group box.
Dialog_InsertIndex::~Dialog_InsertIndex() { delete group_; }

// getInsertType reflects the click at once, even if the dialog is then cancelled. The settings
// change on OK.
void Dialog_InsertIndex::on_rbtn_clicked(int id) { insertType_ = id; }

// Runs after QDialog::accept, which was connected first, but still before exec() returns to the
// caller.
void Dialog_InsertIndex::on_buttonBox_accepted() {
    qarn::pages::pageConfig().saveInt(kSection, kKey, insertType_);
}

// With 5 pages and the current one at 2, the four types give 0, 2, 3 and -1, where -1 stands for
// the end of the list. An empty list gives -1 for BeforeFirst too, as does BeforeCurrent without a
// current page.
int Dialog_InsertIndex::insertPosition(int insertType, int count, int current) {
    switch (insertType) {
        case BeforeFirst:
            return count > 0 ? 0 : -1;
        case BeforeCurrent:
            return current;
        case AfterCurrent:
            // With no current page, "after" it is the start of the list.
            return current + 1;
        default:
            return -1;
    }
}
