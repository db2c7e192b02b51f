// Asks which turn to apply to which pages for the multi-rotate command.
#ifndef QARN_PAGES_DIALOG_MULTI_ROTATE_H
#define QARN_PAGES_DIALOG_MULTI_ROTATE_H

#include <QDialog>
#include <vector>

class QButtonGroup;

class Dialog_MultiRotate : public QDialog {
    Q_OBJECT
public:
    explicit Dialog_MultiRotate(QWidget* parent = nullptr);
    ~Dialog_MultiRotate() override;

    // 0 a quarter turn clockwise, 1 a half turn, 2 a quarter turn counter-clockwise.
    int getRotation() const { return rotation_; }
    // 0 the current page, 1 the selected pages, 2 the pages at even zero-based positions
    // (numbers 1, 3, 5 ...), 3 those at odd positions (numbers 2, 4 ...), 4 all pages.
    int getPageRange() const { return pageRange_; }

public slots:
    void on_rotation_rbtn_clicked(int id);
    void on_page_rbtn_clicked(int id);

private:
    QButtonGroup* rotationGroup_;
    QButtonGroup* pageGroup_;
    int rotation_ = 0;
    int pageRange_ = 0;
};

// The zero-based positions of a page range among count pages, for ranges 2, 3 and 4; the
// current and selected pages (ranges 0 and 1) are the caller's to give.
std::vector<int> pagePositionsOfRange(int pageRange, int count);

#endif
