// Asks where pages scanned in insert mode go; the answer is remembered in [insertScan]
// insertType of the settings (0 before the first page, 1 before the current page, 2 after it,
// anything else after the last page), through the page dialogs' settings (settings/page_config.h).
#ifndef QARN_PAGES_DIALOG_INSERT_INDEX_H
#define QARN_PAGES_DIALOG_INSERT_INDEX_H

#include <QDialog>

class QButtonGroup;
class QDialogButtonBox;

class Dialog_InsertIndex : public QDialog {
    Q_OBJECT
public:
    enum InsertType { BeforeFirst = 0, BeforeCurrent = 1, AfterCurrent = 2, AfterLast = 3 };

    explicit Dialog_InsertIndex(QWidget* parent = nullptr);
    ~Dialog_InsertIndex() override;

    int getInsertType() const { return insertType_; }
    QButtonGroup* buttonGroup() const { return group_; }
    QDialogButtonBox* buttonBox() const { return buttons_; }

    // The insert position for a list of count pages with the current page at current (-1: none).
    static int insertPosition(int insertType, int count, int current);

public slots:
    void on_rbtn_clicked(int id);
    void on_buttonBox_accepted();

private:
    QButtonGroup* group_ = nullptr;  // without a parent: owned here
    QDialogButtonBox* buttons_ = nullptr;
    int insertType_ = AfterLast;
};

#endif
