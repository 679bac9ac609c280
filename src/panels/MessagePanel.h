#pragma once

#include "util/LogRepeat.h"
#include "util/RotatingLog.h"

#include <QFrame>
#include <optional>

class LinkClient;
class QLabel;
class QPlainTextEdit;
class QPushButton;
struct AgentSession;
struct ButtonStates;

// The message panel ("문자전송", pnSMS): the message box `mmSend` with its
// four buttons. The message box also takes the link's log line (Display).
class MessagePanel : public QFrame {
    Q_OBJECT

public:
    MessagePanel(LinkClient& link, const AgentSession& session, QWidget* parent = nullptr);

    // Appends one log line, stamped with the local time, to the log file
    // "link.log" in the working folder and to the message box; the box skips
    // a line that only repeats its last one (LogRepeat).
    void Display(const QString& text);
    // True when the message box holds text (an input of the button rule).
    bool hasMessage() const;
    void clearMessage();
    // The send buttons follow the button rule.
    void applyButtons(const ButtonStates& s);

    QPushButton* bnSendSMS = nullptr;
    QPushButton* bnSendMMS = nullptr;
    QPushButton* bnSendClear = nullptr;
    QPushButton* bnSMSFileOpen = nullptr;
    QLabel* lbMsgUp = nullptr;
    QLabel* lbMsgDown = nullptr;
    QPlainTextEdit* mmSend = nullptr;

private:
    void buildLayout();

    // What sending a message needs: the link it goes out on and the agent.
    LinkClient& m_link;
    const AgentSession& m_session;

    // The log file, opened on the first line; the last line the box showed.
    std::optional<RotatingLog> m_log;
    LogRepeat::Shown m_lastShown;
};
