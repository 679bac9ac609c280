#pragma once

#include <QWidget>

class PhoneSim;
struct SimMessage;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTimer;

// A small window of buttons over a PhoneSim for the demo: what the customer and
// the phone do (answer, hang up, ring, text, log in and out, drop the link), the
// phone's state, the last text message a console sent through the phone, and
// a log of every text on the link.
class PhoneSimWindow : public QWidget {
    Q_OBJECT
public:
    explicit PhoneSimWindow(PhoneSim& sim, QWidget* parent = nullptr);

private:
    void refresh();
    void log(const QString& text);
    void showMessage(const SimMessage& message);

    PhoneSim& m_sim;
    QLabel* m_state = nullptr;
    QLineEdit* m_number = nullptr;
    QLineEdit* m_text = nullptr;
    QSpinBox* m_delay = nullptr;
    QPlainTextEdit* m_log = nullptr;
    QLabel* m_msgTo = nullptr;
    QLabel* m_msgKind = nullptr;
    QPlainTextEdit* m_msgText = nullptr;
    QTimer* m_clock = nullptr;
};
