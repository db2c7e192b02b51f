/*
 * Shows one page image with two buttons and records which was pressed. The constructor builds the
 * widgets by hand and connects the buttons by their object names; each handler stores its result
 * and closes the dialog, after which the caller reads getResult.
 */
#include "dialog_abnormal_image.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "viewer/lumo_viewer.h"

namespace qarn::app {

namespace {

QString trAbnormal(const char* key) {
    return QCoreApplication::translate("Dialog_AbnormalImage", key);
}

}  // namespace

Dialog_AbnormalImage::Dialog_AbnormalImage(LumoImage image, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName("Dialog_AbnormalImage");
    resize(820, 550);
    setWindowTitle(trAbnormal("Dialog"));
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName("verticalLayout");
    auto* stack = new QStackedWidget(this);
    stack->setObjectName("stackedWidget");
    for (const char* name : {"page", "page_2"}) {
        auto* page = new QWidget(stack);
        page->setObjectName(name);
        stack->addWidget(page);
    }
    layout->addWidget(stack);
    auto* row = new QHBoxLayout();
    row->setObjectName("horizontalLayout");
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* reserve = new QPushButton(trAbnormal("Reserve"), this);
    reserve->setObjectName("pushButton_reserve");
    auto* discard = new QPushButton(trAbnormal("Discard"), this);
    discard->setObjectName("pushButton_discard");
    row->addWidget(reserve);
    row->addWidget(discard);
    layout->addLayout(row);

    // The viewer becomes the third page of the stack, after two empty ones, and has to be made
    // current because a stack shows its first page by default.
    auto* viewer = new LumoViewer(this);
    viewer->setObjectName("abnormalViewer");
    viewer->setImage(image);
    stack->addWidget(viewer);
    stack->setCurrentWidget(viewer);
    // Matches the slots to the children by name, so pushButton_reserve must keep its name for
    // on_pushButton_reserve_clicked to be called. It has to run after the buttons exist.
    QMetaObject::connectSlotsByName(this);
}

void Dialog_AbnormalImage::on_pushButton_reserve_clicked() {
    m_result = kAbnormalImageKeep;
    close();
}

void Dialog_AbnormalImage::on_pushButton_discard_clicked() {
    m_result = kAbnormalImageDiscard;
    close();
}

}  // namespace qarn::app
