// The modal editor of one page image: annotation tools, colour, line width and text size, crop,
// clear, undo and redo, zoom steps and fit. It reads and writes no file; after OK the caller
// takes getImage() as the page's new image.
#pragma once

#include <QDialog>
#include <QImage>

class GraphicsScene;
class QComboBox;
class QGraphicsView;
class QPushButton;

class Dialog_ImageEditor : public QDialog {
    Q_OBJECT
public:
    explicit Dialog_ImageEditor(QWidget* parent = nullptr);
    ~Dialog_ImageEditor() override;

    void setImage(const QImage& image);
    // The shown part of the image with its annotations, RGB888 at the given image's
    // resolution; a null image when there is none.
    QImage getImage() const;

    GraphicsScene* scene() const { return scene_; }
    int zoomPosition() const { return zoomPosition_; }
    bool fitMode() const { return fitMode_; }
    // The zoom step shown after a fit to this scale: the first step greater than it, 14 when
    // none is.
    static int zoomPositionForScale(float scale);
    static double zoomStep(int position);

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void on_itemChanged();
    void on_btn_rect_clicked(bool checked);
    void on_btn_ellipse_clicked(bool checked);
    void on_btn_line_clicked(bool checked);
    void on_btn_text_clicked(bool checked);
    void on_btn_arrow_clicked(bool checked);
    void on_btn_pen_clicked(bool checked);
    void on_btn_color_clicked();
    void on_comboBox_lineWidth_currentIndexChanged(int index);
    void on_comboBox_textSize_currentIndexChanged(int index);
    void on_btn_undo_clicked();
    void on_btn_ok_clicked();
    void on_btn_cancel_clicked();
    void on_btn_zoomIn_clicked();
    void on_btn_zoomOut_clicked();
    void on_btn_zoom_clicked();
    void on_btn_fit_clicked();
    void on_btn_redo_clicked();
    void on_btn_clear_clicked();
    void on_btn_mask_clicked(bool checked);
    void on_btn_custom_clicked(bool checked);
    void on_btn_clip_clicked();

private:
    struct Form;
    void buildForm();
    void chooseTool(QPushButton* button, int tool, bool checked);
    void refreshHistoryButtons();
    void refreshZoomButtons();
    void applyZoomStep();

    Form* ui_ = nullptr;
    GraphicsScene* scene_ = nullptr;
    int dotsPerMeterX_ = 0;
    int dotsPerMeterY_ = 0;
    int zoomPosition_ = 7;
    bool fitMode_ = true;
};
