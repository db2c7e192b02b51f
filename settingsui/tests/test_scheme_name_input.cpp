// The scheme name dialog on Qt's offscreen platform, driven by its widgets' object names: a
// proposal typed over, no white space, at most 20 characters, and an empty name refused with a
// message while the dialog stays open.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegExp>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include "schemes/input_dialog.h"

using namespace qarn::twainui;

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "settingsui_scheme_name_input";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

QLineEdit* field(Dialog_Input& d) { return d.findChild<QLineEdit*>("lineEdit"); }
QPushButton* button(Dialog_Input& d, const char* name) { return d.findChild<QPushButton*>(name); }

}  // namespace

TEST(SchemeNameInput, AProposalIsReplacedByTyping) {
    app();
    Dialog_Input d;
    d.show();
    d.set_text("scheme-1");
    EXPECT_EQ(field(d)->selectedText(), "scheme-1");
    QTest::keyClicks(field(d), "n");
    EXPECT_EQ(d.get_text(), "n");
}

TEST(SchemeNameInput, WhiteSpaceAndA21stCharacterAreRefused) {
    app();
    Dialog_Input d;
    d.show();
    d.set_text("abc");
    field(d)->end(false);
    field(d)->insert("d e");  // a paste
    EXPECT_EQ(d.get_text(), "abc");
    QTest::keyClicks(field(d), " \t");
    EXPECT_EQ(d.get_text(), "abc");
    d.set_text("");
    QTest::keyClicks(field(d), "abcdefghijklmnopqrstu");
    EXPECT_EQ(d.get_text(), "abcdefghijklmnopqrst");
}

// The proposal for a new scheme is a name the dialog and Add take as it stands: whole words of
// the chosen scheme's name that fit the 20 characters, and a number no listed name has.
TEST(SchemeNameInput, TheProposalIsWholeFitsAndIsFree) {
    const struct {
        const char* name;
        QStringList taken;
        const char* proposal;
    } cases[] = {
        {"Default configuration", {"Default configuration"}, "Default_1"},
        {"Default configuration", {"Default configuration", "Default_1"}, "Default_2"},
        {"Cấu hình mặc định", {"Cấu hình mặc định"}, "Cấu_hình_mặc_định_1"},
        {"默认设置", {"默认设置"}, "默认设置_1"},
        {"mine", {"mine", "mine_1", "mine_2"}, "mine_3"},
        {"a b c d e f g h i j k", {}, "a_b_c_d_e_f_g_h_i_1"},
        {"abcdefghijklmnopqrstuvwxyz", {}, "abcdefghijklmnopqr_1"},
    };
    for (const auto& c : cases) {
        const QString proposal = Dialog_Input::proposal(QString::fromUtf8(c.name), c.taken);
        EXPECT_EQ(proposal.toStdString(), c.proposal) << c.name;
        EXPECT_LE(proposal.size(), Dialog_Input::max_name_length) << c.name;
        EXPECT_FALSE(proposal.contains(QRegExp(QStringLiteral("\\s")))) << c.name;
    }
}

TEST(SchemeNameInput, OkAcceptsANameAndRefusesAnEmptyOne) {
    app();
    Dialog_Input d;
    d.show();
    d.set_text("");
    QString told;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->objectName(), "emptyNameBox");
        told = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    button(d, "pushButton")->click();
    EXPECT_EQ(told, "The content can not be empty");
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_TRUE(d.result_text().isEmpty());

    d.set_text("mine");
    button(d, "pushButton")->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.result_text(), "mine");

    Dialog_Input cancelled;
    cancelled.show();
    cancelled.set_text("x");
    button(cancelled, "pushButton_2")->click();
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    EXPECT_FALSE(cancelled.isVisible());
}
