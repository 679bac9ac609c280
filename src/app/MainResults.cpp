// Call results: the six result buttons and giving a result.
#include "app/InputCommit.h"
#include "app/Main.h"
#include "app/ResultButton.h"
#include "link/LinkMessage.h"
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
