// The settings dialog's construction, option pages, closing and scan state.
#include "settings/setting_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <mutex>
#include <set>
#include <vector>

#include "QarnYuYanBao.h"
#include "common/ui_log.h"
#include "settings/option_codec.h"

namespace qarn::twainui {

namespace {

// The scheme buttons are 110 wide, wider where their text needs more; the scheme box is as wide
// as its title and its buttons need, 230 at least: every text stands whole in every language.
// Measured once the widgets are in the dialog, in its font.
void fit_scheme_box(QGroupBox* box, QPushButton* const* buttons, std::size_t count) {
    int widest_button = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!buttons[i]) continue;
        buttons[i]->setFixedWidth(std::max(110, buttons[i]->sizeHint().width()));
        widest_button = std::max(widest_button, buttons[i]->width());
    }
    const QFontMetrics fm = box->fontMetrics();
    const QMargins margins = box->layout()->contentsMargins();
    // The frame's corners and the title's margins take about a line height.
    const int title = fm.horizontalAdvance(QString(box->title()).remove('&')) + fm.height();
    box->setFixedWidth(std::max({230, title, widest_button + margins.left() + margins.right()}));
}

constexpr SANE_Int fixed_custom_gamma = 0x885A;
constexpr SANE_Action action_get_default = static_cast<SANE_Action>(100);
constexpr SANE_Action action_is_stored = static_cast<SANE_Action>(106);

// The dialogs alive: the access layer calls the notify function from its own threads and may
// do so while the dialog it names is being deleted on the UI thread.
std::mutex live_lock;
// Never destroyed: the UI thread may still delete a dialog while the process runs its exit.
std::set<const void*>& live_dialogs() {
    static auto* dialogs = new std::set<const void*>();
    return *dialogs;
}

bool is_read_only(const SANE_Option_Descriptor* d) { return (d->cap & 7) == SANE_CAP_SOFT_DETECT; }

bool named(const SANE_Option_Descriptor* d, const char* name) {
    return d && d->name && std::strcmp(d->name, name) == 0;
}

bool is_fill_channel(const SANE_Option_Descriptor* d) {
    return named(d, "background-fill-red") || named(d, "background-fill-green") ||
           named(d, "background-fill-blue");
}

// A row widget holding a check box and a tool button side by side.
QWidget* check_with_button(QCheckBox* box, QPushButton* button) {
    auto* row = new QWidget();
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    box->setFixedHeight(22);
    button->setFixedWidth(150);
    button->setFixedHeight(22);
    layout->addWidget(box);
    layout->addWidget(button);
    row->setFixedHeight(box->height());
    return row;
}

// An option's row title: long titles wrap, so that the fields keep their room inside the
// dialog's width in every language. The colon is bound to the title's last word: a wrapped title
// never shows it alone on a line of its own.
constexpr int widest_row_label = 220;

QLabel* row_label(const QString& title, const QFont& font) {
    const QString text = title + QChar(0x00A0) + QStringLiteral(": ");
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    // As wide as its text up to the widest a title takes; a wrapped label alone would take less.
    label->setMinimumWidth(
        std::min(QFontMetrics(font).horizontalAdvance(text) + 2, widest_row_label));
    label->setMaximumWidth(widest_row_label);
    label->setAlignment(Qt::Alignment(0x101));
    return label;
}

// What an option page's rows take beside the label column: the widest field, the form's margins
// and spacing, the page's frame and the room its vertical scroll bar may take (kept free, so
// that the column does not change when the bar comes or goes).
int room_beside_titles(const QScrollArea* page, const QFormLayout* form) {
    int field_need = 0;
    for (int r = 0; r < form->rowCount(); ++r) {
        QLayoutItem* field = form->itemAt(r, QFormLayout::FieldRole);
        if (field && !field->isEmpty())
            field_need = std::max(field_need, field->minimumSize().width());
    }
    const QMargins margins = form->contentsMargins();
    return 2 * page->frameWidth() + page->verticalScrollBar()->sizeHint().width() + margins.left() +
           margins.right() + form->horizontalSpacing() + field_need;
}

// The titles of a page's rows (those that wrap: the option titles).
std::vector<QLabel*> row_titles(const QFormLayout* form) {
    std::vector<QLabel*> labels;
    for (int r = 0; r < form->rowCount(); ++r) {
        QLayoutItem* label = form->itemAt(r, QFormLayout::LabelRole);
        if (auto* l = label ? qobject_cast<QLabel*>(label->widget()) : nullptr; l && l->wordWrap())
            labels.push_back(l);
    }
    return labels;
}

