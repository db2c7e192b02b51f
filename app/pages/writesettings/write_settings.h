// The five values the application writes JPEG, TIFF, PDF, OFD and JPEG 2000 files with, kept in
// section [saveParam] of the program's config.ini, and the dialog that edits the ones that matter
// for one file format. The page widgets do not know where config.ini is: the program hands in its
// accessors once; until it does, the getters answer the defaults and saving stores nothing.
#ifndef QARN_APP_PAGES_WRITESETTINGS_WRITE_SETTINGS_H
#define QARN_APP_PAGES_WRITESETTINGS_WRITE_SETTINGS_H

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QSlider;
class QSpinBox;
class QDialogButtonBox;

struct WriteSettingsStore {
    int (*readInt)(const char* section, const char* key, int defaultValue) = nullptr;
    bool (*saveInt)(const char* section, const char* key, int value) = nullptr;
};
void setWriteSettingsStore(const WriteSettingsStore& store);

// Each reads its key afresh; the stored integer or the default (80, 1, 1, 80, 10).
int getJpegQuality();
// Choices, not TIFF codes: black-and-white 0 none, 1 LZW, 2 CCITT Group 4; other pages 0 none,
// 1 LZW, 2 JPEG.
int getTiffCompressionBW();
int getTiffCompressionClr();
int getTiffQuality();
int getJp2Ratio();

// The TIFF compression code (1 none, 5 LZW, 4 CCITT Group 4, 7 JPEG) of a stored choice for a
// page that is black-and-white or not; an unknown choice writes uncompressed.
int tiffCompressionCode(int choice, bool blackAndWhite);

// The format filter texts the dialog tells apart.
inline constexpr char kFilterTif[] = "TIF - TIFF Revision 6(*.tif)";
inline constexpr char kFilterJpg[] = "JPG - JPEG / JFIF(*.jpg)";
inline constexpr char kFilterPdf[] = "PDF - Portable Document Format(*.pdf)";
inline constexpr char kFilterOfd[] = "OFD - Open Fixed-layout Document(*.ofd)";
inline constexpr char kFilterJp2[] = "JP2 - JPEG 2000(*.jp2)";

// Shows the TIFF rows for the TIFF filter, the quality row for JPEG, PDF and OFD, and that row as
// the compression ratio for JPEG 2000; OK stores the values, Cancel and closing store nothing.
class Dialog_WriteSettings : public QDialog {
    Q_OBJECT
public:
    explicit Dialog_WriteSettings(const QString& filter, QWidget* parent = nullptr);

private slots:
    void on_cbox_tif_color_currentIndexChanged(int index);
    void on_slider_jpg_quality_valueChanged(int value);
    void on_spin_jpg_quality_valueChanged(int value);
    void on_buttonBox_accepted();

private:
    void setupUi();
    void showGroups();
    void loadValues();

    QString m_filter;
    QLabel* lab_tif_bw = nullptr;
    QComboBox* cbox_tif_bw = nullptr;
    QLabel* lab_tif_color = nullptr;
    QComboBox* cbox_tif_color = nullptr;
    QLabel* label = nullptr;
    QLabel* lab_jpg_quality = nullptr;
    QLabel* lab_slider_jpg_low = nullptr;
    QLabel* lab_slider_jpg_high = nullptr;
    QSlider* slider_jpg_quality = nullptr;
    QLabel* lab_spin_jpgQuality = nullptr;
    QSpinBox* spin_jpg_quality = nullptr;
    QLabel* lab_spin_tif_jpgQuality = nullptr;
    QSpinBox* spin_tif_quality = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
};

#endif
