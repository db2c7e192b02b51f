/*
 * Builds the image editing dialog in code and turns its buttons and boxes into calls on a
 * GraphicsScene, which holds the image, the drawings and the history. setImage gives the scene an
 * image and fits it to the view, the slots change tool, colour, crop or history, and getImage
 * renders the result. The view's scale is kept here: while fitMode_ is true a resize fits the
 * image anew, and zoomPosition_ is the index from which the next zoom step counts.
 */
#include "editor/dialog_image_editor.h"

#include <QColorDialog>
#include <QComboBox>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "editor/graphics_scene.h"

namespace {

// The steps must ascend: zoomPositionForScale takes the first one above a scale, and the zoom
// buttons move by one index. Index 7 is 1.0, the dialog's starting position, so a step added below
// 1.0 would shift it.
constexpr double kZoomSteps[] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.8,
                                 1.0, 1.2, 1.5, 2.0, 2.5, 4.0, 6.0};
constexpr int kZoomStepCount = int(sizeof(kZoomSteps) / sizeof(kZoomSteps[0]));

}  // namespace

// Holds pointers only. The widgets are made with the dialog as their parent and are destroyed with
// it, so deleting a Form frees none of them.
struct Dialog_ImageEditor::Form {
    QPushButton* btn_rect = nullptr;
    QPushButton* btn_ellipse = nullptr;
    QPushButton* btn_line = nullptr;
    QPushButton* btn_arrow = nullptr;
    QPushButton* btn_pen = nullptr;
    QPushButton* btn_text = nullptr;
    QPushButton* btn_mask = nullptr;
    QPushButton* btn_custom = nullptr;
    QPushButton* btn_color = nullptr;
    QComboBox* comboBox_lineWidth = nullptr;
    QComboBox* comboBox_textSize = nullptr;
    QGraphicsView* graphicsView = nullptr;
    QPushButton* btn_undo = nullptr;
    QPushButton* btn_redo = nullptr;
    QPushButton* btn_clear = nullptr;
    QPushButton* btn_zoomIn = nullptr;
    QPushButton* btn_fit = nullptr;
    QPushButton* btn_zoom = nullptr;
    QPushButton* btn_zoomOut = nullptr;
    QPushButton* btn_clip = nullptr;
    QPushButton* btn_ok = nullptr;
    QPushButton* btn_cancel = nullptr;

    // The tools that exclude one another, in their order in the left column. A new tool button
    // must be listed here, or chooseTool will not release it when another tool is picked.
    QList<QPushButton*> tools() const {
        return {btn_rect, btn_ellipse, btn_line, btn_arrow,
                btn_pen,  btn_text,    btn_mask, btn_custom};
    }
};

namespace {

// A text button's least width: its text and the style's margins and frame. A style's wider
// minimum for every text button would hold the editor's row of eleven past a small screen.
int textButtonWidth(const QPushButton* button) {
    const QStyle* style = button->style();
    const int text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width();
    // Frame and default indicator count twice, once for each side. For example, 40 pixels of text,
    // a margin of 6, a frame of 1 and an indicator of 0 give 40 + 6 + 2 + 0 = 48.
    return text + style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
           2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button) +
           2 * style->pixelMetric(QStyle::PM_ButtonDefaultIndicator, nullptr, button);
}

// An explicit minimum width takes the place of the style's own in the layout. A button without
// text gets none here, so buildForm sizes btn_color itself. With focus false, a click leaves the
// keyboard focus where it is.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, const QString& tip,
                        bool checkable, bool focus) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    if (!text.isEmpty()) button->setMinimumWidth(textButtonWidth(button));
    if (!tip.isEmpty()) button->setToolTip(tip);
    button->setCheckable(checkable);
    if (!focus) button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The returned row has no parent yet; the caller must add it to a layout, which then owns it. The
// label belongs to parent.
QHBoxLayout* labelledRow(QWidget* parent, const char* labelName, const QString& text,
                         QWidget* control) {
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(text, parent);
    label->setObjectName(labelName);
    row->addWidget(label);
    row->addWidget(control);
    return row;
}

}  // namespace

