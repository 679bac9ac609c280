#pragma once

#include <QFrame>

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

    // Appends one log line, stamped with the local time.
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
};
