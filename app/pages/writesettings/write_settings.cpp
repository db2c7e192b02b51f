/*
 * Lets the user choose compression and quality for one file format and keeps the choices through
 * the callbacks of a settings store. The dialog's constructor builds the widgets, shows those that
 * suit the filter and then loads the stored values; pressing OK writes them back. The free getters
 * read the same keys, so the choices can be used without the dialog. setWriteSettingsStore has to
 * run first: until then reads give the defaults and saves are dropped.
 */
#include "writesettings/write_settings.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr char kSection[] = "saveParam";

WriteSettingsStore g_store;

int readInt(const char* key, int defaultValue) {
    return g_store.readInt ? g_store.readInt(kSection, key, defaultValue) : defaultValue;
}

void saveInt(const char* key, int value) {
    if (g_store.saveInt) g_store.saveInt(kSection, key, value);
}

// The context string is the key under which translations are looked up, so it has to match the one
// in the translation files.
QString tr_(const char* text) { return QCoreApplication::translate("Dialog_WriteSettings", text); }

// The layout is returned without a parent; the addLayout call that receives it takes ownership.
// The stretch keeps the widgets together on the left.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets) {
    auto* layout = new QHBoxLayout;
    for (QWidget* w : widgets) layout->addWidget(w);
    layout->addStretch(1);
    return layout;
}

}  // namespace

void setWriteSettingsStore(const WriteSettingsStore& store) { g_store = store; }

// The getters return what is stored without a range check; in the dialog, the sliders and spin
// boxes clamp the values to their own ranges.
int getJpegQuality() { return readInt("jpegQuality", 80); }
int getTiffCompressionBW() { return readInt("tiffCompBW", 1); }
int getTiffCompressionClr() { return readInt("tiffCompClr", 1); }
int getTiffQuality() { return readInt("tiffQuality", 80); }
int getJp2Ratio() { return readInt("jp2Ratio", 10); }

// Turns a combo box index into the value of the TIFF Compression tag: 1 is none, 5 LZW, 4 CCITT G4
// and 7 JPEG. Choice 2 depends on the picture, giving 4 for black and white and 7 for colour. Any
// other index, -1 included, means no compression.
int tiffCompressionCode(int choice, bool blackAndWhite) {
    if (choice == 1) return 5;
    if (choice == 2) return blackAndWhite ? 4 : 7;
    return 1;
}

Dialog_WriteSettings::Dialog_WriteSettings(const QString& filter, QWidget* parent)
    : QDialog(parent), m_filter(filter) {
    setupUi();
    showGroups();
    loadValues();
}

