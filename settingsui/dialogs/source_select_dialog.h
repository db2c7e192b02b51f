// The two source choices: Dialog_Twain_Source_Select picks one of the TWAIN data sources the
// manager listed; Dialog_Source_Select picks one of several SANE-style back-end libraries,
// loads it and binds its "sane_<name>_*" calls into an entry table the caller then owns.
#pragma once

#include <QDialog>
#include <QString>
#include <string>
#include <utility>
#include <vector>

#include "QarnBase.h"
#include "QarnSaneInvoker.h"
#include "qarn_twain/twain.h"

class QKeyEvent;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace qarn::twainui {

class Dialog_Twain_Source_Select : public QDialog {
    Q_OBJECT
public:
    // The entry whose ProductName equals the preferred name (the last such) starts current,
    // else the first.
    Dialog_Twain_Source_Select(const std::vector<TW_IDENTITY>& identities,
                               const std::string& preferred, QWidget* parent);
    // All zero unless OK chose an entry.
    const TW_IDENTITY& chosen() const { return chosen_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void on_pushButton_OK_clicked();
    void on_pushButton_Cancel_clicked();
    void on_listWidget_itemDoubleClicked(QListWidgetItem* item);

private:
    std::vector<TW_IDENTITY> identities_;
    TW_IDENTITY chosen_{};
    QListWidget* list_ = nullptr;
};

// One back end offered: the name shown (and bound) and its library file.
using backend_entry = std::pair<std::string, std::string>;

class Dialog_Source_Select : public QDialog {
    Q_OBJECT
public:
    Dialog_Source_Select(const std::vector<backend_entry>& backends, QWidget* parent);
    ~Dialog_Source_Select() override;
    // After an accepted run: the chosen name, its library and its table, all handed over (the
    // dialog no longer releases the library).
    const std::string& chosen_name() const { return name_; }
    LumoDll take_library();
    const sane::SaneEntryTable& table() const { return table_; }

private slots:
    void on_pushButton_OK_clicked();
    void on_pushButton_Cancel_clicked();

private:
    void tell(const char* text);

    std::vector<backend_entry> backends_;
    std::string name_;
    LumoDll library_ = nullptr;
    sane::SaneEntryTable table_{};
    QListWidget* list_ = nullptr;
};

// Loads a back end's library: its file name in this library's own folder first, then the file
// as given (a full path). Null when neither loads.
LumoDll load_backend_library(const std::string& file);
// Binds the thirteen "sane_<name>_*" calls of the back end into the table; false (table all
// null) at the first one missing.
bool bind_sane_backend(LumoDll library, const std::string& name, sane::SaneEntryTable& table);

}  // namespace qarn::twainui
