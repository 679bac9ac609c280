/*
 * Qt Test checks for the sign-in dialog TfmLogin and its field check CheckSignInFields. Each slot
 * ending in _data adds columns and rows, and QtTest then runs the slot of the same name once per
 * row, which reads the row back with QFETCH. The window tests build a TfmLogin on the shared
 * m_session, show it and wait until it is exposed before driving its widgets. The short-field test
 * also creates a TestPlatform and compares its messages list with the one expected message.
 */
#include "dialogs/Login.h"
#include "support/TestPlatform.h"
#include "util/AgentSession.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class TestLoginWindow : public QObject {
    Q_OBJECT

    AgentSession m_session; // the signed-in agent the windows are given

private slots:
    void checkOrder_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<int>("field"); // -1: passes
        QTest::addColumn<QString>("message");
        const QString idMsg = QStringLiteral("아이디를 입력하여 주십시오");
        const QString pwMsg = QStringLiteral("패스워드를 입력하여 주십시오");
        const QString phMsg = QStringLiteral("휴대폰번호를 입력하여 주십시오");
        // With every field empty only the id problem is expected, so the check reports one field
        // at a time, id before password before phone.
        QTest::newRow("all empty: id first") << ""
                                             << ""
                                             << "" << int(SignInProblem::Id) << idMsg;
        // Three characters fail for id and password and four pass, while the phone needs eleven
        // rather than ten; lengths are counted in characters, so four hangul letters pass.
        QTest::newRow("id of 3") << "abc"
                                 << "abcd"
                                 << "01012345678" << int(SignInProblem::Id) << idMsg;
        QTest::newRow("password of 3") << "abcd"
                                       << "abc"
                                       << "01012345678" << int(SignInProblem::Password) << pwMsg;
        QTest::newRow("phone of 10") << "abcd"
                                     << "abcd"
                                     << "0101234567" << int(SignInProblem::Phone) << phMsg;
        QTest::newRow("hangul id of 4 passes") << "상담직원"
                                               << "abcd"
                                               << "01012345678" << -1 << QString();
        // The hyphen makes this eleven characters, and the all-space row passes too, so these rows
        // expect the check to look at length only.
        QTest::newRow("hyphens count") << "abcd"
                                       << "abcd"
                                       << "010-1234567" << -1 << QString();
        QTest::newRow("spaces count") << "    "
                                      << "    "
                                      << "           " << -1 << QString();
    }
    void checkOrder() {
        QFETCH(QString, id);
        QFETCH(QString, password);
        QFETCH(QString, phone);
        QFETCH(int, field);
        QFETCH(QString, message);
        const auto problem = CheckSignInFields(id, password, phone);
        // A row with -1 fails if any problem is returned, and a row naming a field fails if none
        // is.
        QCOMPARE(problem.has_value(), field >= 0);
        if (problem) {
            // The enum is compared as int because the column stores int(SignInProblem).
            QCOMPARE(int(problem->field), field);
            QCOMPARE(problem->message, message);
        }
    }

    // A short field shows its message, takes the focus and keeps the dialog open.
    void shortFieldKeepsDialogOpen() {
        TestPlatform platform;
        TfmLogin login(m_session);
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        login.etId->setText(QStringLiteral("demo01"));
        login.etPassword->setText(QStringLiteral("demo1234"));
        // Only the phone is short (ten digits), so the message and the focus must move to it
        // although the focus starts on the id.
        login.etPhone->setText(QStringLiteral("0101234567"));
        login.etId->setFocus();
        login.bnOK->click();
        QCOMPARE(platform.messages, QStringList{QStringLiteral("휴대폰번호를 입력하여 주십시오")});
        QVERIFY(login.isVisible());
        // QTRY_COMPARE polls the event loop until the focus change arrives or the timeout ends.
        QTRY_COMPARE(QApplication::focusWidget(), login.etPhone);
        // The click leaves the result at 0, so the dialog was not accepted.
        QCOMPARE(login.result(), 0);
    }

    // Pasted text keeps only its first line in each sign-in field, as in a
    // Windows edit box; typed text around it stays.
    void pasteKeepsFirstLine_data() {
        QTest::addColumn<QString>("before"); // "|" marks the cursor
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("after");
        QTest::newRow("crlf") << "|"
                              << "abc\r\ndef"
                              << "abc|";
        QTest::newRow("lf, in the middle") << "x|y"
                                           << "abc\ndef\nghi"
                                           << "xabc|y";
        QTest::newRow("cr") << "|"
                            << "demo01\rdemo1234"
                            << "demo01|";
        // A clipboard that begins with a line break pastes nothing, so text and cursor stay as
        // they were.
        QTest::newRow("starts with a break") << "ab|"
                                             << "\r\nzz"
                                             << "ab|";
        QTest::newRow("one line") << "|"
                                  << "010-1234-5678"
                                  << "010-1234-5678|";
        QTest::newRow("hangul") << "|" << QStringLiteral("웻지감자\r\n둘쨰날") << QStringLiteral("웻지감자|");
    }
    void pasteKeepsFirstLine() {
        QFETCH(QString, before);
        QFETCH(QString, clipboard);
        QFETCH(QString, after);
        TfmLogin login(m_session);
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        // Each row is replayed on all three fields, each starting from the same text and cursor.
        for (QLineEdit* edit : {login.etId, login.etPassword, login.etPhone}) {
            // The text is before without the bar and the cursor sits at the bar's index: for "x|y"
            // the text is "xy" at 1, and pasting "abc\ndef\nghi" must give "xabcy" with the cursor
            // at 4.
            edit->setText(QString(before).remove(u'|'));
            edit->setCursorPosition(static_cast<int>(before.indexOf(u'|')));
            edit->setFocus();
            QApplication::clipboard()->setText(clipboard);
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(edit->text(), QString(after).remove(u'|'));
            QCOMPARE(edit->cursorPosition(), after.indexOf(u'|'));
        }
    }

    void layout() {
        TfmLogin login(m_session);
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        QCOMPARE(login.size(), QSize(228, 216));
        QCOMPARE(login.etPassword->echoMode(), QLineEdit::Password);
        QCOMPARE(login.cbSaveLogin->text(), QStringLiteral("계정정보 저장"));
        QCOMPARE(login.bnOK->width(), 70);
        // The pair sits centred in the dialog.
        const int left = login.bnOK->mapTo(&login, QPoint()).x();
        // Right gap is the dialog width minus the x of the Cancel button's right edge.
        const int right =
            login.width() - login.bnCancel->mapTo(&login, QPoint(login.bnCancel->width(), 0)).x();
        // The gaps may differ by up to 12 pixels; on failure both are printed.
        QVERIFY2(qAbs(left - right) <= 12, qPrintable(QStringLiteral("%1 vs %2").arg(left).arg(right)));
    }
};

// QTEST_MAIN creates the application and runs each private slot; the moc include is needed because
// the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestLoginWindow)
#include "test_login_window.moc"
