// Call results: the six result buttons and giving a result.
#include "widgets/InputCommit.h"
#include "widgets/ResultButton.h"
#include "link/CallState.h"
#include "link/LinkClient.h"
#include "link/LinkMessage.h"
#include "panels/CallPanel.h"
#include "platform/Platform.h"
#include "records/Statements.h"
#include "util/AgentSession.h"

#include <QPlainTextEdit>

ResultButton* CallPanel::resultButton(int tag) const {
    return qobject_cast<ResultButton*>(bn[static_cast<size_t>(tag - 1)]);
}

bool CallPanel::hangUpFlag(int tag) const {
    return resultButton(tag)->multiLine();
}

void CallPanel::setHangUpFlag(int tag, bool flag) {
    resultButton(tag)->setMultiLine(flag);
}

void CallPanel::setPhoneResultCaptions(const QStringList& captions) {
    for (int i = 0; i < 4; ++i)
        bn[static_cast<size_t>(i)]->setText(captions.value(i));
}

QStringList CallPanel::resultCaptions() const {
    QStringList captions;
    for (const QPushButton* b : bn)
        captions.append(b->text());
    return captions;
}

void CallPanel::bnClick(QPushButton* button) {
    const int tag = button->property("tag").toInt();
    if (tag < 1 || tag > 6)
        return;
    // A syllable still being composed belongs to the memo that goes out.
    CommitComposition(mmCall);

    // The phone side stores the memo with the call's record in code page 949;
    // a character it cannot carry would lose the record while the console
    // looked settled. Refuse it here and keep everything on screen.
    const QString refused = Statements::refusal({mmCall->toPlainText()});
    if (!refused.isEmpty()) {
        Platform::instance().showMessage(window(), refused);
        return;
    }

    // Without the link the result would be lost while the console looked
    // settled: say so and keep the call, the customer and the memo on screen.
    if (!m_link.isOpen()) {
        Platform::instance().showMessage(
            window(), QStringLiteral("휴대폰과 연결되어 있지 않아 통화결과를 보내지 못했습니다.\n"
                                     "고객 정보와 콜메모는 화면에 그대로 남겨 둡니다."));
        return;
    }

    if (m_state.CallStatus == csCalling || m_state.CallStatus == csConnected)
        SendHangUp(hangUpFlag(tag));
    SetCallStatus(csNone);
    emit resultGiven(); // the buttons follow and the customer panel empties

    // The memo goes out exactly as typed, lines separated by CR LF.
    QString memo = mmCall->toPlainText();
    memo.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    memo.replace(u'\n', QLatin1String("\r\n"));
    SendLink(LinkMessage::make(QStringLiteral("btncall"), {m_session.MyUCode, QString::number(tag), memo}));
}
