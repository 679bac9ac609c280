#pragma once

#include "util/LogRepeat.h"
#include "util/RotatingLog.h"
#include "util/TextFile.h"

#include <QFrame>
#include <functional>
#include <optional>

class CallState;
class LinkClient;
class QLabel;
class QPlainTextEdit;
class QPushButton;
struct AgentSession;
struct ButtonStates;

// The message panel ("문자전송", pnSMS): the message box `mmSend` with its
// byte counter and four buttons; the phone sends what the agent writes. The
// message box also takes the link's log line (Display).
class MessagePanel : public QFrame {
    Q_OBJECT

public:
    MessagePanel(const CallState& state, LinkClient& link, const AgentSession& session,
                 QWidget* parent = nullptr);

    // Where the recipient comes from (the customer panel's number field).
    void setNumberSource(std::function<QString()> source) { m_number = std::move(source); }

    // Appends one log line, stamped with the local time, to the log file
    // "link.log" in the working folder and to the message box; the box skips
    // a line that only repeats its last one (LogRepeat).
    void Display(const QString& text);
    // Appends one stamped line to "link.log" only, for what the agent need not read now.
    void Log(const QString& text);
    // True when the message box holds text (an input of the button rule).
    bool hasMessage() const;
    void clearMessage();
    // The box's text (one LF per line break), a syllable being composed included.
    QString messageText();
    void setMessage(const QString& text);
    // The send buttons follow the button rule.
    void applyButtons(const ButtonStates& s);

    // --- handlers ---
    void bnSendSMSClick();
    void bnSendMMSClick();
    void bnSendClearClick();
    void bnSMSFileOpenClick();
    // Every change of the box: the counter and the stricter send rule.
    void mmSendChange();

    QPushButton* bnSendSMS = nullptr;
    QPushButton* bnSendMMS = nullptr;
    QPushButton* bnSendClear = nullptr;
    QPushButton* bnSMSFileOpen = nullptr;
    QLabel* lbMsgUp = nullptr;
    QLabel* lbMsgDown = nullptr;
    QPlainTextEdit* mmSend = nullptr;

signals:
    // A text file was loaded into the box; the message file is written in its
    // encoding from now on.
    void messageFileChosen(TextFile::Encoding encoding);

private:
    void buildLayout();
    // Sends one request, or tells the agent that the link is not open.
    void sendRequest(bool mms);

    const CallState& m_state;
    LinkClient& m_link;
    const AgentSession& m_session;
    std::function<QString()> m_number;

    // The log file, opened on the first line; the last line the box showed.
    std::optional<RotatingLog> m_log;
    LogRepeat::Shown m_lastShown;
};
