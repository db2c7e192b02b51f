// The write settings: the getters' defaults and stored values, and what Dialog_WriteSettings
// shows and stores for each file format.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <map>
#include <string>

#include "support/page_files.h"
#include "writesettings/write_settings.h"

namespace {

// config.ini in memory: section/key -> value.
std::map<std::string, int> g_values;

int readStored(const char* section, const char* key, int defaultValue) {
    const auto it = g_values.find(std::string(section) + "/" + key);
    return it == g_values.end() ? defaultValue : it->second;
}

bool saveStored(const char* section, const char* key, int value) {
    g_values[std::string(section) + "/" + key] = value;
    return true;
}

class WriteSettings : public ::testing::Test {
protected:
    void SetUp() override {
        g_values.clear();
        setWriteSettingsStore({readStored, saveStored});
    }
    void TearDown() override { setWriteSettingsStore({}); }

    template <typename T>
    static T* child(QWidget& dialog, const char* name) {
        T* w = dialog.findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static bool shown(QWidget& dialog, const char* name) {
        return !child<QWidget>(dialog, name)->isHidden();
    }
    static void pressOk(QWidget& dialog) {
        child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    }
};

TEST_F(WriteSettings, GettersAnswerTheDefaultsWithoutASection) {
    EXPECT_EQ(getJpegQuality(), 80);
    EXPECT_EQ(getTiffCompressionBW(), 1);
    EXPECT_EQ(getTiffCompressionClr(), 1);
    EXPECT_EQ(getTiffQuality(), 80);
    EXPECT_EQ(getJp2Ratio(), 10);
    setWriteSettingsStore({});
    EXPECT_EQ(getJpegQuality(), 80);
}

TEST_F(WriteSettings, GettersReadEachKeyAfresh) {
    g_values = {{"saveParam/jpegQuality", 55},
                {"saveParam/tiffCompBW", 2},
                {"saveParam/tiffCompClr", 0},
                {"saveParam/tiffQuality", 33},
                {"saveParam/jp2Ratio", 20}};
    EXPECT_EQ(getJpegQuality(), 55);
    EXPECT_EQ(getTiffCompressionBW(), 2);
    EXPECT_EQ(getTiffCompressionClr(), 0);
    EXPECT_EQ(getTiffQuality(), 33);
    EXPECT_EQ(getJp2Ratio(), 20);
    g_values["saveParam/jpegQuality"] = 60;
    EXPECT_EQ(getJpegQuality(), 60);
}

TEST_F(WriteSettings, CompressionChoicesMapToTiffCodes) {
    const struct {
        int choice;
        bool bw;
        int code;
    } cases[] = {{0, true, 1},  {1, true, 5},  {2, true, 4},  {0, false, 1},
                 {1, false, 5}, {2, false, 7}, {9, false, 1}, {-1, true, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(tiffCompressionCode(c.choice, c.bw), c.code) << c.choice << " " << c.bw;
}

TEST_F(WriteSettings, EachFormatShowsItsGroups) {
    const struct {
        const char* filter;
        bool tif;
        bool quality;
    } cases[] = {
        {kFilterTif, true, false}, {kFilterJpg, false, true},
        {kFilterPdf, false, true}, {kFilterOfd, false, true},
        {kFilterJp2, false, true}, {"PNG - Portable Network Graphics(*.png)", false, false},
    };
    for (const auto& c : cases) {
        Dialog_WriteSettings dialog(c.filter);
        for (const char* name : {"lab_tif_bw", "cbox_tif_bw", "lab_tif_color", "cbox_tif_color",
                                 "lab_spin_tif_jpgQuality", "spin_tif_quality"})
            EXPECT_EQ(shown(dialog, name), c.tif) << c.filter << " " << name;
        for (const char* name : {"lab_slider_jpg_low", "lab_slider_jpg_high", "slider_jpg_quality",
                                 "lab_spin_jpgQuality", "spin_jpg_quality"})
            EXPECT_EQ(shown(dialog, name), c.quality) << c.filter << " " << name;
        EXPECT_TRUE(shown(dialog, "lab_jpg_quality")) << c.filter;
        EXPECT_TRUE(shown(dialog, "label")) << c.filter;
        EXPECT_TRUE(shown(dialog, "buttonBox")) << c.filter;
    }
}

TEST_F(WriteSettings, TiffQualityFollowsTheColourCompression) {
    g_values["saveParam/tiffCompClr"] = 2;
    Dialog_WriteSettings dialog(kFilterTif);
    auto* colour = child<QComboBox>(dialog, "cbox_tif_color");
    auto* quality = child<QSpinBox>(dialog, "spin_tif_quality");
    EXPECT_EQ(colour->currentIndex(), 2);
    EXPECT_TRUE(quality->isEnabled());
    colour->setCurrentIndex(1);
    EXPECT_FALSE(quality->isEnabled());
    colour->setCurrentIndex(2);
    EXPECT_TRUE(quality->isEnabled());
}

TEST_F(WriteSettings, JpegSliderStoresItsQualityAndKeepsTheTiffKeys) {
    g_values = {
        {"saveParam/tiffCompBW", 2}, {"saveParam/tiffCompClr", 0}, {"saveParam/tiffQuality", 40}};
    Dialog_WriteSettings dialog(kFilterJpg);
    child<QSlider>(dialog, "slider_jpg_quality")->setValue(55);
    EXPECT_EQ(child<QSpinBox>(dialog, "spin_jpg_quality")->value(), 55);
    pressOk(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(g_values["saveParam/jpegQuality"], 55);
    EXPECT_EQ(g_values["saveParam/tiffCompBW"], 2);
    EXPECT_EQ(g_values["saveParam/tiffCompClr"], 0);
    EXPECT_EQ(g_values["saveParam/tiffQuality"], 40);
    EXPECT_EQ(g_values.count("saveParam/jp2Ratio"), 0u);
}

TEST_F(WriteSettings, Jpeg2000EditsTheRatio) {
    g_values["saveParam/jpegQuality"] = 70;
    Dialog_WriteSettings dialog(kFilterJp2);
    auto* slider = child<QSlider>(dialog, "slider_jpg_quality");
    EXPECT_EQ(slider->minimum(), 1);
    EXPECT_EQ(slider->maximum(), 40);
    EXPECT_EQ(slider->value(), 10);
    EXPECT_EQ(child<QLabel>(dialog, "lab_slider_jpg_low")->text(), "Best");
    EXPECT_EQ(child<QLabel>(dialog, "lab_slider_jpg_high")->text(), "Lowest");
    EXPECT_EQ(child<QLabel>(dialog, "lab_jpg_quality")->text(), "Compression ratio");
    child<QSpinBox>(dialog, "spin_jpg_quality")->setValue(25);
    EXPECT_EQ(slider->value(), 25);
    pressOk(dialog);
    EXPECT_EQ(g_values["saveParam/jp2Ratio"], 25);
    EXPECT_EQ(g_values["saveParam/jpegQuality"], 70);
}

TEST_F(WriteSettings, OkWritesBackWhatHiddenWidgetsLoadedAndClampsOutOfRange) {
    g_values = {
        {"saveParam/jpegQuality", 150}, {"saveParam/tiffCompBW", 0}, {"saveParam/tiffQuality", 30}};
    Dialog_WriteSettings dialog("PNG - Portable Network Graphics(*.png)");
    pressOk(dialog);
    EXPECT_EQ(g_values["saveParam/jpegQuality"], 100);
    EXPECT_EQ(g_values["saveParam/tiffCompBW"], 0);
    EXPECT_EQ(g_values["saveParam/tiffCompClr"], 1);
    EXPECT_EQ(g_values["saveParam/tiffQuality"], 30);
}

TEST_F(WriteSettings, CancelStoresNothing) {
    Dialog_WriteSettings dialog(kFilterJpg);
    child<QSlider>(dialog, "slider_jpg_quality")->setValue(12);
    child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(g_values.empty());
}

}  // namespace
