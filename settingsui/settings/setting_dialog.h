// lumo_settingdialog: the scanner settings dialog. It has no list of settings of its own: the
// pages are built from the device's option descriptors (one tab per group, one row per option,
// the control chosen by type and constraint), every change is written to the device at once and
// the device's answer (applied value, reload of all options) is shown back. Around the pages sit
// the configuration schemes of the device and the bottom row (About, Scan or OK, Cancel and the
// device's button options).
//
// Closing: OK makes the listed scheme the store's current one and saves the store; any other
// close writes the values of the opening (or of the last Scan) back to the device. The dialog
// reports 4 (OK), 5 (Cancel) or 1 (closed after a finished scan) through its event function
// when it is deleted, unless the Manager detached it first.
//
// Widgets a script can find by object name: "lumo_settingdialog" (the dialog), "option_tabs",
// one control per option named after the option ("<name>" for its field, "<name>_slider" for
// the slider of a range), "button_about", "button_scan", "button_ok", "button_cancel",
// "scheme_list", "scheme_add", "scheme_save", "scheme_delete", "scheme_delete_all",
// "scheme_import", "scheme_export", "scheme_restore", "scheme_mismatch", "area_button",
// "curve_button", "fill_button".
#pragma once

#include <QDialog>
#include <QJsonDocument>
#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "QarnSaneInvoker.h"
#include "schemes/scanner_cfg.h"

class QAbstractSlider;
class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QWidget;

namespace qarn::twainui {

class Manager;

// One option of the device as the dialog last read it: its descriptor (null when the access
// layer has none for the number) and its value (int for boolean, integer and fixed-point, the
// raw word; the text in the current language for strings; 0 for the rest).
struct option_entry {
    const SANE_Option_Descriptor* desc = nullptr;
    QVariant value;
};

// The 1312-byte value of the device's custom tone curve.
using tone_curve_bytes = std::array<unsigned char, 1312>;

// What the dialog hands back to the caller for the scan events of this dialog.
using setting_notify_func = sane::progress_notify_func;

class lumo_settingdialog : public QDialog {
    Q_OBJECT
public:
    lumo_settingdialog(Manager* manager, SANE_Handle handle, const sane::SaneEntryTable* table,
                       bool with_scan, const std::string& device_name, gb::scanner_cfg** store_slot,
                       sane::ui_event_callback event_function, void* event_context,
                       setting_notify_func* notify, void** notify_context, QWidget* parent);
    ~lumo_settingdialog() override;

    // The scan events of the access layer for the dialog (any thread): 8 working, 12 finished.
    static void setting_notify(std::int32_t event, void* text, std::int32_t value, void* dialog);

    // Set by the Manager when it deletes the dialog itself: no UI event follows.
    void setDetached() { detached_ = true; }
    void clearCallback() { event_function_ = nullptr; }

    // The template helpers of Import, invocable by name.
    Q_INVOKABLE QJsonDocument loadBase64EncodedJsonFile(const QString& filePath);
    Q_INVOKABLE QString orderJson(const QJsonDocument& doc1);
    Q_INVOKABLE bool saveOrderedJson(const QString& orderedJson, const QString& outputPath);

signals:
    void scan_status(QString info, bool isScanning);

public slots:
    void on_scan_status(QString info, bool isScanning);
    void slot_checkedClicked();
    void slot_sliderClicked(int value);
    void slot_spinBoxClicked(int value);
    void slot_doubleSpinboxClicked(double value);
    void slot_string_list_comboBoxClicked();
    void slot_pushButtonClicked();
    void slot_cutButtonClicked();
    void slot_gammaButtonClicked();
    void slot_word_list_comboBoxClicked(int value);
    void slot_lineEditInput();
    void slot_buttonAboutClicked();
    void slot_buttonScanClicked();
    void slot_buttonOkClicked();
    void slot_buttonCancelClicked();
    void slot_pushButton_scheme_management();
    void slot_buttonFillEdgeClicked();
    void on_current_scheme_changed();
    void restore_2_default_settings();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The dialog's texts, in its translation context "lumo_settingdialog".
    static QString tr_(const char* text);

