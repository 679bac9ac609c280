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
    // The caption as painted at the present width: a caption longer than the
    // button ends in "…" (one line) and the tooltip then shows it whole.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRect captionArea() const;

    bool m_multiLine = false;
    QColor m_face;
};