int title_width(const QLabel* l) { return l->fontMetrics().horizontalAdvance(l->text()) + 2; }

// The width a page needs for every title up to the widest a title takes on one line.
int page_width_need(const QScrollArea* page) {
    auto* form = qobject_cast<const QFormLayout*>(page->widget()->layout());
    if (!form) return 0;
    int column = 0;
    for (const QLabel* l : row_titles(form)) column = std::max(column, title_width(l));
    return room_beside_titles(page, form) + std::min(column, widest_row_label);
}

// An option page's label column takes what the page's widest field leaves of its width, up to
// the widest a title takes: titles wrap, and every field keeps its room inside the dialog's width
// whatever the language and whatever rows the device shows.
class label_column_fitter : public QObject {
public:
    explicit label_column_fitter(QScrollArea* page)
        : QObject(page), page_(page), rows_(page->widget()) {
        page->installEventFilter(this);
        rows_->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The page resized or came to the front, or a row of it came or went (a page behind
        // another lays its rows out only when it shows, without a layout request).
        if (!(watched == page_ &&
              (event->type() == QEvent::Resize || event->type() == QEvent::Show)) &&
            !(watched == rows_ && event->type() == QEvent::LayoutRequest))
            return false;
        // A page being destroyed is a scroll area no longer while its rows still send events.
        if (auto* page = qobject_cast<QScrollArea*>(page_)) fit(page);
        return false;
    }

private:
    static constexpr int narrowest = 100;

    void fit(QScrollArea* page) {
        auto* form = qobject_cast<QFormLayout*>(page->widget()->layout());
        if (!form) return;
        const int room = page->width() - room_beside_titles(page, form);
        const int column = std::max(narrowest, std::min(room, widest_row_label));
        // Each title as wide as its text up to the column, and as high as its lines: the form
        // aligns titles on their fields' base lines and would otherwise cut a wrapped title's
        // last line.
        for (QLabel* l : row_titles(form)) {
            const int width = std::min(title_width(l), column);
            const int height = l->heightForWidth(width);
            if (l->minimumWidth() != width || l->maximumWidth() != width) l->setFixedWidth(width);
            if (l->minimumHeight() != height) l->setMinimumHeight(height);
        }
    }

    QObject* page_;
    QObject* rows_;
};

struct page {
    QScrollArea* scroll;
    QFormLayout* form;
};

page new_page() {
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    auto* content = new QWidget();
    auto* form = new QFormLayout(content);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setLabelAlignment(Qt::Alignment(0x101));
    form->setFormAlignment(Qt::Alignment(0x21));
    form->setSpacing(8);
    form->setContentsMargins(10, 10, 10, 10);
    scroll->setWidget(content);
    new label_column_fitter(scroll);
    return {scroll, form};
}

// Tabs padded less than the style's default: the device's group titles stand whole side by side
// in the dialog's width in every shipped language.
class tab_bar_style : public QProxyStyle {
public:
    // On the style the tabs would have had: the host's own.
    explicit tab_bar_style(const QWidget* tabs) : QProxyStyle(tabs->style()->objectName()) {}
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_TabBarTabHSpace) return 12;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

}  // namespace

QString lumo_settingdialog::tr_(const char* text) {
    return QCoreApplication::translate("lumo_settingdialog", text);
}

