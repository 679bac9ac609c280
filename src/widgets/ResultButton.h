#pragma once

#include <QColor>
#include <QPushButton>

// A result button: white bold caption on a face colour that the button rules
// set. Its multi-line setting wraps the caption over several lines and is
// also the item's hang-up flag. The caption is drawn as plain text.
class ResultButton : public QPushButton {
    Q_OBJECT

public:
    explicit ResultButton(const QString& caption, QWidget* parent = nullptr);

    void setMultiLine(bool on);
    bool multiLine() const { return m_multiLine; }
    void setFaceColor(const QColor& color);
    QColor faceColor() const { return m_face; }
    // The system's button face, the colour of a disabled result button.
    QColor buttonFace() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_multiLine = false;
    QColor m_face;
};
