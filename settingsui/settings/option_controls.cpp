// The settings dialog's option controls: every change is written to the device at once, and
// the device's answer (refusal, applied value, reload of all options) is shown back.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "QarnYuYanBao.h"
#include "common/ui_log.h"
#include "schemes/scheme_apply.h"
#include "settings/option_codec.h"
#include "settings/setting_dialog.h"

namespace qarn::twainui {

namespace {

// Option numbers handed straight to read_option, without looking up a name in option_refs_ first.
constexpr SANE_Int fixed_custom_gamma = 0x885A;
constexpr SANE_Int fixed_erase_black_frame = 0x8821;
constexpr SANE_Int fixed_fill_colour = 0x8882;

// Texts the dialog compares in the built-in language.
const char custom_colour_text[] = "自定义颜色";
const char auto_direction_text[] = "自动文本方向识别";
const char scan_given_count_text[] = "扫描指定张数";

bool named(const SANE_Option_Descriptor* d, const char* name) {
    return d && d->name && std::strcmp(d->name, name) == 0;
}

// Copies the bytes instead of reading char storage through a SANE_Word pointer. The buffer must
// hold at least sizeof(SANE_Word) bytes.
SANE_Word word_at(const std::vector<char>& buf) {
    SANE_Word v = 0;
    std::memcpy(&v, buf.data(), sizeof(v));
    return v;
}

// Zeroes the whole buffer and then copies at most size - 1 bytes, so the result ends in a null: a
// 36-byte buffer takes the first 35 bytes of a longer text. The buffer must not be empty, or size
// - 1 wraps around.
void copy_text(std::vector<char>& buf, const QByteArray& text) {
    std::fill(buf.begin(), buf.end(), 0);
    std::memcpy(buf.data(), text.constData(),
                std::min<std::size_t>(std::size_t(text.size()), buf.size() - 1));
}

// refresh_all hides the rows of these options even when the device reports them as active.
constexpr const char* always_hidden[] = {"tl-x",
                                         "tl-y",
                                         "br-x",
                                         "br-y",
                                         "background-fill-red",
                                         "background-fill-green",
                                         "background-fill-blue"};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Shared helpers.

std::vector<char> lumo_settingdialog::string_buffer(const SANE_Option_Descriptor* d) const {
    // A null descriptor or a size of 0 or less counts as 0 and still gives 4 zeroed bytes; a
    // 16-byte option gets 36. The spare room keeps a terminating null behind a text that fills the
    // declared size.
    const std::size_t size = d && d->size > 0 ? std::size_t(d->size) : 0;
    return std::vector<char>(size * 2 + 4, 0);
}

// Clears info before anything can fail, so a caller testing its bits finds none left over. The
// buffer works both ways: with SANE_INFO_INEXACT the device has replaced the requested value in it
// by the one it applied, and the slots show that one.
SANE_Status lumo_settingdialog::write_option(int n, void* buffer, SANE_Int* info) {
    if (info) *info = 0;
    if (!table_.control_option) return SANE_STATUS_UNSUPPORTED;
    return table_.control_option(handle_, n, SANE_ACTION_SET_VALUE, buffer, info);
}

// Without a control_option entry the buffer stays untouched, so a caller that zeroed it beforehand
// sees 0 or an empty text.
SANE_Status lumo_settingdialog::read_option(int n, void* buffer) {
    if (!table_.control_option) return SANE_STATUS_UNSUPPORTED;
    return table_.control_option(handle_, n, SANE_ACTION_GET_VALUE, buffer, nullptr);
}

void lumo_settingdialog::show_prompt(const char* text) {
    QMessageBox::information(this, tr_("Prompt"), tr_(text), QMessageBox::Ok);
}

void lumo_settingdialog::show_unsupported() {
    show_prompt(QT_TR_NOOP("The funtion is unsupported"));
}

// Returns all matches, because refresh_option may have both a slider and a spin box to update for
// one option.
std::vector<QWidget*> lumo_settingdialog::controls_of(int n) const {
    std::vector<QWidget*> found;
    for (QWidget* w : control_list_)
        if (w && w->property("controls_id").toInt() == n) found.push_back(w);
    return found;
}

// The number is written just on a match and may be null; a caller that needs it presets its
// variable.
const SANE_Option_Descriptor* lumo_settingdialog::find_option(const char* name, int* number) const {
    for (const auto& ref : option_refs_) {
        if (named(ref.second, name)) {
            if (number) *number = ref.first;
            return ref.second;
        }
    }
    return nullptr;
}

const SANE_Option_Descriptor* lumo_settingdialog::descriptor_of(int n) const {
    for (const auto& ref : option_refs_)
        if (ref.first == n) return ref.second;
    return nullptr;
}

QString lumo_settingdialog::current_scheme_entry(int* index) const {
    const int i = scheme_list_->currentIndex();
    if (index) *index = i >= 0 && i < scheme_list_->count() ? i : -1;
    return scheme_list_->currentText();
}

// Entry 0 is the default scheme, listed under a translated name that the store does not know, so
// its internal name is returned instead. No list and no selection (-1) give the same result.
std::string lumo_settingdialog::listed_scheme_name() const {
    const int i = scheme_list_ ? scheme_list_->currentIndex() : -1;
    if (i <= 0) return gb::default_scheme_internal_name;
    return scheme_list_->itemText(i).toUtf8().toStdString();
}

// Null means that the spin box has no slider and has to write its option itself, as
// slot_spinBoxClicked then does.
QAbstractSlider* lumo_settingdialog::slider_of(QWidget* spin) const {
    for (const auto& pair : slider_pairs_)
        if (pair.second == spin) return pair.first;
    return nullptr;
}

QWidget* lumo_settingdialog::spin_of(QAbstractSlider* slider) const {
    for (const auto& pair : slider_pairs_)
        if (pair.first == slider) return pair.second;
    return nullptr;
}

// The colour button is wanted when the fill colour is the custom one and black frames are erased;
// either condition alone leaves it hidden.
void lumo_settingdialog::update_fill_row(bool custom, bool erase) {
    if (!fill_button_) return;
    QFormLayout* form = nullptr;
    // Climbs from the button until a parent is laid out by a form, as the button may be nested in
    // other widgets.
    for (QWidget* w = fill_button_; w && !form; w = w->parentWidget())
        if (w->parentWidget()) form = qobject_cast<QFormLayout*>(w->parentWidget()->layout());
    if (form) {
        show_row(form, fill_label_, fill_button_, custom && erase);
        return;
    }
    fill_button_->setVisible(custom && erase);
    fill_label_->setVisible(custom && erase);
}

// Takes a hidden row out of its form and puts it back at its old place when it is shown again.
// page_rows_ keeps each form's rows in their first order, because a form no longer knows the place
// of a row that has left it.
void lumo_settingdialog::show_row(QFormLayout* form, QWidget* label, QWidget* field, bool shown) {
    auto rows = std::find_if(page_rows_.begin(), page_rows_.end(),
                             [form](const auto& p) { return p.first == form; });
    if (rows == page_rows_.end()) {
        // First use: the rows as the page was built.
        std::vector<std::pair<QWidget*, QWidget*>> built;
        // This snapshot has to be made before a row is taken out: it is the record of both the
        // order and the label that belongs to each field.
        for (int r = 0; r < form->rowCount(); ++r) {
            QLayoutItem* l = form->itemAt(r, QFormLayout::LabelRole);
            QLayoutItem* f = form->itemAt(r, QFormLayout::FieldRole);
            built.emplace_back(l ? l->widget() : nullptr, f ? f->widget() : nullptr);
        }
        page_rows_.emplace_back(form, std::move(built));
        rows = page_rows_.end() - 1;
    }
    std::vector<std::pair<QWidget*, QWidget*>>& all = rows->second;
    const auto row =
        std::find_if(all.begin(), all.end(), [field](const auto& p) { return p.second == field; });
    // The field is no row of its own in this form, so there is nothing to take out or insert and
    // changing the visibility is enough.
    if (row == all.end()) {
        field->setVisible(shown);
        if (label) label->setVisible(shown);
        return;
    }
    // refresh_all passes no label; the recorded one makes label and field come and go together.
    if (!label) label = row->first;
    const bool placed = form->indexOf(field) >= 0;
    if (!shown && placed) {
        int index = -1;
        QFormLayout::ItemRole role = QFormLayout::FieldRole;
        form->getWidgetPosition(field, &index, &role);
        if (index >= 0) form->takeRow(index);
    } else if (shown && !placed) {
        // The insert position counts the recorded rows ahead of this one that are in the form now.
        // With rows A, B, C, D and both B and C taken out, C returns at index 1, directly after A;
        // its recorded index 2 would put it behind D.
        int index = 0;
        for (auto it = all.begin(); it != row; ++it)
            if (it->second && form->indexOf(it->second) >= 0) ++index;
        if (label)
            form->insertRow(index, label, field);
        else
            form->insertRow(index, field);
    }
    field->setVisible(shown);
    if (label) label->setVisible(shown);
}

bool lumo_settingdialog::fill_colour_is_custom() {
    char colour[256] = {};
    // Asks the device instead of the list on the page, so the answer does not depend on what the
    // control shows at the moment.
    read_option(fixed_fill_colour, colour);
    return in_default_language(QString::fromUtf8(colour)) == custom_colour_text;
}

// ---------------------------------------------------------------------------------------------
// Slots of the controls.

void lumo_settingdialog::slot_checkedClicked() {
    // sender() is set while a signal is being delivered; called directly, this slot and the ones
    // below return without writing anything.
    auto* box = qobject_cast<QCheckBox*>(sender());
    if (!box) return;
    const int n = box->property("controls_id").toInt();
    const SANE_Option_Descriptor* d = descriptor_of(n);
    SANE_Word value = box->isChecked() ? 1 : 0;
    SANE_Int info = 0;
    if (write_option(n, &value, &info) == SANE_STATUS_UNSUPPORTED) {
        SANE_Word now = 0;
        read_option(n, &now);
        // Putting the device's value back must not emit a signal that could start another write.
        QSignalBlocker quiet(box);
        box->setChecked(now != 0);
        show_unsupported();
        return;
    }
    if (info & SANE_INFO_RELOAD_OPTIONS)
        refresh_all();
    else if (info & SANE_INFO_INEXACT)
        box->setChecked(value != 0);
    if (named(d, "is-multiout")) {
        // Keeps the dialog's copy in step with the switch. slot_string_list_comboBoxClicked
        // records a type just while multiout_ is set, so switching off drops the old one.
        multiout_ = value != 0;
        if (!multiout_) multiout_type_.clear();
    }
    if (named(d, "is-custom-area") && area_button_) area_button_->setEnabled(value != 0);
    if (named(d, "is-custom-gamma") && curve_button_) curve_button_->setEnabled(value != 0);
    if (named(d, "is-erase-black-frame") && fill_button_ && fill_colour_is_custom())
        update_fill_row(true, box->isChecked());
    if ((named(d, "is-rid-morr") || named(d, "is-rid-grid")) && value != 0)
        show_prompt(QT_TR_NOOP("This function may cause a decrease in the speed of drawing."));
    update_scheme_prompt();
}

// Does the writing for a slider and its spin box: the spin box slots merely move the slider, and
// the change reaches the device from here. The spin box is brought along with its signals blocked,
// so the two do not answer each other endlessly.
void lumo_settingdialog::slot_sliderClicked(int value) {
    auto* slider = qobject_cast<QAbstractSlider*>(sender());
    if (!slider) return;
    const int n = slider->property("controls_id").toInt();
    if (n == resolution_option_) {
        resolution_ = value;
        UI_LOG(DebugLog, "dpi=%d", value);
    }
    QWidget* spin = spin_of(slider);
    if (!spin) return;
    SANE_Word word = 0;
    auto* int_spin = qobject_cast<QSpinBox*>(spin);
    auto* real_spin = qobject_cast<QDoubleSpinBox*>(spin);
    if (int_spin) {
        QSignalBlocker quiet(int_spin);
        int_spin->setValue(value);
        word = value;
    } else if (real_spin) {
        // The position counts single steps of the spin box: with a step of 0.01, position 150
        // shows 1.5 and sends the word 98304.
        const double real = real_spin->singleStep() * value;
        QSignalBlocker quiet(real_spin);
        if (real != real_spin->value()) real_spin->setValue(real);
        word = fixed_from_real(real);
    } else {
        return;
    }
    SANE_Int info = 0;
    if (write_option(n, &word, &info) == SANE_STATUS_UNSUPPORTED) {
        SANE_Word now = 0;
        read_option(n, &now);
        QSignalBlocker quiet(slider);
        slider->setValue(int_spin ? now : fixed_hundredths(now));
        show_unsupported();
        return;
    }
    if (info & SANE_INFO_RELOAD_OPTIONS) {
        refresh_all();
    } else if (info & SANE_INFO_INEXACT) {
        // word now holds what the device applied in place of the request. Both widgets are blocked
        // while they take it over, so that showing it causes no second write.
        QSignalBlocker quiet_slider(slider);
        if (int_spin) {
            QSignalBlocker quiet(int_spin);
            int_spin->setValue(word);
            slider->setValue(int_spin->value() / int_spin->singleStep());
        } else {
            QSignalBlocker quiet(real_spin);
            real_spin->setValue(word / 65536.0);
            slider->setValue(int(std::trunc(real_spin->value() / real_spin->singleStep())));
        }
    }
    update_scheme_prompt();
}

void lumo_settingdialog::slot_spinBoxClicked(int value) {
    auto* spin = qobject_cast<QSpinBox*>(sender());
    if (!spin) return;
    // The write is left to slot_sliderClicked, since doing it here too would send the value twice.
    // A slider already at this value emits nothing.
    if (QAbstractSlider* slider = slider_of(spin)) {
        slider->setValue(spin->value());
        return;
    }
    const int n = spin->property("controls_id").toInt();
    SANE_Word word = value;
    SANE_Int info = 0;
    if (write_option(n, &word, &info) == SANE_STATUS_UNSUPPORTED) {
        show_unsupported();
        return;
    }
    if (info & SANE_INFO_RELOAD_OPTIONS) {
        refresh_all();
    } else if (word != value) {
        // Reached whenever the device returned another word, whether or not it set
        // SANE_INFO_INEXACT.
        QSignalBlocker quiet(spin);
        spin->setValue(word);
    }
    update_scheme_prompt();
}

// Writes nothing itself: it moves the slider, whose slot sends the word. A real spin box without a
// slider is ignored.
void lumo_settingdialog::slot_doubleSpinboxClicked(double value) {
    auto* spin = qobject_cast<QDoubleSpinBox*>(sender());
    if (!spin) return;
    QAbstractSlider* slider = slider_of(spin);
    if (!slider) return;
    // Half a step is added before truncating, so that a quotient just under a whole number still
    // reaches it: 0.29 with a step of 0.01 can divide to slightly less than 29 and gives 29 here,
    // not 28.
    const int s = int(std::trunc(value / spin->singleStep() + 0.5));
    if (s != slider->value()) slider->setValue(s);
}

void lumo_settingdialog::slot_string_list_comboBoxClicked() {
    auto* list = qobject_cast<QComboBox*>(sender());
    if (!list) return;
    const int n = list->property("controls_id").toInt();
    const SANE_Option_Descriptor* d = descriptor_of(n);
    if (!d) return;
    const QString text = list->currentText();
    const QByteArray utf8 = text.toUtf8();
    // Tells how the choice becomes option data: 1 parses the text into a word, 2 takes the word at
    // the chosen index, and anything else, an unset property (0) included, sends the text itself.
    const int kind = list->property("combox_value_type").toInt();
    if (n == resolution_option_) {
        resolution_ = int(std::atol(utf8.constData()));
        UI_LOG(DebugLog, "dpi=%d", resolution_);
    } else if (n == paper_option_) {
        paper_ = text;
        UI_LOG(DebugLog, "paperSize=%s", utf8.constData());
    } else if (n == mode_option_) {
        mode_ = text;
        UI_LOG(DebugLog, "colorMode=%s", utf8.constData());
    } else if (multiout_ && named(d, "multiout-type")) {
        multiout_type_ = text;
        UI_LOG(DebugLog, "colorMode=%s", utf8.constData());
    }

    std::vector<char> buf = string_buffer(d);
    // string_buffer can return as few as 4 bytes; the buffer is grown to at least a word and 4
    // more before a word is copied in.
    if (buf.size() < sizeof(SANE_Word) + 4) buf.resize(sizeof(SANE_Word) + 4, 0);
    if (kind == 1) {
        const SANE_Word v = text_to_value(d, text);
        std::memcpy(buf.data(), &v, sizeof(v));
    } else if (kind == 2) {
        // The chosen word itself: a real number's text need not come back to the same word.
        const int index = list->currentIndex();
        const SANE_Word* words = d->constraint.word_list;
        // words[0] is the length, so list index 0 stands for words[1]. This relies on the list
        // showing the descriptor's words in order, as word_list_texts gives them; no selection
        // sends 0. Kind 2 presumes that the descriptor has a word list.
        const SANE_Word v = index >= 0 && index < words[0] ? words[index + 1] : 0;
        std::memcpy(buf.data(), &v, sizeof(v));
    } else {
        copy_text(buf, utf8);
    }
    SANE_Int info = 0;
    // Captures the buffer by reference and so shows what it holds when called: the value read
    // again after a refusal, or the one the device put there after an inexact write.
    auto show_buffer = [&]() {
        QSignalBlocker quiet(list);
        list->setCurrentText(kind == 0 ? QString::fromUtf8(buf.data())
                                       : value_to_text(d, word_at(buf)));
    };
    if (write_option(n, buf.data(), &info) == SANE_STATUS_UNSUPPORTED) {
        // Clears the refused value first, so that it cannot stay on display behind a shorter
        // answer or a failed read.
        std::fill(buf.begin(), buf.end(), 0);
        read_option(n, buf.data());
        show_buffer();
        show_unsupported();
        return;
    }
    if (info & SANE_INFO_RELOAD_OPTIONS)
        refresh_all();
    else if (info & SANE_INFO_INEXACT)
        show_buffer();

    // Read from the list again, because a reload or an inexact write may have replaced the text
    // picked at the start.
    const std::string chosen = in_default_language(list->currentText());
    if (named(d, "direction") && chosen == auto_direction_text)
        show_prompt(QT_TR_NOOP("This function may cause a decrease in the speed of drawing."));
    if (named(d, "scan-mode") && chosen == scan_given_count_text) {
        int count_option = -1;
        if (find_option("scan-count", &count_option)) {
            SANE_Word count = 0;
            read_option(count_option, &count);
            // Counts of 1 or less all become 1, so a stored 0 turns into 1 while a stored 5 is
            // kept.
            if (count < 2) {
                SANE_Word one = 1;
                SANE_Int ignored = 0;
                write_option(count_option, &one, &ignored);
            }
        }
    }
    if (named(d, "background-fill-color") && fill_button_) {
        const bool custom = chosen == custom_colour_text;
        fill_button_->setVisible(custom);
        fill_label_->setVisible(custom);
    }
    update_scheme_prompt();
}

void lumo_settingdialog::slot_word_list_comboBoxClicked(int value) {
    auto* list = qobject_cast<QComboBox*>(sender());
    if (!list) return;
    const int n = list->property("controls_id").toInt();
    SANE_Word word = value;
    SANE_Int info = 0;
    // word is captured by reference: after a refusal it has been read again from the device, and
    // after an inexact write it holds the applied value.
    auto show_word = [&]() {
        QSignalBlocker quiet(list);
        list->setCurrentText(QString::number(word));
    };
    if (write_option(n, &word, &info) == SANE_STATUS_UNSUPPORTED) {
        read_option(n, &word);
        show_word();
        show_unsupported();
        return;
    }
    if (info & SANE_INFO_RELOAD_OPTIONS)
        refresh_all();
    else if (info & SANE_INFO_INEXACT)
        show_word();
    update_scheme_prompt();
}

void lumo_settingdialog::slot_lineEditInput() {
    auto* edit = qobject_cast<QLineEdit*>(sender());
    if (!edit) return;
    const int n = edit->property("controls_id").toInt();
    const SANE_Option_Descriptor* d = descriptor_of(n);
    if (!d) return;
    std::vector<char> buf = string_buffer(d);
    if (buf.size() < sizeof(SANE_Word) + 4) buf.resize(sizeof(SANE_Word) + 4, 0);
    // Just SANE strings travel as text. The other types are parsed into a word, and input that
    // does not start with a number becomes 0.
    const bool is_text = d->type == SANE_TYPE_STRING;
    if (is_text) {
        copy_text(buf, edit->text().toUtf8());
    } else {
        const SANE_Word v = text_to_value(d, edit->text());
        std::memcpy(buf.data(), &v, sizeof(v));
    }
    SANE_Int info = 0;
    if (write_option(n, buf.data(), &info) == SANE_STATUS_UNSUPPORTED) {
        show_unsupported();
        return;
    }
    if (info & SANE_INFO_RELOAD_OPTIONS) {
        refresh_all();
    } else if (info & SANE_INFO_INEXACT) {
        // The buffer now holds the applied value, which is put into the field without signalling
        // an edit.
        QSignalBlocker quiet(edit);
        if (is_text)
            edit->setText(QString::fromUtf8(buf.data()));
        else if (d->type == SANE_TYPE_FIXED)
            edit->setText(QString::asprintf("%f", word_at(buf) / 65536.0));
        else
            edit->setText(QString::number(word_at(buf)));
    }
    update_scheme_prompt();
}

void lumo_settingdialog::slot_pushButtonClicked() {
    auto* button = qobject_cast<QPushButton*>(sender());
    if (!button) return;
    const int n = button->property("controls_id").toInt();
    SANE_Int info = 0;
    // A SANE button option has no value, so pressing it is a write without a buffer.
    if (write_option(n, nullptr, &info) == SANE_STATUS_UNSUPPORTED) {
        show_unsupported();
        return;
    }
    if (info & SANE_INFO_RELOAD_OPTIONS) refresh_all();
    // Fetched from the table after the press and a possible reload, so the name tested below comes
    // from the device's present descriptor.
    const SANE_Option_Descriptor* d =
        table_.get_option_descriptor ? table_.get_option_descriptor(handle_, n) : nullptr;
    if (named(d, "restore")) {
        apply_to_device(nullptr);
        update_scheme_prompt();
    }
}

// ---------------------------------------------------------------------------------------------
// Refreshing the controls from the device.

void lumo_settingdialog::refresh_all() {
    // Has to come before the loop, which takes descriptors and values from the dialog's own lists
    // and not from the device.
    load_options();
    SANE_Int count = 0;
    // Option 0 holds the number of options, itself included, so the others run from 1 to count -
    // 1. If the read fails, count stays 0 and the loop is skipped.
    read_option(0, &count);
    for (SANE_Int n = 1; n < count; ++n) {
        const std::vector<QWidget*> controls = controls_of(n);
        if (controls.empty()) continue;
        const SANE_Option_Descriptor* d = descriptor_of(n);
        QWidget* field = controls.front();
        QFormLayout* form = nullptr;
        // Climbs until field is the widget that sits directly in a form, since show_row looks rows
        // up by that widget and not by a control nested inside it. Without such a form the values
        // are still refreshed and the row is left alone.
        while (field->parentWidget()) {
            form = qobject_cast<QFormLayout*>(field->parentWidget()->layout());
            if (form) break;
            field = field->parentWidget();
        }
        bool hidden = !d || (d->cap & SANE_CAP_INACTIVE);
        for (const char* name : always_hidden) hidden = hidden || named(d, name);
        // Done for hidden options too, so that a control holds the device's value by the time its
        // row appears again.
        refresh_option(n);
        if (form) show_row(form, nullptr, field, !hidden);
        if (named(d, "is-custom-area")) {
            if (area_label_) area_label_->setVisible(!hidden);
            if (area_button_) area_button_->setVisible(!hidden);
        }
    }
}

// Redraws one option's controls from the stored entry with their signals blocked. As the slots
// therefore do not run, it also updates what they would have: multiout_, mode_, multiout_type_ and
// the buttons that depend on a switch.
void lumo_settingdialog::refresh_option(int n) {
    // Option 0 has no entry, so option 5 is found at current_values_[4]; a number outside the list
    // is ignored.
    if (n < 1 || std::size_t(n) > current_values_.size()) return;
    const option_entry& entry = current_values_[std::size_t(n - 1)];
    const SANE_Option_Descriptor* d = entry.desc;
    if (!d) return;
    const std::vector<QWidget*> controls = controls_of(n);
    switch (d->type) {
        case SANE_TYPE_BOOL: {
            QCheckBox* box = nullptr;
            for (QWidget* w : controls)
                if ((box = qobject_cast<QCheckBox*>(w))) break;
            if (!box) return;
            {
                QSignalBlocker quiet(box);
                box->setChecked(entry.value.toInt() != 0);
            }
            const bool on = box->isChecked();
            if (named(d, "is-multiout")) multiout_ = on;
            if (named(d, "is-custom-gamma") && curve_button_) curve_button_->setEnabled(on);
            if (named(d, "is-custom-area") && area_button_) area_button_->setEnabled(on);
            if (named(d, "is-erase-black-frame") && fill_button_ && fill_colour_is_custom())
                update_fill_row(true, on);
            return;
        }
        case SANE_TYPE_INT:
        case SANE_TYPE_FIXED: {
            const SANE_Word v = entry.value.toInt();
            const bool range = d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range;
            const bool fixed = d->type == SANE_TYPE_FIXED;
            for (QWidget* w : controls) {
                QSignalBlocker quiet(w);
                if (auto* list = qobject_cast<QComboBox*>(w)) {
                    // The list is built anew because a reload may have changed the allowed words
                    // as well as the value.
                    list->clear();
                    list->addItems(word_list_texts(d));
                    list->setCurrentText(value_to_text(d, v));
                } else if (auto* slider = qobject_cast<QSlider*>(w)) {
                    // The range goes in before the value, since setValue clamps to the range in
                    // force: an old maximum of 300 would cut a new value of 600 down to 300.
                    if (range && fixed)
                        slider->setRange(fixed_hundredths(d->constraint.range->min),
                                         fixed_hundredths(d->constraint.range->max));
                    else if (range)
                        slider->setRange(d->constraint.range->min, d->constraint.range->max);
                    // For a fixed-point option the slider gets hundredths and the spin box the
                    // real number: the word 98304 becomes 150 here and 1.5 there.
                    slider->setValue(fixed ? fixed_hundredths(v) : v);
                } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
                    if (range) spin->setRange(d->constraint.range->min, d->constraint.range->max);
                    spin->setValue(v);
                } else if (auto* real = qobject_cast<QDoubleSpinBox*>(w)) {
                    if (range)
                        real->setRange(d->constraint.range->min / 65536.0,
                                       d->constraint.range->max / 65536.0);
                    real->setValue(v / 65536.0);
                }
            }
            return;
        }
        case SANE_TYPE_STRING: {
            const QString text = entry.value.toString();
            for (QWidget* w : controls) {
                QSignalBlocker quiet(w);
                if (auto* list = qobject_cast<QComboBox*>(w)) {
                    // The entries must be in place before the text is set, as a list that cannot
                    // be edited selects just a text it contains. The descriptor's string list ends
                    // with a null pointer.
                    list->clear();
                    if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST)
                        for (const SANE_String_Const* s = d->constraint.string_list; s && *s; ++s)
                            list->addItem(QString::fromUtf8(*s));
                    list->setCurrentText(text);
                    // The type is tracked while multi-output is on and the mode while it is off,
                    // so each copy keeps its last value while the other one counts.
                    if (multiout_ && named(d, "multiout-type")) multiout_type_ = text;
                    if (!multiout_ && named(d, "mode")) mode_ = text;
                    if (named(d, "background-fill-color") && fill_button_) {
                        SANE_Word erase = 0;
                        // Asked from the device, so the result does not depend on whether the
                        // erase check box has had its turn in this refresh.
                        read_option(fixed_erase_black_frame, &erase);
                        update_fill_row(in_default_language(text) == custom_colour_text,
                                        erase != 0);
                    }
                } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                    edit->setText(text);
                }
            }
            return;
        }
        default:
            return;
    }
}

