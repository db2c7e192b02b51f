// The tone-curve tool: setPicClrTool, the modal dialog, and Widget, its canvas. Five curves, one
// per channel, each given by 2 to 4 key points; the canvas fits the polynomial of lowest degree
// through them (line, parabola, cubic), clamps it to 0..255 and samples it into a 256-entry
// table. The tool never touches the device: the settings dialog loads it from its
// custom_gamma_record (load_gamma_record) and takes the record back after OK
// (take_gamma_record).
//
// Channels, as the channel selector lists them: 0 composite ("RGB"), 1 grey, 2 red, 3 blue,
// 4 green. Grey mode offers the grey channel only, and its presets shape the grey curve.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QVector>
#include <QWidget>
#include <array>

#include "tools/gamma_record.h"

class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;

namespace qarn::twainui {

using KeyPoints = QVector<QPoint>;

// Solves the augmented n x (n + 1) system in place by Gaussian elimination with partial
// pivoting and writes the solution to out. false, with out untouched, when a pivot is zero
// (a singular system: two key points with the same x).
bool solveLinearSystem(double** rows, int n, double* out);

class Widget : public QWidget {
    Q_OBJECT
public:
    static constexpr int channel_count = 5;

    explicit Widget(QWidget* parent = nullptr);

    // Every channel and the active points back to (0, 0), (255, 255), identity tables.
    void resetCurves();
    // Channel c back to the identity line (every channel for c = 0), then shows it.
    void initChannel(int c);
    // Shows channel c (0..4; other values are ignored) and ends the selection.
    void setChannel(int c);
    // Channel c's key points; a list that is not a valid one (2 to 4 points, ends enclosing the
    // interior, distinct x, values 0..255) is ignored.
    void setChannelPoints(int c, const KeyPoints& points);
    // As setChannelPoints without a repaint (the presets).
    void setPresetPoints(int c, const KeyPoints& points);
    // The selected point's x, applied only strictly between its neighbours (and within
    // 0..255); its y, taken into 0..255.
    void setSelectedX(int value);
    void setSelectedY(int value);
    // Fits the polynomial through the points and samples it into the active curve and, for a
    // channel 0..4, into its table. false, with nothing changed, for points that do not make a
    // solvable system.
    bool computeCurve(const KeyPoints& points, int channel = -1);

    KeyPoints channelPoints(int c) const;
    std::array<int, 256> channelTable(int c) const;
    KeyPoints getRGBKeyPoints() const { return channelPoints(0); }
    KeyPoints getGrayKeyPoints() const { return channelPoints(1); }
    KeyPoints getRedKeyPoints() const { return channelPoints(2); }
    KeyPoints getBlueKeyPoints() const { return channelPoints(3); }
    KeyPoints getGreenKeyPoints() const { return channelPoints(4); }
    std::array<int, 256> getRGBTable() const { return channelTable(0); }
    std::array<int, 256> getGrayTable() const { return channelTable(1); }
    std::array<int, 256> getRedTable() const { return channelTable(2); }
    std::array<int, 256> getBlueTable() const { return channelTable(3); }
    std::array<int, 256> getGreenTable() const { return channelTable(4); }

    int currentChannel() const { return channel_; }
    int selectedIndex() const { return selected_; }
    KeyPoints activePoints() const { return active_; }
    // The plot area in canvas coordinates, and a curve position (x, y in 0..258) in it.
    QRect plotRect() const;
    QPoint toCanvas(int x, int y) const;

signals:
    void dragPointChecked(bool checked);
    void mouseLeaveSig();
    void mouseCoordSig(QPoint pos);
    void lineChangeSig();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint curveCoords(const QPoint& pos) const;
    // The active points become the current channel's points, its table and the active curve
    // follow, and the canvas repaints.
    void activeChanged();
    void selectPoint(int index);
    void endSelection();
    void setBarColour(const QColor& colour);

    QWidget* output_bar_ = nullptr;
    QWidget* plot_ = nullptr;
    QWidget* input_bar_ = nullptr;
    std::array<KeyPoints, channel_count> points_;
    std::array<std::array<int, 256>, channel_count> tables_{};
    KeyPoints active_;
    std::array<QPoint, 256> active_curve_;
    int selected_ = -1;
    bool dragging_ = false;
    bool picked_ = false;
    int channel_ = 0;
};

class setPicClrTool : public QDialog {
    Q_OBJECT
public:
    setPicClrTool(bool grayMode, QWidget* parent = nullptr);

    bool grayMode() const { return gray_; }
    Widget* canvas() const { return canvas_; }

    void setGrayKeyPoints(const KeyPoints& points);
    void setRGBKeyPoints(const KeyPoints& composite, const KeyPoints& red, const KeyPoints& green,
                         const KeyPoints& blue);
    void setPresetAndChannel(int preset, int channel);
    KeyPoints getGrayKeyPoints() const;
    // Composite, red, green, blue.
    std::array<KeyPoints, 4> getRGBKeyPoints() const;
    // Throw a text exception ("length is not 256." / "length is not 1024.") on another length.
    void getGrayTable(unsigned char* buffer, int length) const;
    void getRGBTable(unsigned char* buffer, int length) const;
    QPair<int, int> getPresetAndChannel() const;

public slots:
    void mouseCoordSlot(QPoint pos);
    void lineEditEnable(bool enable);
    void lineChangeSlot();
    void on_colorSetCmb_currentIndexChanged(int index);
    void on_comboBox_currentIndexChanged(int index);
    void on_inputEdt_textChanged(const QString& text);
    void on_outputEdt_textChanged(const QString& text);
    void on_pushButton_clicked();
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

private:
    bool gray_;
    QComboBox* presets_ = nullptr;
    QComboBox* channels_ = nullptr;
    QPushButton* init_ = nullptr;
    Widget* canvas_ = nullptr;
    QLineEdit* input_ = nullptr;
    QLineEdit* output_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};

// Loads the tool from the record: the grey curve (grey mode) or the composite, red, green and
// blue curves, each as its stored key points with y from its table (the reset line when the
// record holds none or an invalid list), then the record's preset and channel.
void load_gamma_record(setPicClrTool& tool, const custom_gamma_record& record);
// Writes the tool's curves of its mode (points and tables) and its preset and channel into the
// record; the other mode's curves and the flag bits 0..7 stay as they are.
void take_gamma_record(const setPicClrTool& tool, custom_gamma_record& record);

}  // namespace qarn::twainui
