// The message panel and the memo area on the real window: counter and send
// buttons, the exact requests, the file dialog, the phrase list, and the two
// local files across a close and a new start.
#include "PhoneSim.h"
#include "app/Main.h"
#include "link/LinkClient.h"
#include "link/LinkMessage.h"
#include "panels/CallPanel.h"
#include "panels/CustomerPanel.h"
#include "panels/MessagePanel.h"
#include "support/TestPlatform.h"
#include "support/FileBytes.h"
#include "support/OfflineConsole.h"
#include "util/AgentSession.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString sendState(const MessagePanel& p) {
    return QString(QChar(p.bnSendSMS->isEnabled() ? u'S' : u'-')) +
           QChar(p.bnSendMMS->isEnabled() ? u'M' : u'-');
}

} // namespace

class TestMessagesWindow : public QObject {
    Q_OBJECT

    AgentSession m_session;
    QTemporaryDir m_dir;
    TestPlatform* m_platform = nullptr;
    PhoneSim* m_sim = nullptr;
    TfmMain* m_main = nullptr;

    QString db(const QString& name) const { return m_dir.filePath(QStringLiteral("db/") + name); }

    // A window shown as the first showing leaves it when the database answers:
    // folders made, files read, link open, rule applied.
    TfmMain& freshWindow(bool phoneLogin = true) {
        closeWindow();
        m_main = new TfmMain(m_session);
        m_main->show();
        [&] { QVERIFY(QTest::qWaitForWindowExposed(m_main)); }();
        m_main->CreateFolder();
        m_main->LoadTextFile();
        const qsizetype before = m_sim->received().size();
        m_main->StartWebSocketSClient();
        m_main->call().SetCallStatus(csNone);
        m_main->ButtonsEnabled();
        [&] { QTRY_COMPARE(m_sim->received().size(), before + 1); }(); // its login
        if (phoneLogin)
            feed(QStringLiteral("login"), {QString(), QStringLiteral("1")});
        return *m_main;
    }
    void closeWindow() {
        if (!m_main)
            return;
        m_main->close();
        delete m_main;
        m_main = nullptr;
        [&] { QTRY_COMPARE(m_sim->connectionCount(), 0); }();
    }
    void feed(const QString& cmd, std::initializer_list<QString> fields) {
        m_main->WSClientMessage(nullptr, LinkMessage::make(cmd, fields).toText());
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_platform = new TestPlatform;
        m_sim = startOfflineConsole(m_session, m_dir.path());
        QVERIFY(m_sim);
    }
    void init() {
        closeWindow();
        m_session.MyUCode = QStringLiteral("A1001");
        QFile::remove(db(QStringLiteral("note.txt")));
        QFile::remove(db(QStringLiteral("send.txt")));
        m_platform->messages.clear();
        m_platform->notes.clear();
    }
    void cleanupTestCase() {
        closeWindow();
        delete m_sim;
        delete m_platform;
    }

