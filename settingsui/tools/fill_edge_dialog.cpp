/*
 * Builds a colour dialog in code and keeps three spin boxes and a preview pane in step. The spin
 * boxes hold the colour; the preview is only a style sheet derived from them. Typed changes arrive
 * through the valueChanged slots, which redraw the preview from all three boxes, while setColor,
 * the picker and the restore button write the boxes and also set the preview themselves. Closing
 * the dialog changes no value, so the caller reads the boxes afterwards.
 */
#include "tools/fill_edge_dialog.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace qarn::twainui {

namespace {

// The context has to equal the one in the QT_TRANSLATE_NOOP marks below, or the lookup misses and
// the source text is shown.
QString tr_fill(const char* text) { return QCoreApplication::translate("Dialog_fillEdge", text); }

// Passing 255, 128, 0 gives "background-color: rgb(255, 128, 0);".
QString rgb_style(int red, int green, int blue) {
    return QStringLiteral("background-color: rgb(%1, %2, %3);").arg(red).arg(green).arg(blue);
}

QPushButton* add_button(QWidget* parent, const char* name, const char* text) {
    auto* button = new QPushButton(tr_fill(text), parent);
    button->setObjectName(name);
    return button;
}

}  // namespace

Dialog_fillEdge::Dialog_fillEdge(QWidget* parent) : QDialog(parent) {
    setObjectName("Dialog_fillEdge");
    resize(388, 254);
    setWindowTitle(tr_fill("Dialog"));
    // This replaces the whole flag set, so Qt::Dialog has to be repeated; naming only the close
    // button leaves out the context help button.
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);

    auto* vertical = new QVBoxLayout(this);
    vertical->setObjectName("verticalLayout");
    auto* columns = new QHBoxLayout();
    auto* spins = new QGridLayout();
    struct spin_row {
        const char* label;
        const char* label_name;
        const char* spin_name;
        QSpinBox** spin;
    };
    // Each row carries the address of the member pointer, so the loop can store the spin box it
    // creates. The connects at the end need those members filled.
    const spin_row rows[] = {
        {QT_TRANSLATE_NOOP("Dialog_fillEdge", "Red:"), "label_5", "spinBox_red", &red_},
        {QT_TRANSLATE_NOOP("Dialog_fillEdge", "Green:"), "label_6", "spinBox_green", &green_},
        {QT_TRANSLATE_NOOP("Dialog_fillEdge", "Blue:"), "label_7", "spinBox_blue", &blue_}};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(tr_fill(rows[i].label), this);
        label->setObjectName(rows[i].label_name);
        auto* spin = new QSpinBox(this);
        spin->setObjectName(rows[i].spin_name);
        spin->setMinimumSize(71, 22);
        spin->setRange(0, 255);
        *rows[i].spin = spin;
        spins->addWidget(label, i, 0);
        spins->addWidget(spin, i, 1);
    }
    columns->addLayout(spins);
    auto* right = new QVBoxLayout();
    preview_ = new QTextBrowser(this);
    preview_->setObjectName("textBrowser");
    preview_->setMinimumSize(110, 81);
    auto* edit = add_button(this, "pushButton_editColor",
                            QT_TRANSLATE_NOOP("Dialog_fillEdge", "PushButton"));
    edit->setMinimumSize(110, 41);
    right->addWidget(preview_);
    right->addWidget(edit);
    columns->addLayout(right);
    vertical->addLayout(columns);

    auto* bottom = new QHBoxLayout();
    auto* restore =
        add_button(this, "pushButton_restore", QT_TRANSLATE_NOOP("Dialog_fillEdge", "Restore"));
    auto* ok = add_button(this, "pushButton_ok", QT_TRANSLATE_NOOP("Dialog_fillEdge", "Ok"));
    auto* cancel =
        add_button(this, "pushButton_cancel", QT_TRANSLATE_NOOP("Dialog_fillEdge", "Cancel"));
    bottom->addWidget(restore);
    // The expanding spacer takes up the spare width, which keeps Restore at the left and Ok and
    // Cancel at the right.
    bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    vertical->addLayout(bottom);

    // The slots are connected by hand. Their names also match the object names, so adding
    // QMetaObject::connectSlotsByName would make each slot run twice per signal.
    connect(edit, &QPushButton::clicked, this, &Dialog_fillEdge::on_pushButton_editColor_clicked);
    connect(ok, &QPushButton::clicked, this, &Dialog_fillEdge::on_pushButton_ok_clicked);
    connect(cancel, &QPushButton::clicked, this, &Dialog_fillEdge::on_pushButton_cancel_clicked);
    connect(restore, &QPushButton::clicked, this, &Dialog_fillEdge::on_pushButton_restore_clicked);
    connect(red_, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &Dialog_fillEdge::on_spinBox_red_valueChanged);
    connect(green_, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &Dialog_fillEdge::on_spinBox_green_valueChanged);
    connect(blue_, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &Dialog_fillEdge::on_spinBox_blue_valueChanged);
}

void Dialog_fillEdge::setColor(int red, int green, int blue) {
    red_->setValue(red);
    green_->setValue(green);
    blue_->setValue(blue);
    // A box that already holds its value emits no valueChanged. Setting black on new boxes, which
    // start at 0, would therefore leave the preview unstyled without this line.
    preview_->setStyleSheet(rgb_style(red, green, blue));
}

QList<int> Dialog_fillEdge::getColor() {
    // The list is a member, so without clearing it a second call would return six values.
    colour_.clear();
    colour_ << red_->value() << green_->value() << blue_->value();
    return colour_;
}

void Dialog_fillEdge::showSpinColour() {
    preview_->setStyleSheet(rgb_style(red_->value(), green_->value(), blue_->value()));
}

void Dialog_fillEdge::on_pushButton_editColor_clicked() {
    const QColor colour = QColorDialog::getColor(Qt::white, this, QString());
    // Cancelling the picker yields an invalid colour; the boxes and the preview then stay as they
    // were.
    if (!colour.isValid()) return;
    preview_->setStyleSheet("background-color: " + colour.name() + ";");
    const QRgb rgb = colour.rgb();
    // Each box that changes redraws the preview at once, so mixed colours pass through it. Going
    // from white to 255, 0, 0 sets 255, 0, 255 after green and the picked colour after blue.
    red_->setValue(qRed(rgb));
    green_->setValue(qGreen(rgb));
    blue_->setValue(qBlue(rgb));
}

void Dialog_fillEdge::on_pushButton_ok_clicked() { accept(); }

// Nothing is rolled back: getColor still returns the edited values after a cancel, so the caller
// has to check the dialog's result.
void Dialog_fillEdge::on_pushButton_cancel_clicked() { reject(); }

void Dialog_fillEdge::on_pushButton_restore_clicked() {
    red_->setValue(255);
    green_->setValue(255);
    blue_->setValue(255);
    // Needed when the boxes already hold 255, because then no valueChanged arrives to redraw the
    // preview.
    showSpinColour();
}

void Dialog_fillEdge::on_spinBox_red_valueChanged(int) { showSpinColour(); }
void Dialog_fillEdge::on_spinBox_green_valueChanged(int) { showSpinColour(); }
void Dialog_fillEdge::on_spinBox_blue_valueChanged(int) { showSpinColour(); }

}  // namespace qarn::twainui
