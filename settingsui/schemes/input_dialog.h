// Dialog_Input: the small modal dialog in which the user names a new scheme. It guarantees a
// non-empty name without white space of at most 20 characters; the caller checks it against the
// schemes it has.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qarn::twainui {

class Dialog_Input : public QDialog {
    Q_OBJECT
public:
    static constexpr int max_name_length = 20;

    explicit Dialog_Input(QWidget* parent = nullptr);
    // A proposal the dialog takes as it stands, made from `name` (a scheme's name as the list
    // shows it): its leading whole words that fit, joined by "_", and "_N" with the lowest N that
    // gives a name `taken` does not hold.
    static QString proposal(const QString& name, const QStringList& taken);
    // The proposal, selected whole so that typing replaces it.
    void set_text(const QString& text);
    // The field's text up to its first zero character.
    QString get_text() const;
    // The name OK accepted; empty before.
    QString result_text() const { return result_; }

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();

private:
    void setupUi();
    void retranslateUi();

    QString result_;
    QLabel* label_ = nullptr;
    QLineEdit* line_edit_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace qarn::twainui