lumo_settingdialog::lumo_settingdialog(Manager* manager, SANE_Handle handle,
                                       const sane::SaneEntryTable* table, bool with_scan,
                                       const std::string& device_name, gb::scanner_cfg** store_slot,
                                       sane::ui_event_callback event_function, void* event_context,
                                       setting_notify_func* notify, void** notify_context,
                                       QWidget* parent)
    : QDialog(parent),
      manager_(manager),
      store_slot_(store_slot),
      store_(store_slot ? *store_slot : nullptr),
      handle_(handle),
      with_scan_(with_scan),
      device_name_(device_name),
      event_function_(event_function),
      event_context_(event_context) {
    setObjectName(QStringLiteral("lumo_settingdialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QIcon(QStringLiteral(":images/image_rsc/logo/logo.ico")));
    QFont f = font();
    f.setPointSize(10);
    setFont(f);

    if (store_) {
        // Our own reference: a later scanner open replaces the manager's store while we show.
        store_->add_ref();
        scheme_ = store_->find_scheme(nullptr);
        if (!scheme_) scheme_ = store_->find_scheme(gb::default_scheme_internal_name);
        if (scheme_) scheme_->begin_setting();
    }
    if (table) table_ = *table;
    for (std::size_t i = 32; i < tone_curve_.size(); ++i)
        tone_curve_[i] = static_cast<unsigned char>((i - 32) % 256);
    defaults_scheme_ = new gb::sane_config_schm();

    load_options();
    build_pages();
    // Return closes as OK wherever the focus is (keyPressEvent): a focused push button of the
    // dialog, "about..." first of all, never takes it first.
    for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
    if (auto* box = findChild<QGroupBox*>(QStringLiteral("scheme_box")))
        fit_scheme_box(box, scheme_buttons_, std::size(scheme_buttons_));

    setWindowTitle(QStringLiteral("Tervana Quillora EX TWAIN"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    fit_width();

    saved_values_ = current_values_;
    saved_tone_curve_ = tone_curve_;

    connect(scheme_list_, &QComboBox::currentTextChanged, this,
            &lumo_settingdialog::on_current_scheme_changed);
    connect(this, &lumo_settingdialog::scan_status, this, &lumo_settingdialog::on_scan_status,
            Qt::QueuedConnection);
    {
        std::lock_guard<std::mutex> g(live_lock);
        live_dialogs().insert(this);
    }
    if (notify) *notify = &lumo_settingdialog::setting_notify;
    if (notify_context) *notify_context = this;
}

void lumo_settingdialog::fit_width() {
    // The narrowest the dialog may be with the pages' widths as they are now: the layouts below
    // the dialog's keep what they measured until they are invalidated.
    const auto narrowest = [this] {
        layout()->invalidate();
        layout()->activate();
        return minimumSizeHint().width();
    };
    // Each page as wide as its titles need to stand on one line, up to the widest a title takes.
    std::vector<QScrollArea*> pages;
    for (int i = 0; i < tabs_->count(); ++i)
        if (auto* page = qobject_cast<QScrollArea*>(tabs_->widget(i))) {
            page->setMinimumWidth(page_width_need(page));
            pages.push_back(page);
        }
    // As far as the screen has room (the window's frame aside); the titles wrap in what is left.
    constexpr int frame_allowance = 20;
    if (const QScreen* shown_on = screen()) {
        const int excess = narrowest() - (shown_on->availableGeometry().width() - frame_allowance);
        if (excess > 0)
            for (QScrollArea* page : pages)
                page->setMinimumWidth(std::max(0, page->minimumWidth() - excess));
    }
    resize(std::max(770, narrowest()), height());
}

lumo_settingdialog::~lumo_settingdialog() {
    {
        std::lock_guard<std::mutex> g(live_lock);
        live_dialogs().erase(this);
    }
    if (scheme_) scheme_->release();
    scheme_ = nullptr;
    if (defaults_scheme_) defaults_scheme_->release();
    if (store_) store_->release();
    store_ = nullptr;
    if (detached_ || !event_function_) return;
    const std::int32_t code = closed_after_scan_ ? 1 : close_reason_ != 0 ? 5 : 4;
    event_function_(code, event_context_);
}

void lumo_settingdialog::setting_notify(std::int32_t event, void* text, std::int32_t value,
                                        void* dialog) {
    if (event != 8 && event != 12) return;
    const QString info =
        value != 0 && text ? QString::fromUtf8(static_cast<const char*>(text)) : QString();
    // The emit only queues the event for the UI thread; the lock keeps the dialog alive for it.
    std::lock_guard<std::mutex> g(live_lock);
    if (live_dialogs().count(dialog) == 0) return;
    emit static_cast<lumo_settingdialog*>(dialog)->scan_status(info, event == 8);
}

// ---------------------------------------------------------------------------------------------
// Reading the device.

void lumo_settingdialog::load_options() {
    current_values_.clear();
    option_refs_.clear();
    if (!table_.control_option || !table_.get_option_descriptor) return;
    table_.control_option(handle_, fixed_custom_gamma, SANE_ACTION_GET_VALUE, tone_curve_.data(),
                          nullptr);
    SANE_Int count = 0;
    table_.control_option(handle_, 0, SANE_ACTION_GET_VALUE, &count, nullptr);
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = table_.get_option_descriptor(handle_, i);
        if (!d) {
            current_values_.push_back({nullptr, 0});
            continue;
        }
        SANE_Byte stored = 0;
        table_.control_option(handle_, i, action_is_stored, &stored, nullptr);
        switch (d->type) {
            case SANE_TYPE_BOOL:
            case SANE_TYPE_INT:
            case SANE_TYPE_FIXED: {
                SANE_Word v = 0;
                table_.control_option(handle_, i, SANE_ACTION_GET_VALUE, &v, nullptr);
                current_values_.push_back({d, int(v)});
                if (stored) {
                    SANE_Word def = 0;
                    table_.control_option(handle_, i, action_get_default, &def, nullptr);
                    defaults_scheme_->set_default(i, d->name, &def, sizeof(def));
                }
                break;
            }
            case SANE_TYPE_STRING: {
                std::vector<char> buf = string_buffer(d);
                table_.control_option(handle_, i, SANE_ACTION_GET_VALUE, buf.data(), nullptr);
                current_values_.push_back({d, in_current_language(buf.data())});
                if (stored) {
                    std::fill(buf.begin(), buf.end(), 0);
                    table_.control_option(handle_, i, action_get_default, buf.data(), nullptr);
                    const std::string def = in_default_language(QString::fromUtf8(buf.data()));
                    defaults_scheme_->set_default(i, d->name, def.data(), def.size());
                }
                break;
            }
            default:
                current_values_.push_back({d, 0});
                break;
        }
        option_refs_.emplace_back(i, d);
    }
}

// ---------------------------------------------------------------------------------------------
// Building the pages.

void lumo_settingdialog::build_pages() {
    auto* bottom = new QWidget(this);
    bottom_row_ = new QHBoxLayout(bottom);
    about_button_ = new QPushButton(tr_("about..."), bottom);
    auto* scan = new QPushButton(tr_("scan"), bottom);
    auto* ok = new QPushButton(tr_("ok"), bottom);
    auto* cancel = new QPushButton(tr_("cancel"), bottom);
    about_button_->setObjectName(QStringLiteral("button_about"));
    scan->setObjectName(QStringLiteral("button_scan"));
    ok->setObjectName(QStringLiteral("button_ok"));
    cancel->setObjectName(QStringLiteral("button_cancel"));
    ok->setDefault(true);
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    bottom_row_->addStretch();
    bottom_row_->addWidget(about_button_);
    bottom_row_->addWidget(scan);
    bottom_row_->addWidget(ok);
    bottom_row_->addWidget(cancel);
    connect(about_button_, &QPushButton::clicked, this,
            &lumo_settingdialog::slot_buttonAboutClicked);
    connect(scan, &QPushButton::clicked, this, &lumo_settingdialog::slot_buttonScanClicked);
    connect(ok, &QPushButton::clicked, this, &lumo_settingdialog::slot_buttonOkClicked);
    connect(cancel, &QPushButton::clicked, this, &lumo_settingdialog::slot_buttonCancelClicked);
    (with_scan_ ? ok : scan)->hide();

    auto* upper = new QHBoxLayout();
    auto* scheme_box = new QGroupBox(tr_("configuration scheme management"), this);
    scheme_box->setObjectName(QStringLiteral("scheme_box"));
    // 230 wide and at least 500 high; the mismatch note scrolls in what is left under the buttons.
    scheme_box->setFixedWidth(230);
    scheme_box->setMinimumHeight(500);
    auto* scheme_layout = new QVBoxLayout(scheme_box);
    upper->addWidget(scheme_box);
    auto* right = new QVBoxLayout();
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("option_tabs"));
    right->addWidget(tabs_);
    upper->addLayout(right);
    auto* whole = new QVBoxLayout(this);
    whole->addLayout(upper);
    whole->addWidget(bottom);

    page current = new_page();
    bool first_group = true;
    for (std::size_t index = 0; index < current_values_.size(); ++index) {
        const int n = int(index) + 1;
        const SANE_Option_Descriptor* d = current_values_[index].desc;
        if (!d) continue;
        if (d->type == SANE_TYPE_GROUP) {
            const QString title = QString::fromUtf8(d->title ? d->title : "");
            if (first_group) {
                current.scroll->setWindowTitle(title);
                first_group = false;
            } else {
                tabs_->addTab(current.scroll, current.scroll->windowTitle());
                current = new_page();
                current.scroll->setWindowTitle(title);
            }
            control_list_.push_back(nullptr);
            option_refs_.emplace_back(n, d);
            continue;
        }
        if (d->type == SANE_TYPE_BUTTON) {
            auto* button = new QPushButton(QString::fromUtf8(d->title ? d->title : ""), bottom);
            button->setObjectName(QString::fromUtf8(d->name ? d->name : ""));
            button->setToolTip(QString::fromUtf8(d->desc ? d->desc : ""));
            button->setProperty("controls_id", n);
            bottom_row_->insertWidget(0, button, 0, Qt::AlignRight);
            connect(button, &QPushButton::clicked, this,
                    &lumo_settingdialog::slot_pushButtonClicked);
            option_refs_.emplace_back(n, d);
            continue;
        }
        if (is_fill_channel(d)) continue;
        make_control(n, d, current.form);
        mirror_after_build(n, d);
    }
    bottom_row_->removeWidget(about_button_);
    bottom_row_->insertWidget(0, about_button_, 0, Qt::AlignRight);
    build_scheme_box(scheme_layout);
    refresh_all();
    tabs_->addTab(current.scroll, current.scroll->windowTitle());
    // A title the tab bar has to elide shows whole as the tab's tool tip.
    tabs_->setElideMode(Qt::ElideRight);
    auto* tab_style = new tab_bar_style(tabs_->tabBar());
    tab_style->setParent(tabs_->tabBar());
    tabs_->tabBar()->setStyle(tab_style);
    for (int i = 0; i < tabs_->count(); ++i) tabs_->setTabToolTip(i, tabs_->tabText(i));
}

QWidget* lumo_settingdialog::make_control(int n, const SANE_Option_Descriptor* d,
                                          QFormLayout* form) {
    const QString name = QString::fromUtf8(d->name ? d->name : "");
    const QString tip = QString::fromUtf8(d->desc ? d->desc : "");
    const QString label = QString::fromUtf8(d->title ? d->title : "");
    const bool enabled = !is_read_only(d);
    std::string start;
    if (scheme_) scheme_->get_value(d->name, start);

    auto tag = [&](QWidget* w, const QString& object_name) {
        w->setToolTip(tip);
        w->setProperty("controls_id", n);
        w->setObjectName(object_name);
        control_list_.push_back(w);
    };
    auto start_int = [&]() {
        SANE_Word v = 0;
        if (start.size() >= sizeof(v)) std::memcpy(&v, start.data(), sizeof(v));
        return v;
    };
    auto start_text = [&]() { return QString::fromUtf8(start.c_str()); };
    auto range_row = [&](QAbstractSlider* slider, QWidget* spin) {
        auto* row = new QWidget();
        row->setMinimumWidth(200);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        slider->setMinimumWidth(100);
        spin->setMinimumWidth(75);
        layout->addWidget(slider);
        layout->addWidget(spin);
        tag(slider, name + QStringLiteral("_slider"));
        tag(spin, name);
        slider_pairs_.emplace_back(slider, spin);
        form->addRow(row_label(label, font()), row);
        return row;
    };

    switch (d->type) {
        case SANE_TYPE_BOOL: {
            auto* box = new QCheckBox();
            box->setChecked(start_int() != 0);
            tag(box, name);
            connect(box, &QCheckBox::stateChanged, this, &lumo_settingdialog::slot_checkedClicked);
            if (name == QLatin1String("is-custom-area") ||
                name == QLatin1String("is-custom-gamma")) {
                const bool area = name == QLatin1String("is-custom-area");
                auto* button =
                    new QPushButton(area ? tr_("regional crop") : tr_("custom tone curve"));
                button->setObjectName(area ? QStringLiteral("area_button")
                                           : QStringLiteral("curve_button"));
                button->setEnabled(box->isChecked());
                QWidget* row = check_with_button(box, button);
                QLabel* title = row_label(label, font());
                form->addRow(title, row);
                if (area) {
                    area_label_ = title;
                    area_button_ = button;
                    connect(button, &QPushButton::clicked, this,
                            &lumo_settingdialog::slot_cutButtonClicked);
                } else {
                    curve_button_ = button;
                    connect(button, &QPushButton::clicked, this,
                            &lumo_settingdialog::slot_gammaButtonClicked);
                }
            } else {
                form->addRow(row_label(label, font()), box);
            }
            return box;
        }
        case SANE_TYPE_INT: {
            if (d->constraint_type == SANE_CONSTRAINT_NONE) {
                auto* spin = new QSpinBox();
                spin->setMinimumWidth(75);
                spin->setRange(1, 1000);
                spin->setValue(start_int());
                spin->setEnabled(enabled);
                tag(spin, name);
                form->addRow(row_label(label, font()), spin);
                connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this,
                        &lumo_settingdialog::slot_spinBoxClicked);
                return spin;
            }
            if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
                const SANE_Range* r = d->constraint.range;
                auto* slider = new QSlider(Qt::Horizontal);
                auto* spin = new QSpinBox();
                slider->setRange(r->min, r->max);
                spin->setRange(r->min, r->max);
                spin->setSingleStep(1);
                slider->setValue(start_int());
                spin->setValue(start_int());
                slider->setEnabled(enabled);
                spin->setEnabled(enabled);
                range_row(slider, spin);
                connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this,
                        &lumo_settingdialog::slot_spinBoxClicked);
                connect(slider, &QSlider::valueChanged, this,
                        &lumo_settingdialog::slot_sliderClicked);
                if (name == QLatin1String("text-threshold") ||
                    name == QLatin1String("anti-noise-level") || name == QLatin1String("margin"))
                    slider->installEventFilter(this);
                return spin;
            }
            if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
                auto* list = new QComboBox();
                list->addItems(word_list_texts(d));
                list->setCurrentText(value_to_text(d, start_int()));
                list->setProperty("combox_value_type", 1);
                list->setEnabled(enabled);
                tag(list, name);
                form->addRow(row_label(label, font()), list);
                connect(list, &QComboBox::currentTextChanged, this,
                        &lumo_settingdialog::slot_string_list_comboBoxClicked);
                return list;
            }
            return nullptr;
        }
        case SANE_TYPE_FIXED: {
            if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
                // A list of fixed-point words is a list to choose from, not a range.
                auto* list = new QComboBox();
                list->addItems(word_list_texts(d));
                list->setCurrentText(value_to_text(d, start_int()));
                list->setProperty("combox_value_type", 2);
                list->setEnabled(enabled);
                tag(list, name);
                form->addRow(row_label(label, font()), list);
                connect(list, &QComboBox::currentTextChanged, this,
                        &lumo_settingdialog::slot_string_list_comboBoxClicked);
                return list;
            }
            if (d->constraint_type != SANE_CONSTRAINT_RANGE || !d->constraint.range) return nullptr;
            const SANE_Range* r = d->constraint.range;
            auto* slider = new QSlider(Qt::Horizontal);
            auto* spin = new QDoubleSpinBox();
            slider->setRange(fixed_hundredths(r->min), fixed_hundredths(r->max));
            slider->setValue(fixed_hundredths(start_int()));
            spin->setDecimals(2);
            spin->setSingleStep(0.01);
            spin->setRange(r->min / 65536.0, r->max / 65536.0);
            spin->setValue(spin->singleStep() * slider->value());
            spin->setEnabled(enabled);
            range_row(slider, spin);
            connect(spin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                    &lumo_settingdialog::slot_doubleSpinboxClicked);
            connect(slider, &QSlider::valueChanged, this, &lumo_settingdialog::slot_sliderClicked);
            return spin;
        }
        case SANE_TYPE_STRING: {
            if (d->constraint_type == SANE_CONSTRAINT_NONE) {
                auto* edit = new QLineEdit();
                edit->setText(start_text());
                edit->setEnabled(enabled);
                tag(edit, name);
                form->addRow(row_label(label, font()), edit);
                connect(edit, &QLineEdit::textChanged, this,
                        &lumo_settingdialog::slot_lineEditInput);
                return edit;
            }
            if (d->constraint_type != SANE_CONSTRAINT_STRING_LIST) return nullptr;
            auto* list = new QComboBox();
            for (const SANE_String_Const* s = d->constraint.string_list; s && *s; ++s)
                list->addItem(QString::fromUtf8(*s));
            list->setCurrentText(start_text());
            list->setProperty("combox_value_type", 0);
            list->setEnabled(enabled);
            tag(list, name);
            form->addRow(row_label(label, font()), list);
            connect(list, &QComboBox::currentTextChanged, this,
                    &lumo_settingdialog::slot_string_list_comboBoxClicked);
            if (name == QLatin1String("background-fill-color")) {
                fill_label_ = row_label(tr_("Fill background fill with custom color"), font());
                fill_button_ = new QPushButton(tr_("Edit color..."));
                fill_button_->setObjectName(QStringLiteral("fill_button"));
                form->addRow(fill_label_, fill_button_);
                fill_label_->hide();
                fill_button_->hide();
                connect(fill_button_, &QPushButton::clicked, this,
                        &lumo_settingdialog::slot_buttonFillEdgeClicked);
            }
            return list;
        }
        default:
            return nullptr;
    }
}

