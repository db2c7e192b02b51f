/*
 * Builds a two-column tree from parallel lists of names and values and shows it with an OK button.
 * The constructor sets up the tree first, then addGroup adds a top-level item per group with its
 * property rows, after padValues has matched the lengths.
 */
#include "dialogs/dialog_image_info.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

Dialog_ImageInfo::Dialog_ImageInfo(const QStringList& fileKeys, const QStringList& fileValues,
                                   const QStringList& imageKeys, const QStringList& imageValues,
                                   QWidget* parent)
    : QDialog(parent),
      fileKeys_(fileKeys),
      fileValues_(fileValues),
      imageKeys_(imageKeys),
      imageValues_(imageValues) {
    setObjectName("Dialog_ImageInfo");
    resize(400, 300);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName("verticalLayout");
    tree_ = new QTreeWidget(this);
    tree_->setObjectName("treeWidget");
    tree_->headerItem()->setText(0, QStringLiteral("1"));
    // The columns have no titles, since the group rows already say what is listed.
    tree_->header()->setVisible(false);
    tree_->header()->setStretchLastSection(true);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setWordWrap(true);
    tree_->setColumnCount(2);
    tree_->setColumnWidth(0, 180);
    tree_->setAlternatingRowColors(true);
    layout->addWidget(tree_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Horizontal, this);
    buttons->setObjectName("buttonBox");
    buttons->button(QDialogButtonBox::Ok)->setText(tr("ok"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Naming the flags outright replaces the dialog defaults and leaves a title bar with a close
    // button but no context help button.
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    setWindowTitle(tr("Image information"));
    resize(600, 400);

    addGroup(tr("File"), fileKeys_, fileValues_);
    addGroup(tr("Image"), imageKeys_, imageValues_);
    // Expands the items present at this moment, so it has to follow both addGroup calls.
    tree_->expandAll();
}

QStringList Dialog_ImageInfo::padValues(const QStringList& keys, const QStringList& values) {
    // Three keys with the single value "a" give "a", "None", "None"; two keys with four values
    // keep the first two. An empty key list gives an empty result.
    QStringList padded = values.mid(0, keys.size());
    while (padded.size() < keys.size()) padded << tr("None");
    return padded;
}

void Dialog_ImageInfo::addGroup(const QString& title, const QStringList& keys,
                                const QStringList& values) {
    // Passing the tree or the group as parent both inserts the item and hands over its ownership,
    // so nothing is deleted here.
    auto* group = new QTreeWidgetItem(tree_, QStringList{title});
    const QStringList padded = padValues(keys, values);
    // padded is as long as keys, which keeps padded[i] in range even when the caller passed fewer
    // values.
    for (int i = 0; i < keys.size(); ++i) new QTreeWidgetItem(group, {keys[i], padded[i]});
}
