/*
 * Keeps the label's WindowText palette colour in step with its blink state: the timer flips the
 * phase every kPhaseMs while blinking, and each setter and each flip ends in applyColor, which
 * works out the colour wanted now and touches the palette only when that differs from the colour
 * last shown.
 */
#include "widgets/BlinkLabel.h"

BlinkLabel::BlinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    m_timer.setInterval(kPhaseMs);
    connect(&m_timer, &QTimer::timeout, this, &BlinkLabel::togglePhase);
    // m_shown starts as an invalid colour, so this first call always sets the palette to the font
    // colour.
    applyColor();
}

void BlinkLabel::setTwinkle(bool on) {
    if (on == m_twinkle)
        return;
    m_twinkle = on;
    // Starting or stopping always begins in the on phase, so switching blinking on first shows the
    // font colour and the off phase comes one interval later.
    m_offPhase = false;
    if (on)
        m_timer.start();
    else
        m_timer.stop();
    applyColor();
}

void BlinkLabel::setTwinkleColor(const QColor& color) {
    m_twinkleColor = color;
    applyColor();
}

void BlinkLabel::setFontColor(const QColor& color) {
    m_fontColor = color;
    applyColor();
}

void BlinkLabel::togglePhase() {
    m_offPhase = !m_offPhase;
    applyColor();
}

void BlinkLabel::applyColor() {
    QColor wanted = m_fontColor;
    if (m_twinkle && m_offPhase)
        wanted = (m_twinkleColor.isValid() && m_twinkleColor != m_fontColor) ? m_twinkleColor
                                                                             : QColor(Qt::transparent);
    if (wanted == m_shown)
        return; // repainting costs; most calls change nothing
    m_shown = wanted;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, wanted);
    setPalette(p);
}