// ---------------------------------------------------------------------------------------------
// The device against the listed scheme.

void lumo_settingdialog::update_scheme_prompt() {
    // The slots call this after the device has answered, so the comparison sees the applied values
    // and not the requested ones. Before the store or the list exists there is nothing to compare.
    if (!store_ || !scheme_list_) return;
    const std::string name = listed_scheme_name();
    gb::sane_config_schm* scheme = store_->find_scheme(name.c_str());
    // The snapshot and the scheme found in the store are both given back with release() below,
    // once equals has finished with them.
    auto* snapshot = new gb::sane_config_schm();
    capture_settings(snapshot);
    // A name the store does not find counts as no mismatch, which hides the note and its button.
    const bool mismatch = scheme && !gb::sane_config_schm::equals(snapshot, scheme);
    snapshot->release();
    if (scheme) scheme->release();
    if (mismatch_note_)
        mismatch_note_->setText(
            tr_("The current parameter settings are inconsistent with the configuration scheme "
                "'%1'. To use the configuration scheme '%1' parameters, please click the restore "
                "button")
                .arg(scheme_list_->currentText()));
    if (mismatch_note_) mismatch_note_->setVisible(mismatch);
    if (scheme_buttons_[6]) scheme_buttons_[6]->setVisible(mismatch);
}