    // The counter shows the size of the whole text; both rules decide the
    // send buttons, whichever ran last.
    void counterAndSendButtons() {
        TfmMain& m = freshWindow();
        MessagePanel& p = m.message();
        QCOMPARE(p.lbMsgDown->text(), QStringLiteral("-"));
        QCOMPARE(sendState(p), QStringLiteral("--"));

        m.customer().setNumber(QStringLiteral("010123456")); // nine characters
        QTest::keyClicks(p.mmSend, QStringLiteral("abc"));
        QCOMPARE(p.lbMsgDown->text(), QStringLiteral("3 · SMS"));
        QCOMPARE(sendState(p), QStringLiteral("--")); // the edit: nine characters are too few
        m.ButtonsEnabled();
        QCOMPARE(sendState(p), QStringLiteral("SM")); // the general update does not look at the number
        m.customer().setNumber(QStringLiteral("010-123-456"));
        QTest::keyClick(p.mmSend, Qt::Key_Return);
        QCOMPARE(p.lbMsgDown->text(), QStringLiteral("5 · SMS"));
        QCOMPARE(sendState(p), QStringLiteral("SM"));

        // After a call ends the general update allows sending; the next edit takes it back.
        feed(QStringLiteral("offhook"), {});
        feed(QStringLiteral("idle"), {});
        QCOMPARE(sendState(p), QStringLiteral("SM"));
        p.mmSend->setPlainText(QStringLiteral("가").repeated(70));
        QCOMPARE(p.lbMsgDown->text(), QStringLiteral("140 · SMS"));
        QCOMPARE(sendState(p), QStringLiteral("--"));
        QTest::keyClick(p.mmSend, Qt::Key_A); // one byte more goes as an LMS
        QCOMPARE(p.lbMsgDown->text(), QStringLiteral("141 · LMS"));

        QVERIFY(p.bnSendClear->isEnabled());
        QTest::mouseClick(p.bnSendClear, Qt::LeftButton);
        QCOMPARE(p.mmSend->toPlainText(), QString());
        QCOMPARE(p.lbMsgDown->text(), QStringLiteral("0"));
        QCOMPARE(sendState(p), QStringLiteral("--"));
    }

    // The exact requests, a syllable being composed included; without the
    // link nothing goes out, the agent is told, and the text stays.
    void sendsExactRequests() {
        TfmMain& m = freshWindow();
        MessagePanel& p = m.message();
        feed(QStringLiteral("reqdata"), {QString(), QStringLiteral("01049382716")});
        p.mmSend->setPlainText(QStringLiteral("\n 웻지감자 \"할인\"\n둘쨰날 "));
        p.mmSend->setFocus();
        p.mmSend->moveCursor(QTextCursor::End);
        QInputMethodEvent composing(QStringLiteral("끝"), {});
        QCoreApplication::sendEvent(p.mmSend, &composing);
        QCOMPARE(sendState(p), QStringLiteral("SM"));
        const qsizetype before = m_sim->received().size();
        QTest::mouseClick(p.bnSendSMS, Qt::LeftButton);
        QTest::mouseClick(p.bnSendMMS, Qt::LeftButton);
        QTRY_COMPARE(m_sim->received().size(), before + 2);
        const QString sent = QStringLiteral("웻지감자 \\\"할인\\\"\\u0010둘쨰날 끝");
        QCOMPARE(m_sim->received().at(before),
                 QStringLiteral(R"({"cmd":"reqsms","v1":"A1001","v2":"01049382716","v3":"sms","v4":")") +
                     sent + QStringLiteral(R"(","v5":"","v6":"","v7":"","v8":""})"));
        QCOMPARE(m_sim->received().at(before + 1),
                 QStringLiteral(R"({"cmd":"reqmms","v1":"A1001","v2":"01049382716","v3":")") + sent +
                     QStringLiteral(R"(","v4":"","v5":"","v6":"","v7":"","v8":""})"));
        QCOMPARE(p.mmSend->toPlainText(),
                 QStringLiteral("\n 웻지감자 \"할인\"\n둘쨰날 끝")); // kept after sending
        // Each request handed to the link is confirmed, briefly, in Korean.
        QCOMPARE(m_platform->notes, (QStringList{QStringLiteral("SMS 요청을 휴대폰으로 보냈습니다 (010-4938-2716)."),
                                                 QStringLiteral("MMS 요청을 휴대폰으로 보냈습니다 (010-4938-2716).")}));

        m.linkClient()->deactivate();
        QTRY_COMPARE(m_sim->connectionCount(), 0);
        QVERIFY(p.bnSendSMS->isEnabled());
        QTest::mouseClick(p.bnSendSMS, Qt::LeftButton);
        QCOMPARE(m_platform->messages.size(), 1);
        QVERIFY(m_platform->messages.at(0).contains(QStringLiteral("보내지 못했습니다")));
        QCOMPARE(p.mmSend->toPlainText(), QStringLiteral("\n 웻지감자 \"할인\"\n둘쨰날 끝"));
        QCOMPARE(m_sim->received().size(), before + 2);
    }

