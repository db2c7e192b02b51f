// The application's dialogs as the tests open them, each on its own with the settings a fresh
// start gives: the layout tests walk them in every language.
#ifndef QARN_APP_SHELL_TESTS_DIALOG_TABLE_H
#define QARN_APP_SHELL_TESTS_DIALOG_TABLE_H

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace qarn::app::test {

struct Opened {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
};

const std::vector<Opened>& dialogs();

}  // namespace qarn::app::test

#endif