// Fills a scheme with the device's present state; null means the dialog's own scheme_. The
// defaults are copied first and the values read from the device go on top, so an option skipped in
// the loop keeps its default.
void lumo_settingdialog::capture_settings(gb::sane_config_schm* scheme) {
    gb::sane_config_schm* target = scheme ? scheme : scheme_;
    if (!target || !table_.control_option) return;
    SANE_Int count = 0;
    read_option(0, &count);
    target->copy_defaults_from(defaults_scheme_);
    static const char* const area_names[] = {"tl-x", "tl-y", "br-x", "br-y"};
    // Without a custom area the four corners do not belong in the scheme. They are removed
    // afterwards because the defaults or the loop may have put them there.
    auto drop_area = [&]() {
        for (const char* name : area_names) target->remove_value(name);
    };
    if (count < 2) {
        drop_area();
        return;
    }
    bool custom_area = false, custom_gamma = false;
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d =
            table_.get_option_descriptor ? table_.get_option_descriptor(handle_, i) : nullptr;
        // The mask covers the soft select, hard select and soft detect bits. Soft detect alone (4)
        // marks an option that can be read but not set, which a scheme could not restore; with
        // soft select as well (5) it is kept.
        if (!d || (d->cap & 7) == SANE_CAP_SOFT_DETECT) continue;
        if (d->type == SANE_TYPE_BOOL || d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED) {
            SANE_Word v = 0;
            read_option(i, &v);
            target->set_value_by_id(i, &v, sizeof(v), false);
            if (d->type == SANE_TYPE_BOOL && v == 1) {
                custom_area = custom_area || named(d, "is-custom-area");
                custom_gamma = custom_gamma || named(d, "is-custom-gamma");
            }
        } else if (d->type == SANE_TYPE_STRING) {
            std::vector<char> buf = string_buffer(d);
            read_option(i, buf.data());
            // Stored in the built-in language, so that a scheme still matches after the interface
            // language changes. The size passed on leaves out the terminating null.
            const std::string text = in_default_language(QString::fromUtf8(buf.data()));
            target->set_value_by_id(i, text.data(), text.size(), false);
        }
    }
    // These two switches carry data in a scheme: the area stores custom_area_unit and the gamma
    // switch its whole curve. Both follow the loop because it has already stored the plain switch
    // word, which would otherwise replace them.
    if (custom_area)
        target->set_value("is-custom-area", &custom_area_unit, sizeof(custom_area_unit), true);
    else
        drop_area();
    if (custom_gamma) {
        tone_curve_bytes curve{};
        read_option(fixed_custom_gamma, curve.data());
        target->set_value("is-custom-gamma", curve.data(), curve.size(), true);
    }
}

void lumo_settingdialog::update_scheme_buttons() {
    // Enables buttons 1 to 3 first and then takes back what the selection rules out, so a state
    // left by an earlier selection does not linger. Entry 0 turns off 1 and 2, and a list with a
    // single entry turns off 3.
    for (int i = 1; i < 4; ++i)
        if (scheme_buttons_[i]) scheme_buttons_[i]->setEnabled(true);
    if (scheme_list_->currentIndex() == 0) {
        scheme_buttons_[1]->setEnabled(false);
        scheme_buttons_[2]->setEnabled(false);
    }
    if (scheme_list_->count() == 1) scheme_buttons_[3]->setEnabled(false);
}

}  // namespace qarn::twainui