Dialog_ImageEditor::Dialog_ImageEditor(QWidget* parent) : QDialog(parent) {
    scene_ = new GraphicsScene;
    zoomPosition_ = 7;
    fitMode_ = true;
    buildForm();
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    // The boxes are filled before their signals are connected, because adding the first item
    // already changes the current index. The line width slot therefore does not run here, and the
    // first entry, 1, matches the width the scene's pen starts with.
    for (int width : {1, 3, 5, 8}) ui_->comboBox_lineWidth->addItem(tr("%1 pix").arg(width), width);
    for (int size : {20, 26, 36, 48, 72, 96, 128, 160, 200})
        ui_->comboBox_textSize->addItem(QString::number(size), size);
    connect(ui_->comboBox_lineWidth, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &Dialog_ImageEditor::on_comboBox_lineWidth_currentIndexChanged);
    connect(ui_->comboBox_textSize, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &Dialog_ImageEditor::on_comboBox_textSize_currentIndexChanged);
    scene_->setColor(QColor("red"));
    // Index 2 is size 36. The box is connected by now, so the change reaches the scene's font
    // through the slot.
    ui_->comboBox_textSize->setCurrentIndex(2);
    ui_->graphicsView->setScene(scene_);
    ui_->btn_color->setStyleSheet("QPushButton{background-color:red;border:1px solid red;}");
    ui_->graphicsView->setBackgroundBrush(QBrush(QColor(240, 240, 240), Qt::SolidPattern));
    connect(scene_, &GraphicsScene::itemChanged, this, &Dialog_ImageEditor::on_itemChanged);
    refreshHistoryButtons();
    ui_->btn_clip->setEnabled(false);
}

Dialog_ImageEditor::~Dialog_ImageEditor() {
    // The view goes with the form's widgets; the scene is not its child.
    ui_->graphicsView->setScene(nullptr);
    delete scene_;
    delete ui_;
}