void lumo_settingdialog::mirror_after_build(int n, const SANE_Option_Descriptor* d) {
    const QVariant& v = current_values_[std::size_t(n - 1)].value;
    static const char* const area_names[4] = {"tl-x", "tl-y", "br-x", "br-y"};
    if (named(d, "resolution")) {
        resolution_option_ = n;
        resolution_ = v.toInt();
    } else if (named(d, "paper")) {
        paper_option_ = n;
        paper_ = v.toString();
    } else if (named(d, "mode")) {
        mode_option_ = n;
        mode_ = v.toString();
    }
    for (int i = 0; i < 4; ++i) {
        if (named(d, area_names[i])) {
            area_options_[i] = n;
            area_[i] = v.toInt() / 65536.0;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Scan state and closing.

void lumo_settingdialog::on_scan_status(QString info, bool isScanning) {
    if (!info.isEmpty()) QMessageBox::information(this, tr_("Prompt"), info, QMessageBox::Ok);
    scanning_ = isScanning;
    setEnabled(!isScanning);
    setAttribute(Qt::WA_DeleteOnClose, !isScanning);
    if (!isScanning) {
        closed_after_scan_ = true;
        close();
    }
}

bool lumo_settingdialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel && qobject_cast<QSlider*>(watched)) return true;
    return QDialog::eventFilter(watched, event);
}

void lumo_settingdialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        close_reason_ = 0;
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void lumo_settingdialog::closeEvent(QCloseEvent* event) {
    if (scanning_) {
        event->ignore();
        return;
    }
    if (close_reason_ != 0)
        restore_saved_values();
    else
        save_on_ok();
    event->accept();
}

void lumo_settingdialog::restore_saved_values() {
    if (!table_.control_option) return;
    for (std::size_t index = 0; index < saved_values_.size(); ++index) {
        const SANE_Option_Descriptor* d = saved_values_[index].desc;
        if (!d) continue;
        const SANE_Int n = SANE_Int(index) + 1;
        switch (d->type) {
            case SANE_TYPE_BOOL:
            case SANE_TYPE_INT:
            case SANE_TYPE_FIXED: {
                SANE_Word v = saved_values_[index].value.toInt();
                table_.control_option(handle_, n, SANE_ACTION_SET_VALUE, &v, nullptr);
                if (named(d, "is-custom-gamma"))
                    table_.control_option(handle_, fixed_custom_gamma, SANE_ACTION_SET_VALUE,
                                          saved_tone_curve_.data(), nullptr);
                break;
            }
            case SANE_TYPE_STRING: {
                // Our own buffer: the device may write its applied text back into it.
                std::vector<char> buf = string_buffer(d);
                const QByteArray text = saved_values_[index].value.toString().toUtf8();
                std::memcpy(buf.data(), text.constData(),
                            std::min<std::size_t>(std::size_t(text.size()), buf.size() - 1));
                table_.control_option(handle_, n, SANE_ACTION_SET_VALUE, buf.data(), nullptr);
                break;
            }
            default:
                break;
        }
    }
}

gb::sane_config_schm* lumo_settingdialog::scheme_for_closing() {
    if (!store_) return nullptr;
    const std::string name = listed_scheme_name();
    gb::sane_config_schm* scheme = nullptr;
    if (scheme_list_->currentIndex() != 0) scheme = store_->find_scheme(name.c_str());
    // The default entry, and an entry the store refused to keep (such as "global"), close on
    // the default scheme with the device's current values.
    if (!scheme) {
        scheme = store_->find_scheme(gb::default_scheme_internal_name);
        if (scheme) capture_settings(scheme);
    }
    return scheme;
}

void lumo_settingdialog::save_on_ok() {
    if (scheme_) {
        scheme_->end_setting(false);
        scheme_->release();
    }
    scheme_ = scheme_for_closing();
    if (!scheme_) return;
    store_->select_scheme(scheme_->get_name().c_str());
    store_->save(nullptr);
}

}  // namespace qarn::twainui
