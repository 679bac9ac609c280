#include "panels/MessagePanel.h"

#include "app/Widgets.h"
#include "link/ButtonRules.h"
#include "panels/PanelParts.h"
#include "util/TimeText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

MessagePanel::MessagePanel(LinkClient& link, const AgentSession& session, QWidget* parent)
    : QFrame(parent), m_link(link), m_session(session) {
    setObjectName(QStringLiteral("pnSMS"));
    buildLayout();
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

void MessagePanel::Display(const QString& text) {
    mmSend->appendPlainText(QStringLiteral("%1: %2").arg(GetLTime5Str(), text));
}

bool MessagePanel::hasMessage() const {
    return !mmSend->document()->isEmpty();
}

void MessagePanel::clearMessage() {
    mmSend->clear();
}

void MessagePanel::applyButtons(const ButtonStates& s) {
    bnSendSMS->setEnabled(s.sendMessage);
    bnSendMMS->setEnabled(s.sendMessage);
    bnSMSFileOpen->setEnabled(s.fileOpen);
    bnSendClear->setEnabled(s.sendClear);
}