void Dialog_ImageEditor::buildForm() {
    ui_ = new Form;
    setWindowTitle(tr("Dialog_ImageEditor"));
    // The size it opens at, within a small screen's room.
    QSize size(1093, 607);
    // Width and height are capped separately: with 1024 by 768 available, the dialog opens at 1024
    // by 607.
    if (const QScreen* shown = screen()) size = size.boundedTo(shown->availableGeometry().size());
    resize(size);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);
    auto* columns = new QHBoxLayout;
    columns->setSpacing(6);
    outer->addLayout(columns);

    auto* left = new QVBoxLayout;
    left->setSpacing(6);
    Form& f = *ui_;
    f.btn_rect = makeButton(this, "btn_rect", tr("Rect"), tr("rect"), true, false);
    f.btn_ellipse = makeButton(this, "btn_ellipse", tr("Ellipse"), tr("ellipse"), true, false);
    f.btn_line = makeButton(this, "btn_line", tr("Line"), tr("line"), true, false);
    f.btn_arrow = makeButton(this, "btn_arrow", tr("Arrow"), tr("arrow"), true, false);
    f.btn_pen = makeButton(this, "btn_pen", tr("Pen"), QString(), true, false);
    f.btn_text = makeButton(this, "btn_text", tr("Text"), tr("text"), true, false);
    f.btn_mask = makeButton(this, "btn_mask", tr("Mask"), tr("mask"), true, false);
    f.btn_custom = makeButton(this, "btn_custom", tr("Custom"), tr("custom"), true, false);
    for (QPushButton* tool : f.tools()) left->addWidget(tool);
    left->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    f.btn_color = makeButton(this, "btn_color", QString(), tr("color"), false, false);
    f.btn_color->setMinimumSize(30, 30);
    left->addLayout(labelledRow(this, "label_3", tr("Color"), f.btn_color));
    f.comboBox_lineWidth = new QComboBox(this);
    f.comboBox_lineWidth->setObjectName("comboBox_lineWidth");
    f.comboBox_lineWidth->setMinimumWidth(80);
    left->addLayout(labelledRow(this, "label", tr("LineWidth"), f.comboBox_lineWidth));
    f.comboBox_textSize = new QComboBox(this);
    f.comboBox_textSize->setObjectName("comboBox_textSize");
    f.comboBox_textSize->setMinimumWidth(70);
    left->addLayout(labelledRow(this, "label_2", tr("TextSize"), f.comboBox_textSize));
    left->addItem(new QSpacerItem(20, 30, QSizePolicy::Minimum, QSizePolicy::Fixed));
    columns->addLayout(left);

    auto* right = new QVBoxLayout;
    f.graphicsView = new QGraphicsView(this);
    f.graphicsView->setObjectName("graphicsView");
    right->addWidget(f.graphicsView);
    auto* buttons = new QHBoxLayout;
    f.btn_undo = makeButton(this, "btn_undo", tr("Undo"), tr("undo"), false, false);
    // A button's shortcut does nothing while the button is disabled, so refreshHistoryButtons
    // governs the key as well as the click.
    f.btn_undo->setShortcut(QKeySequence("Ctrl+Z"));
    f.btn_redo = makeButton(this, "btn_redo", tr("Redo"), tr("redo"), false, false);
    f.btn_redo->setShortcut(QKeySequence("Ctrl+Y"));
    f.btn_clear = makeButton(this, "btn_clear", tr("Clear"), tr("clear"), false, false);
    f.btn_zoomIn = makeButton(this, "btn_zoomIn", tr("Zoomin"), tr("zoomin"), false, false);
    f.btn_fit = makeButton(this, "btn_fit", tr("Fit"), tr("fit"), false, true);
    f.btn_zoom = makeButton(this, "btn_zoom", tr("1:1"), tr("100%"), false, false);
    f.btn_zoomOut = makeButton(this, "btn_zoomOut", tr("Zoomout"), tr("zoomout"), false, false);
    f.btn_clip = makeButton(this, "btn_clip", tr("Clip"), QString(), false, true);
    f.btn_ok = makeButton(this, "btn_ok", tr("Ok"), tr("ok"), false, true);
    f.btn_cancel = makeButton(this, "btn_cancel", tr("Cancel"), tr("cancel"), false, true);
    buttons->addWidget(f.btn_undo);
    buttons->addWidget(f.btn_redo);
    buttons->addWidget(f.btn_clear);
    buttons->addStretch();
    buttons->addWidget(f.btn_zoomIn);
    buttons->addWidget(f.btn_fit);
    buttons->addWidget(f.btn_zoom);
    buttons->addWidget(f.btn_zoomOut);
    buttons->addWidget(f.btn_clip);
    buttons->addStretch();
    buttons->addWidget(f.btn_ok);
    buttons->addWidget(f.btn_cancel);
    right->addLayout(buttons);
    columns->addLayout(right);

    using D = Dialog_ImageEditor;
    // There are two tables because the slots differ in signature: the tool slots take the button's
    // new checked state, the plain slots take nothing. The slot and object names also fit what
    // QMetaObject::connectSlotsByName looks for, so calling that too would run each slot twice per
    // click.
    const std::pair<QPushButton*, void (D::*)(bool)> toolSlots[] = {
        {f.btn_rect, &D::on_btn_rect_clicked},   {f.btn_ellipse, &D::on_btn_ellipse_clicked},
        {f.btn_line, &D::on_btn_line_clicked},   {f.btn_text, &D::on_btn_text_clicked},
        {f.btn_arrow, &D::on_btn_arrow_clicked}, {f.btn_pen, &D::on_btn_pen_clicked},
        {f.btn_mask, &D::on_btn_mask_clicked},   {f.btn_custom, &D::on_btn_custom_clicked}};
    for (const auto& entry : toolSlots)
        connect(entry.first, &QPushButton::clicked, this, entry.second);
    const std::pair<QPushButton*, void (D::*)()> plainSlots[] = {
        {f.btn_color, &D::on_btn_color_clicked},   {f.btn_undo, &D::on_btn_undo_clicked},
        {f.btn_ok, &D::on_btn_ok_clicked},         {f.btn_cancel, &D::on_btn_cancel_clicked},
        {f.btn_zoomIn, &D::on_btn_zoomIn_clicked}, {f.btn_zoomOut, &D::on_btn_zoomOut_clicked},
        {f.btn_zoom, &D::on_btn_zoom_clicked},     {f.btn_fit, &D::on_btn_fit_clicked},
        {f.btn_redo, &D::on_btn_redo_clicked},     {f.btn_clear, &D::on_btn_clear_clicked},
        {f.btn_clip, &D::on_btn_clip_clicked}};
    for (const auto& entry : plainSlots)
        connect(entry.first, &QPushButton::clicked, this, entry.second);
}