    // "파일선택": the dialog in the sms folder; a marked file sets the box and
    // the encoding the message file is written in; cancel changes nothing; an
    // unreadable choice is reported and leaves the box empty.
    void fileChoice() {
        TfmMain& m = freshWindow();
        MessagePanel& p = m.message();
        const QString file = m_dir.filePath(QStringLiteral("sms/인사.txt"));
        // UTF-16 LE with its mark, CR-only line breaks: "웻지감자" CR "둘쨰날".
        QVERIFY(writeFileBytes(file, QByteArray::fromHex("fffefbc6c0c910ac90c70d0058b430caa0b0")));
        m_platform->nextFileName = file;
        QTest::mouseClick(p.bnSMSFileOpen, Qt::LeftButton);
        QCOMPARE(m_platform->fileDialogStartDirs.constLast(),
                 QDir::toNativeSeparators(m_dir.filePath(QStringLiteral("sms"))));
        QCOMPARE(m_platform->fileDialogFilters.constLast(), QStringLiteral("텍스트 파일(*.txt)"));
        QCOMPARE(p.mmSend->toPlainText(), QStringLiteral("웻지감자\n둘쨰날"));
        QCOMPARE(p.lbMsgDown->text(), QStringLiteral("16 · SMS"));

        m_platform->nextFileName.clear(); // cancelled
        QTest::mouseClick(p.bnSMSFileOpen, Qt::LeftButton);
        QCOMPARE(p.mmSend->toPlainText(), QStringLiteral("웻지감자\n둘쨰날"));

        closeWindow(); // the message file takes the chosen file's encoding
        QCOMPARE(fileBytes(db(QStringLiteral("send.txt"))),
                 QByteArray::fromHex("fffefbc6c0c910ac90c70d000a0058b430caa0b0"));

        TfmMain& again = freshWindow();
        QCOMPARE(again.message().mmSend->toPlainText(), QStringLiteral("웻지감자\n둘쨰날"));
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("sms/folder.txt"))));
        m_platform->nextFileName = m_dir.filePath(QStringLiteral("sms/folder.txt"));
        QTest::mouseClick(again.message().bnSMSFileOpen, Qt::LeftButton);
        QCOMPARE(m_platform->messages.size(), 1);
        QCOMPARE(again.message().mmSend->toPlainText(), QString());
    }

    // The memo area: the add rule, add, select, delete; the phrases and the
    // message come back after a close and a new start, a two-line phrase as two.
    void phrasesAcrossARestart() {
        TfmMain& m = freshWindow();
        CallPanel& c = m.call();
        QVERIFY(!c.bnAddToCall->isEnabled());
        QVERIFY(!c.bnDeleteToCall->isEnabled());
        QCOMPARE(c.bnAddToCall->toolTip(), QStringLiteral("현재 문자를 리스트에 추가하기"));
        QCOMPARE(c.bnDeleteToCall->toolTip(), QStringLiteral("현재 문자를 리스트에서 삭제하기"));

        c.mmCall->setPlainText(QStringLiteral("Call back Monday"));
        QVERIFY(c.bnAddToCall->isEnabled());
        QTest::mouseClick(c.bnAddToCall, Qt::LeftButton);
        QCOMPARE(c.phrases(), QStringList{QStringLiteral("Call back Monday")});
        QCOMPARE(c.cbCall->currentIndex(), -1);
        QVERIFY(!c.bnAddToCall->isEnabled());
        c.mmCall->setPlainText(QStringLiteral("CALL BACK monday"));
        QVERIFY(!c.bnAddToCall->isEnabled());
        c.mmCall->setPlainText(QStringLiteral("웻지감자\n둘쨰날"));
        QTest::mouseClick(c.bnAddToCall, Qt::LeftButton);
        c.mmCall->setPlainText(QStringLiteral("지울 문구"));
        QTest::mouseClick(c.bnAddToCall, Qt::LeftButton);
        QCOMPARE(c.cbCall->count(), 3);

        // Select replaces the memo and allows delete; delete clears the selection.
        c.cbCall->setCurrentIndex(0);
        emit c.cbCall->activated(0);
        QCOMPARE(c.mmCall->toPlainText(), QStringLiteral("Call back Monday"));
        QVERIFY(c.bnDeleteToCall->isEnabled());
        QVERIFY(!c.bnAddToCall->isEnabled());
        c.cbCall->setCurrentIndex(2);
        emit c.cbCall->activated(2);
        QTest::mouseClick(c.bnDeleteToCall, Qt::LeftButton);
        QCOMPARE(c.phrases(),
                 (QStringList{QStringLiteral("Call back Monday"), QStringLiteral("웻지감자\n둘쨰날")}));
        QCOMPARE(c.cbCall->currentIndex(), -1);
        QCOMPARE(c.cbCall->currentText(), QString());
        QVERIFY(!c.bnDeleteToCall->isEnabled());
        QCOMPARE(c.mmCall->toPlainText(), QStringLiteral("지울 문구"));

        m.message().mmSend->setPlainText(QStringLiteral("첫 줄\n둘째 줄\n셋째 줄"));
        closeWindow();
        QCOMPARE(
            fileBytes(db(QStringLiteral("note.txt"))),
            QByteArray::fromHex("43616c6c206261636b204d6f6e6461790d0a9f87c1f6b0a8c0da0d0ab5d1a48ab3af0d0a"));
        QCOMPARE(fileBytes(db(QStringLiteral("send.txt"))),
                 QByteArray::fromHex("c3b920c1d90d0ab5d1c2b020c1d90d0abcc2c2b020c1d9"));

        TfmMain& again = freshWindow();
        QCOMPARE(again.call().phrases(), (QStringList{QStringLiteral("Call back Monday"),
                                                      QStringLiteral("웻지감자"), QStringLiteral("둘쨰날")}));
        QCOMPARE(again.call().mmCall->toPlainText(), QString());
        QCOMPARE(again.message().mmSend->toPlainText(), QStringLiteral("첫 줄\n둘째 줄\n셋째 줄"));
        QCOMPARE(again.message().lbMsgDown->text(), QStringLiteral("23 · SMS"));

        // Deleting every phrase leaves a file of 0 bytes.
        for (int i = again.call().cbCall->count() - 1; i >= 0; --i) {
            again.call().cbCall->setCurrentIndex(i);
            emit again.call().cbCall->activated(i);
            QTest::mouseClick(again.call().bnDeleteToCall, Qt::LeftButton);
        }
        closeWindow();
        QCOMPARE(fileBytes(db(QStringLiteral("note.txt"))), QByteArray());
    }

    // A phrase is copied when the agent chooses it in the drop-down, also the
    // same phrase a second time after the memo was edited; the program's own
    // changes of the list (loading, adding, deleting) never touch the memo.
    void phraseChosenInTheDropDown() {
        TfmMain& m = freshWindow();
        CallPanel& c = m.call();
        c.setPhrases({QStringLiteral("웻지감자 할인"), QStringLiteral("똠 재통화")});
        c.mmCall->setPlainText(QStringLiteral("쓰던 메모"));
        c.setPhrases({QStringLiteral("똠 재통화"), QStringLiteral("웻지감자 할인")});
        QCOMPARE(c.mmCall->toPlainText(), QStringLiteral("쓰던 메모"));

        c.cbCall->setCurrentIndex(1);
        emit c.cbCall->activated(1);
        QCOMPARE(c.mmCall->toPlainText(), QStringLiteral("웻지감자 할인"));
        QTest::keyClicks(c.mmCall, QStringLiteral(" 2pm"));
        emit c.cbCall->activated(1); // the same phrase again: the memo is replaced again
        QCOMPARE(c.mmCall->toPlainText(), QStringLiteral("웻지감자 할인"));
        QVERIFY(c.bnDeleteToCall->isEnabled());

        QTest::mouseClick(c.bnDeleteToCall, Qt::LeftButton);
        QCOMPARE(c.mmCall->toPlainText(), QStringLiteral("웻지감자 할인"));
        QCOMPARE(c.cbCall->currentIndex(), -1);
        QVERIFY(!c.bnDeleteToCall->isEnabled());
    }

    // After a result empties the customer panel the general button update
    // still allows sending; a message without a recipient is refused and told.
    void noRecipient() {
        TfmMain& m = freshWindow();
        MessagePanel& p = m.message();
        feed(QStringLiteral("reqdata"), {QString(), QStringLiteral("01049382716")});
        p.mmSend->setPlainText(QStringLiteral("둘쨰날 방문 안내"));
        feed(QStringLiteral("offhook"), {});
        feed(QStringLiteral("idle"), {});
        const qsizetype atResult = m_sim->received().size();
        QTest::mouseClick(m.call().bn[4], Qt::LeftButton); // "결번": the panel empties
        QCOMPARE(m.customer().et[0]->text(), QString());
        QVERIFY(p.bnSendSMS->isEnabled());
        QTRY_COMPARE(m_sim->received().size(), atResult + 1); // the result itself
        const qsizetype before = m_sim->received().size();
        m_platform->messages.clear();
        QTest::mouseClick(p.bnSendSMS, Qt::LeftButton);
        QTest::mouseClick(p.bnSendMMS, Qt::LeftButton);
        QCOMPARE(m_platform->messages.size(), 2);
        QVERIFY(m_platform->messages.at(0).contains(QStringLiteral("받는 사람의 전화번호가 없어")));
        QCOMPARE(m_platform->notes, QStringList());
        const QString marker = LinkMessage::make(QStringLiteral("marker")).toText();
        m.linkClient()->write(marker);
        QTRY_COMPARE(m_sim->received().size(), before + 1);
        QCOMPARE(m_sim->received().constLast(), marker);
    }

    // A first showing that stopped at the database step read nothing, so the
    // close writes nothing over the stored files.
    void unloadedFilesKeptAtClose() {
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("db"))));
        QVERIFY(writeFileBytes(db(QStringLiteral("note.txt")), "kept\r\n"));
        QVERIFY(writeFileBytes(db(QStringLiteral("send.txt")), "kept too"));
        closeWindow();
        auto* main = new TfmMain(m_session);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QTRY_VERIFY_WITH_TIMEOUT(main->databaseAnswered(), 10000);
        QVERIFY(!main->databaseReady());
        QCOMPARE(main->call().cbCall->count(), 0);
        main->message().mmSend->setPlainText(QStringLiteral("typed"));
        main->close();
        delete main;
        QCOMPARE(fileBytes(db(QStringLiteral("note.txt"))), QByteArray("kept\r\n"));
        QCOMPARE(fileBytes(db(QStringLiteral("send.txt"))), QByteArray("kept too"));
        QCOMPARE(m_platform->messages, QStringList());
    }

    // A phrase file that cannot be replaced: reported once, the message file
    // still written, and the window closes.
    void failedWriteReported() {
        TfmMain& m = freshWindow();
        m.message().mmSend->setPlainText(QStringLiteral("메시지"));
        QVERIFY(QDir().mkpath(db(QStringLiteral("note.txt/inside"))));
        closeWindow();
        QCOMPARE(m_platform->messages.size(), 1);
        QVERIFY(m_platform->messages.at(0).contains(QStringLiteral("note.txt")));
        QCOMPARE(fileBytes(db(QStringLiteral("send.txt"))), QByteArray::fromHex("b8debdc3c1f6"));
        QDir(db(QStringLiteral("note.txt"))).removeRecursively();
    }
};

QTEST_MAIN(TestMessagesWindow)
#include "test_messages_window.moc"