// The object names are more than labels: connectSlotsByName uses them to find the
// on_<name>_<signal> slots, so renaming a widget here without its slot silently breaks the
// connection.
void Dialog_WriteSettings::setupUi() {
    setObjectName(QStringLiteral("Dialog_WriteSettings"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    setWindowTitle(tr_("Write Settings"));
    resize(454, 178);

    lab_tif_bw = new QLabel(tr_("Compression for black&white picture"), this);
    lab_tif_bw->setObjectName("lab_tif_bw");
    lab_tif_bw->setMinimumWidth(115);
    lab_tif_bw->setWordWrap(true);
    cbox_tif_bw = new QComboBox(this);
    cbox_tif_bw->setObjectName("cbox_tif_bw");
    cbox_tif_bw->setMinimumWidth(80);
    // The index is what gets stored and what tiffCompressionCode expects, so the order of the
    // items must not change. The same holds for the colour list, where index 2 also enables the
    // TIFF quality.
    cbox_tif_bw->addItems({tr_("None"), QStringLiteral("LZW"), QStringLiteral("CCITT G4")});

    lab_tif_color = new QLabel(tr_("Compression for color picture"), this);
    lab_tif_color->setObjectName("lab_tif_color");
    lab_tif_color->setMinimumWidth(115);
    lab_tif_color->setWordWrap(true);
    cbox_tif_color = new QComboBox(this);
    cbox_tif_color->setObjectName("cbox_tif_color");
    cbox_tif_color->setMinimumWidth(80);
    cbox_tif_color->addItems({tr_("None"), QStringLiteral("LZW"), QStringLiteral("JPEG")});

    // Has no text; it fills the row beside the "Lowest" and "Best" captions, so that the quality
    // caption lines up with the slider below them.
    label = new QLabel(this);
    label->setObjectName("label");
    lab_jpg_quality = new QLabel(tr_("Quality"), this);
    lab_jpg_quality->setObjectName("lab_jpg_quality");
    lab_slider_jpg_low = new QLabel(tr_("Lowest"), this);
    lab_slider_jpg_low->setObjectName("lab_slider_jpg_low");
    lab_slider_jpg_high = new QLabel(tr_("Best"), this);
    lab_slider_jpg_high->setObjectName("lab_slider_jpg_high");
    lab_slider_jpg_high->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    slider_jpg_quality = new QSlider(Qt::Horizontal, this);
    slider_jpg_quality->setObjectName("slider_jpg_quality");
    slider_jpg_quality->setRange(0, 100);
    slider_jpg_quality->setValue(80);
    slider_jpg_quality->setTickPosition(QSlider::TicksAbove);
    slider_jpg_quality->setTickInterval(10);
    lab_spin_jpgQuality = new QLabel(this);
    lab_spin_jpgQuality->setObjectName("lab_spin_jpgQuality");
    spin_jpg_quality = new QSpinBox(this);
    spin_jpg_quality->setObjectName("spin_jpg_quality");
    spin_jpg_quality->setRange(0, 100);
    spin_jpg_quality->setValue(80);
    spin_jpg_quality->setMinimumWidth(160);
    lab_spin_tif_jpgQuality = new QLabel(this);
    lab_spin_tif_jpgQuality->setObjectName("lab_spin_tif_jpgQuality");
    spin_tif_quality = new QSpinBox(this);
    spin_tif_quality->setObjectName("spin_tif_quality");
    spin_tif_quality->setRange(0, 100);
    spin_tif_quality->setValue(80);
    spin_tif_quality->setMinimumWidth(160);

    buttonBox =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName("buttonBox");

    auto* captions = new QVBoxLayout;
    captions->addWidget(label);
    captions->addWidget(lab_jpg_quality);
    auto* ends = new QHBoxLayout;
    ends->addWidget(lab_slider_jpg_low);
    ends->addWidget(lab_slider_jpg_high);
    auto* sliderColumn = new QVBoxLayout;
    sliderColumn->addLayout(ends);
    sliderColumn->addWidget(slider_jpg_quality);
    auto* jpgColumn = new QVBoxLayout;
    jpgColumn->addWidget(lab_spin_jpgQuality);
    jpgColumn->addWidget(spin_jpg_quality);
    auto* tifColumn = new QVBoxLayout;
    tifColumn->addWidget(lab_spin_tif_jpgQuality);
    tifColumn->addWidget(spin_tif_quality);
    auto* quality = new QHBoxLayout;
    quality->setSpacing(2);
    quality->addLayout(captions);
    quality->addLayout(sliderColumn, 1);
    quality->addLayout(jpgColumn);
    quality->addLayout(tifColumn);
    quality->addStretch(0);

    auto* top = new QVBoxLayout(this);
    top->addLayout(row({lab_tif_bw, cbox_tif_bw}));
    top->addLayout(row({lab_tif_color, cbox_tif_color}));
    top->addLayout(quality);
    top->addStretch(1);
    top->addWidget(buttonBox);

    // accepted() stores first (connected by name below), then closes the dialog.
    QMetaObject::connectSlotsByName(this);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Cancel reaches no saveInt call, so the stored values stay as they were.
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The quality caption is in neither list and therefore stays visible for TIFF too, where it stands
// beside the TIFF spin box.
void Dialog_WriteSettings::showGroups() {
    const bool tif = m_filter == kFilterTif;
    const bool quality = m_filter == kFilterJpg || m_filter == kFilterPdf ||
                         m_filter == kFilterOfd || m_filter == kFilterJp2;
    // The casts give the list one common pointer type, without which the loop could not deduce its
    // element type.
    for (QWidget* w :
         {static_cast<QWidget*>(lab_tif_bw), static_cast<QWidget*>(cbox_tif_bw),
          static_cast<QWidget*>(lab_tif_color), static_cast<QWidget*>(cbox_tif_color),
          static_cast<QWidget*>(lab_spin_tif_jpgQuality), static_cast<QWidget*>(spin_tif_quality)})
        w->setVisible(tif);
    for (QWidget* w :
         {static_cast<QWidget*>(lab_slider_jpg_low), static_cast<QWidget*>(lab_slider_jpg_high),
          static_cast<QWidget*>(slider_jpg_quality), static_cast<QWidget*>(lab_spin_jpgQuality),
          static_cast<QWidget*>(spin_jpg_quality)})
        w->setVisible(quality);
}

// Runs after the slots are connected, so setting the slider already moves the spin box and the
// other way round.
void Dialog_WriteSettings::loadValues() {
    slider_jpg_quality->setValue(getJpegQuality());
    spin_jpg_quality->setValue(getJpegQuality());
    cbox_tif_bw->setCurrentIndex(getTiffCompressionBW());
    cbox_tif_color->setCurrentIndex(getTiffCompressionClr());
    spin_tif_quality->setValue(getTiffQuality());
    // Set directly because the slot may not run: the combo box already stands at index 0 after
    // being filled, and loading a stored 0 changes nothing and sends no signal.
    spin_tif_quality->setEnabled(cbox_tif_color->currentIndex() == 2);
    // For JP2 the same slider and spin box hold a compression ratio. A lower ratio means a better
    // picture, so the captions at the two ends change places.
    if (m_filter == kFilterJp2) {
        lab_slider_jpg_low->setText(tr_("Best"));
        lab_slider_jpg_high->setText(tr_("Lowest"));
        // The narrower range pulls a loaded JPEG quality of 80 down to 40; the stored ratio set
        // below then replaces it.
        slider_jpg_quality->setRange(1, 40);
        spin_jpg_quality->setRange(1, 40);
        slider_jpg_quality->setValue(getJp2Ratio());
        spin_jpg_quality->setValue(getJp2Ratio());
        lab_jpg_quality->setText(tr_("Compression ratio"));
    }
}

void Dialog_WriteSettings::on_cbox_tif_color_currentIndexChanged(int index) {
    spin_tif_quality->setEnabled(index == 2);
}

// The slider and the spin box set each other. This ends by itself because setValue sends no signal
// for an unchanged value: slider 50 sets the spin box to 50, which sets the slider to the 50 it
// already has.
void Dialog_WriteSettings::on_slider_jpg_quality_valueChanged(int value) {
    spin_jpg_quality->setValue(value);
}

void Dialog_WriteSettings::on_spin_jpg_quality_valueChanged(int value) {
    slider_jpg_quality->setValue(value);
}

void Dialog_WriteSettings::on_buttonBox_accepted() {
    // The TIFF values are saved for every filter. When their widgets are hidden they still hold
    // what loadValues put there, so this writes the loaded settings back.
    saveInt("tiffCompBW", cbox_tif_bw->currentIndex());
    saveInt("tiffCompClr", cbox_tif_color->currentIndex());
    saveInt("tiffQuality", spin_tif_quality->value());
    // One spin box serves two settings, so the key has to follow the filter; otherwise a JP2 ratio
    // of 10 would be stored as a JPEG quality of 10.
    saveInt(m_filter == kFilterJp2 ? "jp2Ratio" : "jpegQuality", spin_jpg_quality->value());
}
