#pragma once

#include <QColor>
#include <QLabel>
#include <QTimer>

// A label that can blink: while blinking, its text alternates between the font
// colour and the blink colour. When the two are the same (or no blink colour is
// set) the off phase hides the text, so a blinking label always shows that it
// blinks.
class BlinkLabel : public QLabel {
    Q_OBJECT

public:
    explicit BlinkLabel(const QString& text, QWidget* parent = nullptr);

    void setTwinkle(bool on);
    bool twinkle() const { return m_twinkle; }
    void setTwinkleColor(const QColor& color);
    QColor twinkleColor() const { return m_twinkleColor; }
    void setFontColor(const QColor& color);
    QColor fontColor() const { return m_fontColor; }
    // The colour the text is drawn in right now (transparent when hidden).
    QColor shownColor() const { return m_shown; }

    static constexpr int kPhaseMs = 500;

private:
    void togglePhase();
    void applyColor();

    QTimer m_timer;
    bool m_twinkle = false;
    bool m_offPhase = false;
    QColor m_fontColor{Qt::black};
    QColor m_twinkleColor;
    QColor m_shown;
};
