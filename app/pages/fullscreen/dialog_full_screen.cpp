/*
 * Shows one page at a time over the whole screen and steps through the given items. Every step
 * goes through showCurrentPage, which loads the page from its file, hands it to the viewer and
 * updates the buttons. The controls float over the page: showControls brings them to full strength
 * and restarts the timer, whose timeout starts the fade, and a mouse move reported by the viewer
 * calls it again. The exit button, Escape and closing all report to the host, which decides what
 * happens next; the first two do not close the dialog themselves.
 */
#include "fullscreen/dialog_full_screen.h"

#include <QCloseEvent>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "QarnImgFmt.h"
#include "dialogs/page_dialog_host.h"
#include "pagelist/interface_font.h"
#include "viewer/lumo_viewer.h"

namespace {

constexpr int kColumnWidth = 62;
constexpr int kIconSize = 50;

// The page of the file, or null when the file cannot be opened or the page read.
LumoImage loadPage(const LumoThumbItemInfo& item) {
    const QByteArray path = QFile::encodeName(item.fileName);
    LumoImageReader reader = nullptr;
    if (LumoImgFmt_OpenImageReader(path.constData(), 0, &reader) != LUMO_OK || !reader)
        return nullptr;
    LumoImage image = nullptr;
    // The negative index is ruled out before the cast, which would turn -1 into a huge page
    // number.
    if (item.pageIndex < 0 ||
        LumoImgFmt_LoadImageFromReader(reader, static_cast<LumoUInt>(item.pageIndex), nullptr, 0,
                                       LUMO_ORIGIN_TOP_LEFT, &image) != LUMO_OK)
        image = nullptr;
    // Runs whether or not the page loaded, so the reader is not left open. The returned image
    // belongs to the caller, who must destroy it.
    LumoImgFmt_CloseImageReader(reader);
    return image;
}

QPushButton* stepButton(QWidget* parent, const char* name, const char* icon, const char* key) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setIcon(QIcon(QStringLiteral(":/images/image_rsc/actions/%1.png").arg(icon)));
    button->setIconSize(QSize(kIconSize, kIconSize));
    button->setFlat(true);
    // The buttons must not take the keyboard focus from the viewer, whose escape signal is one of
    // the ways out.
    button->setFocusPolicy(Qt::NoFocus);
    button->setMouseTracking(true);
    button->setShortcut(QKeySequence(QString::fromLatin1(key)));
    // Qt does not fire the shortcut of a disabled button, so the arrow keys stay off until
    // showCurrentPage enables a direction.
    button->setEnabled(false);
    return button;
}

}  // namespace

Dialog_FullScreen::Dialog_FullScreen(PageDialogHost* host,
                                     const std::vector<LumoThumbItemInfo>& items, int current)
    : QDialog(nullptr), host_(host), items_(items), current_(current) {
    hideTimer_.setSingleShot(true);
    hideTimer_.setInterval(kHideDelayMs);
    // The effects have no parent until setGraphicsEffect gives them to their widgets. That has to
    // wait for buildForm, which creates controls_ and exit_, while the animations can already take
    // the effects as targets.
    controlFade_ = new QGraphicsOpacityEffect;
    exitFade_ = new QGraphicsOpacityEffect;
    controlAnimation_ = new QPropertyAnimation(controlFade_, "opacity", this);
    exitAnimation_ = new QPropertyAnimation(exitFade_, "opacity", this);
    buildForm();
    controls_->setGraphicsEffect(controlFade_);
    exit_->setGraphicsEffect(exitFade_);

    connect(&hideTimer_, &QTimer::timeout, this, &Dialog_FullScreen::on_hide);
    connect(viewer_, &LumoViewer::escape, this, &Dialog_FullScreen::on_escape);
    connect(viewer_, &LumoViewer::mousePos, this, &Dialog_FullScreen::on_mousePos);
    connect(exit_, &QPushButton::clicked, this, &Dialog_FullScreen::on_btn_exit_clicked);
    connect(prevPage_, &QPushButton::clicked, this, &Dialog_FullScreen::on_btn_prePage_clicked);
    connect(nextPage_, &QPushButton::clicked, this, &Dialog_FullScreen::on_btn_nextPage_clicked);
    connect(prev_, &QPushButton::clicked, this, &Dialog_FullScreen::on_btn_pre_clicked);
    connect(next_, &QPushButton::clicked, this, &Dialog_FullScreen::on_btn_next_clicked);

    // Set before the dialog is shown, because changing the window flags of a visible widget hides
    // it.
    setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog);
    setWindowState(Qt::WindowFullScreen);
    // The whole screen also where no window manager applies the full-screen state.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->geometry());
    showFullScreen();
    viewer_->setFocus();

    // The fade starts at the opacity showControls sets, so the controls do not jump when it
    // begins.
    for (QPropertyAnimation* animation : {controlAnimation_, exitAnimation_}) {
        animation->setStartValue(kShownOpacity);
        animation->setEndValue(0.0);
        animation->setDuration(kFadeMs);
    }
    // Comes last because it uses the viewer, the buttons, the effects, the animations and the
    // timer.
    showCurrentPage();
}

Dialog_FullScreen::~Dialog_FullScreen() {
    // on_hide starts the animations, so the timer ends before they are deleted.
    hideTimer_.stop();
    // The animations go before the effects they drive, and the effects before the widgets.
    delete controlAnimation_;
    delete exitAnimation_;
    // Taking an effect off its widget also deletes it, so it needs no delete of its own.
    controls_->setGraphicsEffect(nullptr);
    exit_->setGraphicsEffect(nullptr);
}

