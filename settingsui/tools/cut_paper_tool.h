// The custom scan area: CutPaperTool, the dialog, and cutDialog, the drawing of the sheet with
// a ruler and the selection the user moves and resizes with the mouse. The dialog's four fields
// show and take the selection in millimetres, inches or pixels; the settings dialog gives and
// takes it in millimetres (setCutRect / getCutRect).
//
// The sheet starts as A4 until a paper is set, and a paper name the table does not know keeps
// the last known paper. The selection never leaves the sheet and never has a negative size,
// whatever is typed or handed in.
#pragma once

#include <QDialog>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

namespace qarn::twainui {

class cutDialog : public QWidget {
    Q_OBJECT
public:
    enum class DragMode {
        none,
        left,
        right,
        top,
        bottom,
        topLeft,
        topRight,
        bottomLeft,
        bottomRight
    };

    explicit cutDialog(QWidget* parent = nullptr);

    // The sheet for the paper name (the option's Simplified Chinese text), drawn `width` pixels
    // wide (1.5 times the height-scaled width for landscape names).
    void setPaperType(const QString& paper, int width);
    // 0 millimetres, 1 inches, 2 pixels; other values keep the unit factor.
    void setUnit(int unit);
    void setDpi(double dpi);
    // One corner coordinate each, from a value in the current unit.
    void setStartX(double value);
    void setStartY(double value);
    void setRectWidth(double value);
    void setRectHeight(double value);
    // The selection in millimetres.
    void setCutRect(const QRectF& mm);
    QRectF getCutRect() const;
    // The sheet in the current unit.
    QSizeF paperSize() const;
    // The selection, and its top-left corner, in the current unit (not rounded).
    QRectF unitRect() const;
    QPointF unitStart() const;
    // Announces the selection in the current unit (cutRectX ... cutRectHeight).
    void emitCutRect();

    // The sheet and the selection in the widget's pixels, and the ruler's tick spacing.
    QRectF sheetRect() const { return sheet_; }
    QRectF selection() const { return drawn_; }
    int tickSpacing() const { return tick_; }
    DragMode dragMode() const { return mode_; }
    int unit() const { return unit_; }

signals:
    void cutRectX(double x);
    void cutRectY(double y);
    void cutRectWidth(double w);
    void cutRectHeight(double h);
    void lineEditEnable(bool enable);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void hover(const QPoint& at);
    void drag(const QPoint& at);
    // Keeps the corners on the sheet with right >= left and bottom >= top, and makes them the
    // selection.
    void settle();
    void announce(bool truncatePixels);
    double bottomEdge() const { return h_ + 0.5; }

    double x1_ = 10, y1_ = 10, x2_ = 50, y2_ = 50;
    QRectF drawn_{10, 10, 40, 40};
    QRectF sheet_;
    double w_ = 185, h_ = 260;
    double ratio_ = 297.0 / 210.0;
    double paper_width_mm_ = 210;
    double s_ = 210.0 / 185.0;
    int tick_ = 8;
    int unit_ = 0;
    double dpi_ = 1.0;
    double f_ = 1.0;
    bool held_ = false;
    QPoint last_;
    bool near_left_ = false, near_right_ = false, near_top_ = false, near_bottom_ = false;
    bool outside_ = false;
    DragMode mode_ = DragMode::none;
};

class CutPaperTool : public QDialog {
    Q_OBJECT
public:
    // unit: the unit box's index to start with (0 millimetres, 1 inches, 2 pixels; others 0).
    CutPaperTool(int dpi, const QString& paper, int width, int unit, QWidget* parent = nullptr);

    void setCutRect(const QRectF& mm);
    QRectF getCutRect() const;
    int getUnit() const;
    cutDialog* paper() const { return paper_; }

public slots:
    void cutRectXSlot(double x);
    void cutRectYSlot(double y);
    void cutRectWidthSlot(double w);
    void cutRectHeightSlot(double h);
    void lineEditEnableSlot(bool enable);
    void on_startXEdt_textEdited(const QString& text);
    void on_startYEdt_textEdited(const QString& text);
    void on_rectWidth_textEdited(const QString& text);
    void on_rectHeight_textEdited(const QString& text);
    void on_comboBox_2_currentIndexChanged(int index);
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();
    void on_pbtn_init_clicked();

private:
    void updateSizeLabel();
    // The typed value, or nothing (false) when it is above the limit.
    bool typedValue(const QString& text, double limit, double& value) const;

    int unit_ = 0;
    int dpi_ = 0;
    QString paper_name_;
    cutDialog* paper_ = nullptr;
    QLabel* size_label_ = nullptr;
    QComboBox* units_ = nullptr;
    QLineEdit* x_edit_ = nullptr;
    QLineEdit* y_edit_ = nullptr;
    QLineEdit* w_edit_ = nullptr;
    QLineEdit* h_edit_ = nullptr;
    QLabel* unit_labels_[4] = {};
};

}  // namespace qarn::twainui
