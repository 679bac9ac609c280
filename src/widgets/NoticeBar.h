#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

// A coloured bar across a panel that says what is wrong and, when there is
// something to do about it, offers a button. Hidden until it is given a text.
// The text wraps, so a long reason never pushes the panel wider.
class NoticeBar : public QFrame {
    Q_OBJECT

public:
    enum class Tone { Warning, Info };

    // `name` is the bar's objectName; its label and button are named
    // `name` + "Text" and `name` + "Button".
    NoticeBar(QWidget* parent, const QString& name, Tone tone, const QString& buttonCaption = QString());

    // Shows the bar with `text`; `details` (the server's or library's own
    // words) go into its tooltip.
    void say(const QString& text, const QString& details = QString());
    // Hides the bar.
    void clear();
    QString text() const;
    // The button is offered only while it can do something.
    void setButtonEnabled(bool enabled);

    QLabel* label() const { return m_label; }
    QPushButton* button() const { return m_button; }

signals:
    void buttonClicked();

private:
    QLabel* m_label = nullptr;
    QPushButton* m_button = nullptr;
};