// An equal step does not count as greater. So 0.25 gives 2 (step 0.3), 1.0 gives 8 (step 1.2), and
// 6.0 gives 14, one past the last index.
int Dialog_ImageEditor::zoomPositionForScale(float scale) {
    for (int i = 0; i < kZoomStepCount; ++i)
        if (kZoomSteps[i] > scale) return i;
    return kZoomStepCount;
}

// Clamps to the table, so the 14 that zoomPositionForScale can return yields 6.0.
double Dialog_ImageEditor::zoomStep(int position) {
    if (position < 0) return kZoomSteps[0];
    if (position >= kZoomStepCount) return kZoomSteps[kZoomStepCount - 1];
    return kZoomSteps[position];
}

void Dialog_ImageEditor::setImage(const QImage& image) {
    // The resolution is kept because getImage paints into a new QImage, which does not carry it
    // over from the source.
    dotsPerMeterX_ = image.dotsPerMeterX();
    dotsPerMeterY_ = image.dotsPerMeterY();
    scene_->setImage(image);
    on_btn_fit_clicked();
}

// Renders the scene area under the pixmap item. After a crop only the cropped part comes out, and
// drawings beyond its edge are cut off. The view's zoom has no influence.
QImage Dialog_ImageEditor::getImage() const {
    const QRectF area = scene_->imageRect();
    const QSize size = area.size().toSize();
    if (area.isEmpty() || size.isEmpty()) return QImage();
    QImage result(size, QImage::Format_RGB888);
    if (result.isNull()) return QImage();
    // A new QImage is uninitialised and RGB888 has no alpha, so white is what shows where the
    // image is transparent.
    result.fill(Qt::white);
    result.setDotsPerMeterX(dotsPerMeterX_);
    result.setDotsPerMeterY(dotsPerMeterY_);
    QPainter painter(&result);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    scene_->render(&painter, QRectF(result.rect()), area);
    return result;
}

void Dialog_ImageEditor::resizeEvent(QResizeEvent* event) {
    if (fitMode_) on_btn_fit_clicked();
    QDialog::resizeEvent(event);
}

void Dialog_ImageEditor::chooseTool(QPushButton* button, int tool, bool checked) {
    ui_->btn_clip->setEnabled(button == ui_->btn_custom && checked);
    if (!checked) {
        scene_->setTool(GraphicsScene::ToolNone);
        return;
    }
    scene_->setTool(tool);
    // Exclusion is done by hand, which also lets a second click switch the active tool off.
    // setChecked does not emit clicked, so the other tools' slots do not run from here.
    for (QPushButton* other : ui_->tools())
        if (other != button) other->setChecked(false);
}

void Dialog_ImageEditor::refreshHistoryButtons() {
    ui_->btn_undo->setEnabled(scene_->canUndo());
    ui_->btn_redo->setEnabled(scene_->canRedo());
}

// After a fit at 6.0 or more the position is 14: zoom in is then disabled, while zoom out stays
// enabled and leads to 13.
void Dialog_ImageEditor::refreshZoomButtons() {
    ui_->btn_zoomOut->setEnabled(zoomPosition_ > 0);
    ui_->btn_zoomIn->setEnabled(zoomPosition_ + 1 < kZoomStepCount);
}

// zoomPosition_ must be set before the call. setTransform replaces the view's scale instead of
// multiplying it, and leaving fit mode keeps the next resize from overriding the step.
void Dialog_ImageEditor::applyZoomStep() {
    fitMode_ = false;
    const double step = zoomStep(zoomPosition_);
    ui_->graphicsView->setTransform(QTransform::fromScale(step, step));
    refreshZoomButtons();
}

// The scene also records items when a mouse release ends a drawing, with no button of this dialog
// involved.
void Dialog_ImageEditor::on_itemChanged() { refreshHistoryButtons(); }

