// The two source choices, through the exports of the built library loaded as its callers load
// it: the TWAIN list's starting entry, its keys and the identity handed back; the back-end list
// that loads the chosen library (the access layer's own, by bare file name from the library's
// folder, and a tiny back end) and binds its calls, refusing one that lacks a call or does not
// load, and the chosen name cut to the caller's buffer.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "QarnBase.h"
#include "QarnTwainUI.h"
#include "support/ui_poke.h"

using namespace qarn;
using namespace qarn::twainui::test;

namespace {

struct library {
    void* module = nullptr;
    decltype(&::show_twain_srclist_ui) twain = nullptr;
    decltype(&::show_srclist_ui) backends = nullptr;
    library() {
        const char* path = std::getenv("QARN_TWAINUI_LIB");
        module = path ? dlopen(path, RTLD_NOW | RTLD_LOCAL) : nullptr;
        if (!module) return;
        twain = reinterpret_cast<decltype(twain)>(dlsym(module, "show_twain_srclist_ui"));
        backends = reinterpret_cast<decltype(backends)>(dlsym(module, "show_srclist_ui"));
    }
};

library& lib() {
    static library l;
    return l;
}

TW_IDENTITY identity(TW_UINT32 id, const char* product, TW_UINT16 major, TW_UINT16 minor) {
    TW_IDENTITY i{};
    i.Id = id;
    i.Version.MajorNum = major;
    i.Version.MinorNum = minor;
    std::strncpy(i.ProductName, product, sizeof i.ProductName - 1);
    return i;
}

QListWidget* list_of(QWidget* window) {
    return window ? window->findChild<QListWidget*>(QStringLiteral("listWidget")) : nullptr;
}

struct list_state {
    int current = -1;
    QStringList texts;
};

list_state state_of(QWidget* window) {
    list_state s;
    on_ui([&] {
        QListWidget* list = list_of(window);
        s.current = list->currentRow();
        for (int i = 0; i < list->count(); ++i) s.texts << list->item(i)->text();
    });
    return s;
}

void press_key(QWidget* window, Qt::Key key) {
    on_ui([&] {
        window->activateWindow();
        QApplication::setActiveWindow(window);
        QTest::keyClick(window, key);
    });
}

// The text of the information box the back-end choice shows, which is then closed.
QString dismiss_tips() {
    QWidget* w = wait_for_window("sourceSelectTips");
    QString text;
    if (!w) return text;
    on_ui([&] {
        auto* box = qobject_cast<QMessageBox*>(w);
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    wait_for([] { return find_window("sourceSelectTips") == nullptr; });
    return text;
}

// Clicks the button later on the UI thread: the click may run a modal box of its own.
void click_later(QWidget* window, const char* button) {
    on_ui([&] {
        QMetaObject::invokeMethod(window->findChild<QPushButton*>(QLatin1String(button)), "click",
                                  Qt::QueuedConnection);
    });
}

std::string tiny_backend() { return std::getenv("QARN_TINY_BACKEND"); }

bool loaded(const std::string& path) {
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
}

}  // namespace

class SourceSelect : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(lib().twain, nullptr);
        ASSERT_NE(lib().backends, nullptr);
    }
};

TEST_F(SourceSelect, TwainListStartsAtTheLastPreferredEntry) {
    const std::vector<TW_IDENTITY> ids = {identity(11, "A", 1, 2), identity(12, "B", 3, 0),
                                          identity(13, "A", 2, 14)};
    struct {
        const char* preferred;
        int current;
        Qt::Key key;
        TW_UINT32 chosen;
    } cases[] = {
        {"A", 2, Qt::Key_Return, 13},
        {"none", 0, Qt::Key_Return, 11},
        {nullptr, 0, Qt::Key_Escape, 0},
    };
    for (const auto& c : cases) {
        TW_IDENTITY out = identity(99, "junk", 9, 9);
        auto call = std::async(std::launch::async, [&] {
            return lib().twain(ids.data(), int(ids.size()), c.preferred, nullptr, &out);
        });
        QWidget* w = wait_for_window("Dialog_Twain_Source_Select");
        ASSERT_NE(w, nullptr);
        const list_state s = state_of(w);
        EXPECT_EQ(s.texts, (QStringList{"A 1.2", "B 3.0", "A 2.14"}));
        EXPECT_EQ(s.current, c.current) << (c.preferred ? c.preferred : "null");
        on_ui([&] {
            // A dialog with a close button and no other title-bar button.
            const Qt::WindowFlags flags = w->windowFlags();
            EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
            EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
            EXPECT_FALSE(flags & (Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));
            // In the default language (936), from the dialog's own context of the table.
            EXPECT_EQ(w->windowTitle(), "选择设备源");
            auto* ok = w->findChild<QPushButton*>(QStringLiteral("pushButton_OK"));
            auto* cancel = w->findChild<QPushButton*>(QStringLiteral("pushButton_Cancel"));
            ASSERT_TRUE(ok && cancel);
            EXPECT_EQ(ok->text(), "确定");
            EXPECT_EQ(cancel->text(), "取消");
        });
        press_key(w, c.key);
        EXPECT_EQ(call.get(), 0);
        EXPECT_EQ(out.Id, c.chosen);
        if (c.chosen) {
            EXPECT_EQ(std::memcmp(&out, &ids[std::size_t(c.current)], sizeof out), 0);
        }
    }
}

