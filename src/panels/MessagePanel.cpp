/*
 * Runs the message panel: a title bar with four buttons over a captioned message box. It sends the
 * box's text to the phone link as an SMS or MMS request, and writes link log lines to a file and,
 * unless repeated, to the box. The recipient comes from a number source set from outside. Each
 * edit of the box recomputes the byte counter and the send buttons, while applyButtons sets all
 * four buttons from the shared button rule. A chosen text file replaces the box's text and signals
 * its encoding.
 */
#include "panels/MessagePanel.h"

#include "widgets/ErrorReport.h"
#include "widgets/InputCommit.h"
#include "widgets/Widgets.h"
#include "link/ButtonRules.h"
#include "link/CallState.h"
#include "link/LinkClient.h"
#include "link/TextMessage.h"
#include "widgets/PanelParts.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "util/AgentSession.h"
#include "util/Develop.h"
#include "util/LineBreaks.h"
#include "util/TimeText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

MessagePanel::MessagePanel(const CallState& state, LinkClient& link, const AgentSession& session,
                           QWidget* parent)
    : QFrame(parent), m_state(state), m_link(link), m_session(session) {
    setObjectName(QStringLiteral("pnSMS"));
    buildLayout();
    // Handlers are connected after buildLayout, which creates the widgets they name.
    connect(mmSend, &QPlainTextEdit::textChanged, this, &MessagePanel::mmSendChange);
    connect(bnSendSMS, &QPushButton::clicked, this, &MessagePanel::bnSendSMSClick);
    connect(bnSendMMS, &QPushButton::clicked, this, &MessagePanel::bnSendMMSClick);
    connect(bnSendClear, &QPushButton::clicked, this, &MessagePanel::bnSendClearClick);
    connect(bnSMSFileOpen, &QPushButton::clicked, this, &MessagePanel::bnSMSFileOpenClick);
}

void MessagePanel::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    layout->addWidget(PanelParts::titleBar(this, QStringLiteral("pnSMSTitle"), QStringLiteral("문자전송"),
                                           {{&bnSendSMS, "bnSendSMS", u"SMS발송"},
                                            {&bnSendMMS, "bnSendMMS", u"MMS발송"},
                                            {&bnSendClear, "bnSendClear", u"전체지음"},
                                            {&bnSMSFileOpen, "bnSMSFileOpen", u"파일선택"}}));

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(PanelParts::captionColumn(this, lbMsgUp, QStringLiteral("lbMsgUp"),
                                             QStringLiteral("메시지"), lbMsgDown,
                                             QStringLiteral("lbMsgDown")));
    mmSend = Widgets::makeMemo(this, QStringLiteral("mmSend"));
    row->addWidget(mmSend, 1);
    layout->addLayout(row, 1);
}

// The log's path is asked for on every line. When it differs from the open log's path, a new log
// is opened there, so the first line also opens it.
void MessagePanel::Log(const QString& text) {
    // The working folder is known once the window is made; the log follows it.
    const QString path = m_session.LocalPath({QStringLiteral("link.log")});
    if (!m_log || m_log->path() != path)
        m_log.emplace(path);
    m_log->append(QStringLiteral("%1: %2").arg(GetLTime5Str(), text));
}

void MessagePanel::Display(const QString& text) {
    const QDateTime now = Clock::instance().now();
    const QString line = QStringLiteral("%1: %2").arg(GetLTime5Str(), text);
    // Every line reaches the log file. Only the box skips a repeat, judged against the last shown
    // line, the box's last block and the time.
    Log(text);

    if (LogRepeat::isRepeat(m_lastShown, mmSend->document()->lastBlock().text(), text, now))
        return;
    mmSend->appendPlainText(line);
    // Remembers the plain text, the stamped line and the time, so the next call can tell a repeat.
    m_lastShown = {text, line, now};
}

bool MessagePanel::hasMessage() const {
    return !mmSend->document()->isEmpty();
}

void MessagePanel::clearMessage() {
    // Emptying an empty box is no change: the counter keeps its "-".
    if (hasMessage())
        mmSend->clear();
}

QString MessagePanel::messageText() {
    // Commits a syllable still being composed by the input method before reading, so it is sent
    // too.
    CommitComposition(mmSend);
    return mmSend->toPlainText();
}

void MessagePanel::setMessage(const QString& text) {
    mmSend->setPlainText(text);
}

void MessagePanel::applyButtons(const ButtonStates& s) {
    // SMS and MMS share one flag of the rule.
    bnSendSMS->setEnabled(s.sendMessage);
    bnSendMMS->setEnabled(s.sendMessage);
    bnSMSFileOpen->setEnabled(s.fileOpen);
    bnSendClear->setEnabled(s.sendClear);
}

void MessagePanel::mmSendChange() {
    // With no number source set, the number counts as empty.
    const QString number = m_number ? m_number() : QString();
    const bool allowed = TextMessage::sendAllowedAfterEdit(m_state.phoneLoginYN, m_state.CallStatus,
                                                           static_cast<int>(number.size()), hasMessage());
    bnSendSMS->setEnabled(allowed);
    bnSendMMS->setEnabled(allowed);
    // The counter comes from the byte size of the box's plain text, read without committing a
    // composition.
    lbMsgDown->setText(TextMessage::counterText(TextMessage::byteSize(mmSend->toPlainText())));
}

void MessagePanel::bnSendSMSClick() {
    sendRequest(false);
}

void MessagePanel::bnSendMMSClick() {
    sendRequest(true);
}

void MessagePanel::sendRequest(bool mms) {
    const QString text = messageText();
    // A request written without a connection would vanish while the agent
    // believes the message went out.
    if (!m_link.isOpen()) {
        Platform::instance().showMessage(window(), TextMessage::notSentText());
        return;
    }
    const QString number = m_number ? m_number() : QString();
    // The general button update enables sending with any number, an empty
    // field included; a message without a recipient goes nowhere.
    const QString recipient = TransNumber(number);
    if (recipient.isEmpty()) {
        Platform::instance().showMessage(window(), TextMessage::noRecipientText());
        return;
    }
    const LinkMessage request = mms ? TextMessage::mmsRequest(m_session.MyUCode, number, text)
                                    : TextMessage::smsRequest(m_session.MyUCode, number, text);
    m_link.write(request.toText());
    // The note is shown at the pressed button. For SMS, the kind it names is the request's third
    // field, upper-cased.
    Platform::instance().showNote(mms ? bnSendMMS : bnSendSMS,
                                  TextMessage::handedOverText(mms ? QStringLiteral("MMS") : request.v[2].toUpper(),
                                                              recipient));
}

void MessagePanel::bnSendClearClick() {
    mmSend->clear();
}

void MessagePanel::bnSMSFileOpenClick() {
    const QString path = Platform::instance().openFileName(
        window(), m_session.LocalPath({QStringLiteral("sms")}), QStringLiteral("텍스트 파일(*.txt)"));
    if (path.isEmpty())
        return;
    // The box is emptied before reading, so a failed read leaves it empty, with the error
    // reported.
    mmSend->clear();
    QString error;
    const std::optional<TextFile::Content> content = TextFile::read(path, &error);
    if (!content) {
        ReportError(window(), error);
        return;
    }
    // Line breaks become single LFs, as messageText promises. The file's encoding is announced
    // only after the text is in the box.
    mmSend->setPlainText(LineBreaks::normalized(content->text, LineBreaks::Lf));
    emit messageFileChosen(content->encoding);
}
