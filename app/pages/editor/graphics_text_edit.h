// The text box of the editor's text tool: a borderless QTextEdit shown in the scene through a
// proxy item; it grows with its text and never shrinks. Its text becomes a text item when the
// scene closes it.
#pragma once

#include <QColor>
#include <QTextEdit>

class GraphicsTextEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit GraphicsTextEdit(QWidget* parent = nullptr);

    QColor textColour() const { return textColour_; }
    // Sets the colour kept for the box and the colour typing goes on in.
    void setTextColour(const QColor& colour);

public slots:
    void on_textChanged();

private:
    QColor textColour_;
};
