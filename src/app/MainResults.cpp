// Call results: the six result buttons and giving a result.
#include "app/InputCommit.h"
#include "app/Main.h"
#include "app/ResultButton.h"
#include "link/LinkClient.h"
#include "link/LinkMessage.h"
#include "platform/Platform.h"
#include "util/Globals.h"

#include <QPlainTextEdit>

ResultButton* TfmMain::resultButton(int tag) const {
    return qobject_cast<ResultButton*>(bn[static_cast<size_t>(tag - 1)]);
}

void TfmMain::setupResultButtons() {
    for (int tag = 1; tag <= 6; ++tag) {
        ResultButton* b = resultButton(tag);
        Q_ASSERT(b && b->property("tag").toInt() == tag);
        connect(b, &QPushButton::clicked, this, [this, b] { bnClick(b); });
    }
}

bool TfmMain::hangUpFlag(int tag) const {
    return resultButton(tag)->multiLine();
}

void TfmMain::setHangUpFlag(int tag, bool flag) {
    resultButton(tag)->setMultiLine(flag);
}

void TfmMain::bnClick(QPushButton* button) {
    const int tag = button->property("tag").toInt();
    if (tag < 1 || tag > 6)
        return;
    // A syllable still being composed belongs to the memo that goes out.
    CommitComposition(mmCall);

    // Without the link the result would be lost while the console looked
    // settled: say so and keep the call, the customer and the memo on screen.
    if (!m_link->isOpen()) {
        Platform::instance().showMessage(
            this, QStringLiteral("휴대폰과 연결되어 있지 않아 통화결과를 보내지 못했습니다.\n"
                                 "고객 정보와 콜메모는 화면에 그대로 남겨 둡니다."));
        return;
    }

    if (CallStatus == csCalling || CallStatus == csConnected)
        SendHangUp(hangUpFlag(tag));
    SetCallStatus(csNone);
    ButtonsEnabled();
    ClearInfor();

    // The memo goes out exactly as typed, lines separated by CR LF.
    QString memo = mmCall->toPlainText();
    memo.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    memo.replace(u'\n', QLatin1String("\r\n"));
    SendLink(LinkMessage::make(QStringLiteral("btncall"), {MyUCode, QString::number(tag), memo}));
}
