/*
 * Builds a dialog with two groups of radio buttons and keeps the id of the last button clicked in
 * each. The ids are the positions in the lists given to radioBox, so the order of those lists
 * defines the numbers the getters return. Clicks are stored at once and Cancel does not undo them,
 * so the dialog's result has to be checked before the getters are used. pagePositionsOfRange works
 * without the dialog and turns a range number into page positions.
 */
#include "rotate/dialog_multi_rotate.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Numbers the buttons from 0 in list order and checks the first. The box owns the buttons through
// Qt's parent relation; the group only tracks them.
QGroupBox* radioBox(QWidget* parent, const QString& title, const char* name, QButtonGroup* group,
                    const std::vector<std::pair<const char*, QString>>& buttons) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(name);
    auto* layout = new QVBoxLayout(box);
    int id = 0;
    for (const auto& [object, text] : buttons) {
        auto* b = new QRadioButton(text, box);
        b->setObjectName(object);
        // Checking a button in code emits no idClicked, so the initial choice reaches no slot. It
        // agrees with the getters only because rotation_ and pageRange_ also start at 0.
        b->setChecked(id == 0);
        group->addButton(b, id++);
        layout->addWidget(b);
    }
    return box;
}

}  // namespace

Dialog_MultiRotate::Dialog_MultiRotate(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint),
      rotationGroup_(new QButtonGroup),
      pageGroup_(new QButtonGroup) {
    setObjectName("Dialog_MultiRotate");
    setWindowTitle(tr("Batch rotate"));
    resize(414, 261);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName("verticalLayout_3");
    auto* row = new QHBoxLayout;
    row->setObjectName("horizontalLayout");
    row->addWidget(radioBox(this, tr("Rotate"), "gbox_rotation", rotationGroup_,
                            {{"rbtn_clockwise", tr("Rotate 90° to the right")},
                             {"rbtn_180degree", tr("Rotate 180°")},
                             {"rbtn_anticlockwise", tr("Rotate 90° to the left")}}));
    row->addWidget(radioBox(this, tr("Pages"), "gbox_pages", pageGroup_,
                            {{"rbtn_currPage", tr("Current page")},
                             {"rbtn_selectedPage", tr("Selected page")},
                             {"rbtn_evenPage", tr("All odd pages")},
                             {"rbtn_oddPage", tr("All even pages")},
                             {"rbtn_allPage", tr("All pages")}}));
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    buttons->setObjectName("buttonBox");
    buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    row->addWidget(buttons);
    outer->addLayout(row);
    auto* note = new QLabel(
        tr("Note:\nThis operation will not rotate files that may include multiple pages."), this);
    note->setObjectName("label");
    note->setWordWrap(true);
    outer->addWidget(note);
    connect(rotationGroup_, &QButtonGroup::idClicked, this,
            &Dialog_MultiRotate::on_rotation_rbtn_clicked);
    connect(pageGroup_, &QButtonGroup::idClicked, this, &Dialog_MultiRotate::on_page_rbtn_clicked);
}

// The groups were created without a parent, so nothing else deletes them. The buttons belong to
// the boxes and go later with the dialog's child widgets.
Dialog_MultiRotate::~Dialog_MultiRotate() {
    delete rotationGroup_;
    delete pageGroup_;
}

void Dialog_MultiRotate::on_rotation_rbtn_clicked(int id) { rotation_ = id; }

void Dialog_MultiRotate::on_page_rbtn_clicked(int id) { pageRange_ = id; }

// With a count of 5, range 2 gives 0, 2, 4, range 3 gives 1, 3, and range 4 gives 0 to 4. Other
// ranges, or a count of zero or less, give an empty list.
std::vector<int> pagePositionsOfRange(int pageRange, int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i)
        if (pageRange == 4 || (pageRange == 2 && i % 2 == 0) || (pageRange == 3 && i % 2 == 1))
            out.push_back(i);
    return out;
}