void Dialog_FullScreen::buildForm() {
    setObjectName("Dialog_FullScreen");
    setStyleSheet(QStringLiteral("background-color: rgb(0, 0, 0);"));
    setMouseTracking(false);
    setWindowTitle(tr("Full Screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName("verticalLayout");
    layout->setContentsMargins(0, 0, 0, 0);
    viewer_ = new LumoViewer(this);
    viewer_->setObjectName("viewer");
    viewer_->setMouseTracking(true);
    layout->addWidget(viewer_);

    // The rows lie on the viewer itself, so the buttons float over the page.
    auto* over = new QVBoxLayout(viewer_);
    over->setObjectName("verticalLayout_2");
    auto* top = new QHBoxLayout;
    top->setObjectName("horizontalLayout");
    exit_ = new QPushButton(viewer_);
    exit_->setObjectName("btn_exit");
    exit_->setFocusPolicy(Qt::NoFocus);
    exit_->setFont(interfaceFont(35, 75));
    exit_->setStyleSheet(
        QStringLiteral("color: rgb(255, 255, 255); background-color: rgb(0, 0, 0);"));
    exit_->setText(tr("Exit fullscreen"));
    top->addStretch();
    top->addWidget(exit_);
    top->addStretch();
    over->addLayout(top);
    over->addStretch();

    auto* bottom = new QHBoxLayout;
    bottom->setObjectName("horizontalLayout_2");
    controls_ = new QWidget(viewer_);
    controls_->setObjectName("contrlWidget");
    controls_->setMouseTracking(true);
    auto* grid = new QGridLayout(controls_);
    grid->setObjectName("gridLayout");
    for (int column = 1; column <= 4; ++column) {
        // Fixed spacers in row 0 hold each of the four columns at 62 pixels or more. Columns 2 and
        // 3 therefore keep their width while their buttons are hidden, and the outer two stay
        // apart.
        grid->addItem(new QSpacerItem(kColumnWidth, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), 0,
                      column);
    }
    // The empty outer columns share the spare width and keep the buttons centred.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(5, 1);
    prevPage_ = stepButton(controls_, "btn_prePage", "previousfile", "Left");
    prev_ = stepButton(controls_, "btn_pre", "previouspage", "Ctrl+Left");
    next_ = stepButton(controls_, "btn_next", "nextpage", "Ctrl+Right");
    nextPage_ = stepButton(controls_, "btn_nextPage", "nextfile", "Right");
    prev_->hide();
    next_->hide();
    grid->addWidget(prevPage_, 1, 1);
    grid->addWidget(prev_, 1, 2);
    grid->addWidget(next_, 1, 3);
    grid->addWidget(nextPage_, 1, 4);
    bottom->addStretch();
    bottom->addWidget(controls_);
    bottom->addStretch();
    over->addLayout(bottom);
}

void Dialog_FullScreen::showCurrentPage() {
    if (current_ >= 0 && current_ < static_cast<int>(items_.size())) {
        LumoImage image = loadPage(items_[current_]);
        viewer_->setImage(image);
        // This method owns the handle and releases it after setImage returns. A page that fails to
        // load passes null to the viewer and leaves nothing to release.
        if (image) LumoBase_DestroyImage(image);
    } else {
        viewer_->setImage(nullptr);
    }
    showControls(kShownOpacity);
    const int last = static_cast<int>(items_.size()) - 1;
    // An index of -1 means no item is chosen yet, and then both directions are open, each leading
    // to item 0. With 3 items, index 0 enables only next and index 2 only previous.
    prevPage_->setEnabled(!items_.empty() && (current_ == -1 || current_ > 0));
    nextPage_->setEnabled(!items_.empty() && (current_ == -1 || current_ < last));
    prev_->hide();
    next_->hide();
    exit_->setEnabled(true);
}

void Dialog_FullScreen::showControls(double opacity) {
    controlFade_->setOpacity(opacity);
    exitFade_->setOpacity(opacity);
    // A fade still running would overwrite the opacity just set at its next tick.
    controlAnimation_->stop();
    exitAnimation_->stop();
    // Starting a running timer begins the wait again, so the controls stay while the mouse keeps
    // moving.
    hideTimer_.start(kHideDelayMs);
}

void Dialog_FullScreen::on_hide() {
    // Only the opacity goes to 0; the buttons stay visible to Qt, so the Left and Right keys still
    // turn pages after the fade.
    controlAnimation_->start();
    exitAnimation_->start();
}

void Dialog_FullScreen::on_mousePos(int, int) { showControls(kShownOpacity); }

void Dialog_FullScreen::on_btn_nextPage_clicked() {
    if (items_.empty()) return;
    const int last = static_cast<int>(items_.size()) - 1;
    // From -1 the first step goes to item 0, not past it. At the last item the method returns
    // without loading the page again.
    if (current_ == -1)
        current_ = 0;
    else if (current_ >= last)
        return;
    else
        ++current_;
    showCurrentPage();
}

void Dialog_FullScreen::on_btn_prePage_clicked() {
    if (items_.empty()) return;
    // Also goes to item 0 from -1, the same start as the next button, so the list does not wrap
    // round to its end.
    if (current_ == -1)
        current_ = 0;
    else if (current_ <= 0)
        return;
    else
        --current_;
    showCurrentPage();
}

void Dialog_FullScreen::on_btn_pre_clicked() {}
void Dialog_FullScreen::on_btn_next_clicked() {}

void Dialog_FullScreen::on_btn_exit_clicked() {
    if (host_) host_->showAfterFullScreen();
}

void Dialog_FullScreen::on_escape() {
    if (host_) host_->showAfterFullScreen();
}

void Dialog_FullScreen::closeEvent(QCloseEvent* event) {
    // If the host answers the exit button or Escape by closing this dialog, it is called a second
    // time from here, so showAfterFullScreen has to bear being repeated.
    if (host_) host_->showAfterFullScreen();
    event->accept();
}