void Dialog_ImageEditor::on_btn_rect_clicked(bool checked) {
    chooseTool(ui_->btn_rect, GraphicsScene::ToolRect, checked);
}
void Dialog_ImageEditor::on_btn_ellipse_clicked(bool checked) {
    chooseTool(ui_->btn_ellipse, GraphicsScene::ToolEllipse, checked);
}
void Dialog_ImageEditor::on_btn_line_clicked(bool checked) {
    chooseTool(ui_->btn_line, GraphicsScene::ToolLine, checked);
}
void Dialog_ImageEditor::on_btn_text_clicked(bool checked) {
    chooseTool(ui_->btn_text, GraphicsScene::ToolText, checked);
}
void Dialog_ImageEditor::on_btn_arrow_clicked(bool checked) {
    chooseTool(ui_->btn_arrow, GraphicsScene::ToolArrow, checked);
}
void Dialog_ImageEditor::on_btn_pen_clicked(bool checked) {
    chooseTool(ui_->btn_pen, GraphicsScene::ToolPen, checked);
}
void Dialog_ImageEditor::on_btn_mask_clicked(bool checked) {
    chooseTool(ui_->btn_mask, GraphicsScene::ToolMask, checked);
}
// The custom button stands for the crop tool, the one for which chooseTool enables btn_clip.
void Dialog_ImageEditor::on_btn_custom_clicked(bool checked) {
    chooseTool(ui_->btn_custom, GraphicsScene::ToolCrop, checked);
}

void Dialog_ImageEditor::on_btn_color_clicked() {
    const QColor colour = QColorDialog::getColor(Qt::white, this);
    // Cancelling the colour dialog returns an invalid colour; the button and the scene then keep
    // theirs.
    if (!colour.isValid()) return;
    ui_->btn_color->setStyleSheet(QString("QPushButton{background-color:%1;border:1px solid %2}")
                                      .arg(colour.name(), colour.name()));
    scene_->setColor(colour);
}

void Dialog_ImageEditor::on_comboBox_lineWidth_currentIndexChanged(int index) {
    scene_->setPenWidth(ui_->comboBox_lineWidth->itemData(index).toInt());
}

void Dialog_ImageEditor::on_comboBox_textSize_currentIndexChanged(int index) {
    scene_->setTextSize(ui_->comboBox_textSize->itemData(index).toInt());
}

// The scene emits itemChanged only when it records an item, so undo, redo and clear each need
// their own refresh.
void Dialog_ImageEditor::on_btn_undo_clicked() {
    scene_->undo();
    refreshHistoryButtons();
}

void Dialog_ImageEditor::on_btn_redo_clicked() {
    scene_->redo();
    refreshHistoryButtons();
}

void Dialog_ImageEditor::on_btn_clear_clicked() {
    scene_->clearEdits();
    refreshHistoryButtons();
}

void Dialog_ImageEditor::on_btn_clip_clicked() {
    // True means that a crop entered the history; otherwise the buttons are still right.
    if (scene_->clip()) refreshHistoryButtons();
}

void Dialog_ImageEditor::on_btn_ok_clicked() {
    // Records an unfinished drawing or open text box and removes the crop frame before closing,
    // since getImage renders whatever the scene holds.
    scene_->setTool(GraphicsScene::ToolNone);
    accept();
}

void Dialog_ImageEditor::on_btn_cancel_clicked() {
    scene_->setTool(GraphicsScene::ToolNone);
    reject();
}

void Dialog_ImageEditor::on_btn_zoomIn_clicked() {
    if (zoomPosition_ + 1 >= kZoomStepCount) return;
    ++zoomPosition_;
    applyZoomStep();
}

void Dialog_ImageEditor::on_btn_zoomOut_clicked() {
    if (zoomPosition_ <= 0) return;
    --zoomPosition_;
    applyZoomStep();
}

void Dialog_ImageEditor::on_btn_zoom_clicked() {
    // Leaves fit mode, or the next resize would replace the 1:1 scale.
    fitMode_ = false;
    ui_->graphicsView->setTransform(QTransform());
}

void Dialog_ImageEditor::on_btn_fit_clicked() {
    fitMode_ = true;
    const QSize image = scene_->imageSize();
    if (!image.isValid() || image.isEmpty()) return;
    const QSize view = ui_->graphicsView->size();
    // The tighter side decides. A view of 805 by 605 and an image of 1600 by 2400 give the smaller
    // of 800/1600 and 600/2400, which is 0.25.
    const float scale = std::min(float(view.width() - 5) / float(image.width()),
                                 float(view.height() - 5) / float(image.height()));
    ui_->graphicsView->setTransform(QTransform::fromScale(scale, scale));
    // The fitted scale usually lies between two steps. At 0.25 the position becomes 2, so zoom out
    // goes to 0.2 and zoom in to 0.4.
    zoomPosition_ = zoomPositionForScale(scale);
    refreshZoomButtons();
}