    // Construction and pages.
    void load_options();
    void build_pages();
    void build_scheme_box(QLayout* box);
    // 770 wide, wider where the option titles need more room and the screen has it.
    void fit_width();
    QWidget* make_control(int number, const SANE_Option_Descriptor* d, QFormLayout* form);
    void mirror_after_build(int number, const SANE_Option_Descriptor* d);
    void restore_saved_values();
    void save_on_ok();
    gb::sane_config_schm* scheme_for_closing();

    // Controls and write-back.
    void refresh_all();
    void refresh_option(int n);
    std::vector<QWidget*> controls_of(int n) const;
    const SANE_Option_Descriptor* find_option(const char* name, int* number = nullptr) const;
    const SANE_Option_Descriptor* descriptor_of(int n) const;
    QString current_scheme_entry(int* index) const;
    // The store's name of the listed scheme (the default scheme by its place in the list, never
    // by the name the list shows for it in the current language).
    std::string listed_scheme_name() const;
    void update_scheme_prompt();
    void capture_settings(gb::sane_config_schm* scheme = nullptr);
    void update_scheme_buttons();
    SANE_Status write_option(int n, void* buffer, SANE_Int* info);
    SANE_Status read_option(int n, void* buffer);
    std::vector<char> string_buffer(const SANE_Option_Descriptor* d) const;
    void show_unsupported();
    void show_prompt(const char* text);
    void update_fill_row(bool custom, bool erase);
    // Shows or hides a row of an option page: a hidden row is taken out of its form, so that it
    // leaves no gap, and goes back to its place when it shows again.
    void show_row(QFormLayout* form, QWidget* label, QWidget* field, bool shown);
    bool fill_colour_is_custom();
    QAbstractSlider* slider_of(QWidget* spin) const;
    QWidget* spin_of(QAbstractSlider* slider) const;

    // Schemes.
    void scheme_add();
    void scheme_save();
    void scheme_delete();
    void scheme_delete_all();
    void scheme_restore();
    void scheme_import();
    void scheme_export();
    std::string template_path() const;
    void fill_scheme_list();
    void set_current_scheme(gb::sane_config_schm* scheme);
    void apply_to_device(gb::sane_config_schm* scheme);

    Manager* manager_;
    bool detached_ = false;
    gb::scanner_cfg** store_slot_;
    gb::scanner_cfg* store_;
    gb::sane_config_schm* scheme_ = nullptr;
    gb::sane_config_schm* defaults_scheme_ = nullptr;
    QPushButton* scheme_buttons_[7] = {};
    // Every row each option page was built with, in order: (label, field).
    std::vector<std::pair<QFormLayout*, std::vector<std::pair<QWidget*, QWidget*>>>> page_rows_;
    QLabel* mismatch_note_ = nullptr;
    QLabel* area_label_ = nullptr;
    QPushButton* area_button_ = nullptr;
    QPushButton* curve_button_ = nullptr;
    QPushButton* fill_button_ = nullptr;
    QLabel* fill_label_ = nullptr;
    int close_reason_ = 2;
    sane::SaneEntryTable table_{};
    SANE_Handle handle_;
    bool with_scan_;
    std::string device_name_;
    std::vector<option_entry> current_values_;
    std::vector<option_entry> saved_values_;
    std::vector<std::pair<QAbstractSlider*, QWidget*>> slider_pairs_;
    std::vector<std::pair<int, const SANE_Option_Descriptor*>> option_refs_;
    std::vector<QWidget*> control_list_;
    int resolution_option_ = -1;
    int resolution_ = 200;
    int paper_option_ = -1;
    QString paper_;
    int area_options_[4] = {-1, -1, -1, -1};  // tl-x, tl-y, br-x, br-y
    double area_[4] = {0, 0, 210, 297};       // left, top, right, bottom (mm)
    int mode_option_ = -1;
    QString mode_;
    QString multiout_type_;
    tone_curve_bytes tone_curve_{};
    tone_curve_bytes saved_tone_curve_{};
    int fill_colour_[3] = {};
    QComboBox* scheme_list_ = nullptr;
    sane::ui_event_callback event_function_;
    void* event_context_;
    bool multiout_ = false;
    bool scanning_ = false;
    bool closed_after_scan_ = false;

    QTabWidget* tabs_ = nullptr;
    QHBoxLayout* bottom_row_ = nullptr;
    QPushButton* about_button_ = nullptr;
};

}  // namespace qarn::twainui
