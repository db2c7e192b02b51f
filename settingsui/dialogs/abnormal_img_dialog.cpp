/*
 * Builds the form in code, shows the image in a stacked view and turns the pressed button into a
 * stored answer. The answer starts at 0 and only the reserve slot changes it, so each other way of
 * closing leaves 0 for result_value().
 */
#include "dialogs/abnormal_img_dialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "tools/img_view.h"

namespace qarn::twainui {

namespace {
QString tr_(const char* text) {
    return QCoreApplication::translate("Dialog_abnormal_img_select", text);
}
}  // namespace

Dialog_abnormal_img_select::Dialog_abnormal_img_select(LumoImage image, QWidget* parent)
    : QDialog(parent) {
    setObjectName("Dialog_abnormal_img_select");
    resize(817, 551);
    setWindowTitle(tr_("Dialog"));
    auto* vertical = new QVBoxLayout(this);
    vertical->setObjectName("verticalLayout");
    auto* stack = new QStackedWidget(this);
    stack->setObjectName("stackedWidget");
    auto* page = new QWidget();
    page->setObjectName("page");
    stack->addWidget(page);
    vertical->addWidget(stack);
    auto* buttons = new QHBoxLayout();
    buttons->setObjectName("horizontalLayout");
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* reserve = new QPushButton(tr_("Reserve"), this);
    reserve->setObjectName("pushButton_reserve");
    auto* discard = new QPushButton(tr_("Discard"), this);
    discard->setObjectName("pushButton_discard");
    buttons->addWidget(reserve);
    buttons->addWidget(discard);
    vertical->addLayout(buttons);
    connect(reserve, &QPushButton::clicked, this,
            &Dialog_abnormal_img_select::on_pushButton_reserve_clicked);
    connect(discard, &QPushButton::clicked, this,
            &Dialog_abnormal_img_select::on_pushButton_discard_clicked);

    // Set before the dialog is shown, because setWindowFlags() hides a widget that is already
    // visible.
    setWindowFlags(Qt::WindowFlags(0x8040003));
    view_ = new LumoImgView(this);
    if (image) view_->setImage(image);
    // The blank page was added first and is therefore the stack's current one; the view must be
    // selected after it is added. The stack also takes over as its parent.
    stack->addWidget(view_);
    stack->setCurrentWidget(view_);
}

void Dialog_abnormal_img_select::on_pushButton_reserve_clicked() {
    // Stored before accept(), so the answer is in place when the dialog ends.
    result_ = 1;
    accept();
}

void Dialog_abnormal_img_select::on_pushButton_discard_clicked() { reject(); }

}  // namespace qarn::twainui