TEST_F(SourceSelect, EmptyTwainListIgnoresOkAndCancelGivesAZeroIdentity) {
    TW_IDENTITY out = identity(99, "junk", 1, 1);
    auto call =
        std::async(std::launch::async, [&] { return lib().twain(nullptr, 0, "A", nullptr, &out); });
    QWidget* w = wait_for_window("Dialog_Twain_Source_Select");
    ASSERT_NE(w, nullptr);
    click("Dialog_Twain_Source_Select", "pushButton_OK");
    EXPECT_NE(find_window("Dialog_Twain_Source_Select"), nullptr);
    click("Dialog_Twain_Source_Select", "pushButton_Cancel");
    EXPECT_EQ(call.get(), 0);
    const TW_IDENTITY zero{};
    EXPECT_EQ(std::memcmp(&out, &zero, sizeof out), 0);
}

TEST_F(SourceSelect, BackEndListLoadsAndBindsTheChosenLibrary) {
    const std::string tiny = tiny_backend();
    const std::vector<std::string> names = {"qarnsane", "partial", "missing", "tiny"};
    const std::vector<std::string> files = {"libQarnSaneXY.so", tiny, "/nonexistent/libnone.so",
                                            tiny};
    const char* name_ptrs[] = {names[0].c_str(), names[1].c_str(), names[2].c_str(),
                               names[3].c_str(), nullptr};
    const char* file_ptrs[] = {files[0].c_str(), files[1].c_str(), files[2].c_str(),
                               files[3].c_str(), nullptr};

    struct {
        int row;
        const char* refusal;  // null: accepted
        std::int32_t name_size;
        const char* name_out;
    } cases[] = {
        {1, "查找函数失败", 0, ""},
        {2, "加载库失败", 0, ""},
        {0, nullptr, 64, "qarnsane"},
        {3, nullptr, 3, "ti"},  // cut to the caller's buffer
    };
    for (const auto& c : cases) {
        void* library = reinterpret_cast<void*>(1);
        sane::SaneEntryTable table;
        std::memset(&table, 0x5A, sizeof table);
        char name[64];
        std::memset(name, 'x', sizeof name);
        auto call = std::async(std::launch::async, [&] {
            return lib().backends(name_ptrs, file_ptrs, nullptr, &library, &table, name,
                                  c.name_size);
        });
        QWidget* w = wait_for_window("Dialog_Source_Select");
        ASSERT_NE(w, nullptr);
        const list_state s = state_of(w);
        EXPECT_EQ(s.texts, (QStringList{"qarnsane", "partial", "missing", "tiny"}));
        EXPECT_EQ(s.current, 0);
        on_ui([&] { list_of(w)->setCurrentRow(c.row); });
        click_later(w, "pushButton_OK");
        if (c.refusal) {
            EXPECT_EQ(dismiss_tips(), c.refusal);
            // The dialog stays for another choice; a library that lacked a call is unloaded.
            EXPECT_NE(find_window("Dialog_Source_Select"), nullptr);
            EXPECT_FALSE(loaded(tiny));
            click("Dialog_Source_Select", "pushButton_Cancel");
            EXPECT_EQ(call.get(), 0);
            EXPECT_EQ(library, nullptr);
            const sane::SaneEntryTable none{};
            EXPECT_EQ(std::memcmp(&table, &none, sizeof table), 0);
            // A size of 0 leaves the caller's buffer alone.
            EXPECT_EQ(name[0], 'x');
            continue;
        }
        EXPECT_EQ(call.get(), 0);
        ASSERT_NE(library, nullptr);
        EXPECT_STREQ(name, c.name_out);
        void** entries = reinterpret_cast<void**>(&table);
        for (int i = 0; i < 15; ++i)
            EXPECT_EQ(entries[i] == nullptr, i == 10 || i == 12) << "slot " << i;
        // The table's calls are the library's own.
        void* own = nullptr;
        ASSERT_EQ(LumoBase_GetDllProcAddress(
                      static_cast<LumoDll>(library),
                      ("sane_" + names[std::size_t(c.row)] + "_open").c_str(), &own),
                  0u);
        EXPECT_EQ(reinterpret_cast<void*>(table.open), own);
        EXPECT_EQ(LumoBase_DestroyDll(static_cast<LumoDll>(library)), 0u);
    }
}
