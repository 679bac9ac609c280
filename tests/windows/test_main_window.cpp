#include "app/ErrorReport.h"
#include "app/Main.h"
#include "app/WindowGeometry.h"
#include "panels/CallPanel.h"
#include "panels/CustomerPanel.h"
#include "panels/HistoryArea.h"
#include "panels/MessagePanel.h"
#include "panels/TopBar.h"
#include "platform/Clock.h"
#include "platform/TestPlatform.h"
#include "records/ViewPhone.h"
#include "support/ClosedPort.h"
#include "util/AgentSession.h"
#include "util/IniFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestMainWindow : public QObject {
    Q_OBJECT

    AgentSession m_session; // the signed-in agent the windows are given

    QTemporaryDir m_dir;
    QString m_oldDir;

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_oldDir = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        // No company database: the first showing stops at its first step.
        m_session.MyHost = QStringLiteral("127.0.0.1");
        qputenv("QUORVEL_DB_PORT", QByteArray::number(closedPort()));
    }
    void cleanupTestCase() { QDir::setCurrent(m_oldDir); }

    void gridHeightRule_data() {
        QTest::addColumn<int>("screenHeight");
        QTest::addColumn<int>("wanted");
        QTest::newRow("1080: 25 rows") << 1080 << 704;
        QTest::newRow("768: 22 rows") << 768 << 623;
        QTest::newRow("880: just fits 25") << 880 << 704;
        QTest::newRow("800: 23 rows") << 800 << 28 + 23 * 27 + 1;
    }
    void gridHeightRule() {
        QFETCH(int, screenHeight);
        QFETCH(int, wanted);
        QCOMPARE(WindowGeometry::wantedGridHeight(screenHeight, 28, 26), wanted);
    }

    // The created window gives the grid the wanted height, takes 95 % of the
    // screen's width and stands centred.
    void createdGeometry_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("wanted");
        QTest::newRow("1920x1080") << QSize(1920, 1080) << 704;
        QTest::newRow("1366x768") << QSize(1366, 768) << 623;
    }
    void createdGeometry() {
        QFETCH(QSize, screen);
        QFETCH(int, wanted);
        TestPlatform platform;
        platform.setScreenSize(screen);
        TfmMain main(m_session);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        main.history().PageControl->setCurrentIndex(1);
        QApplication::processEvents();
        QCOMPARE(main.width(), int(0.95 * screen.width()));
        QCOMPARE(main.geometry().y(), (screen.height() - main.height()) / 2);
        QVERIFY2(qAbs(main.history().G1_Called->height() - wanted) <= 1,
                 qPrintable(QStringLiteral("grid %1 window %2")
                                .arg(main.history().G1_Called->height())
                                .arg(main.height())));
        QCOMPARE(main.history().G1_Called->objectName(), QStringLiteral("G1_Called"));
    }

    // Without the company database the window still opens, silently, with no
    // folders made and the link never started.
    void databaseUnreachable() {
        TestPlatform platform;
        TfmMain main(m_session);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(main.shownOnce());
        QVERIFY(!main.databaseReady());
        QVERIFY(platform.messages.isEmpty());
        QVERIFY(!QDir(m_dir.filePath(QStringLiteral("db"))).exists());
        QCOMPARE(main.topBar().ledServer->property("ledColor").value<QColor>(), QColor(0xC0, 0xC0, 0xC0));
        QVERIFY(main.close());
        // The settings file is not touched by such a close.
        QVERIFY(!QFile::exists(m_session.settingsFile()));
    }

    void rightPanelWidthRoundTrip() {
        TestPlatform platform;
        {
            IniFile ini(m_session.settingsFile());
            ini.writeString(QStringLiteral("login"), QStringLiteral("user"), QStringLiteral("demo01"));
            ini.writeInteger(QStringLiteral("RightWin"), QStringLiteral("width"), 600);
            QVERIFY(ini.save());
        }
        TfmMain main(m_session);
        main.show(); // no database here: the first showing stops before the settings
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QCOMPARE(main.pnRight->width(), 470);
        main.ReadToIni();
        QApplication::processEvents();
        QCOMPARE(main.pnRight->width(), 600);

        const int total = main.splitter->width() - main.splitter->handleWidth();
        main.splitter->setSizes({total - 520, 520});
        QVERIFY(main.WriteToIni());
        const IniFile back(m_session.settingsFile());
        QCOMPARE(back.readInteger(QStringLiteral("RightWin"), QStringLiteral("width"), 0), 520);
        QCOMPARE(back.readString(QStringLiteral("login"), QStringLiteral("user")), QStringLiteral("demo01"));

        for (const char* bad : {"wide", "", "-5"}) {
            IniFile ini(m_session.settingsFile());
            ini.writeString(QStringLiteral("RightWin"), QStringLiteral("width"), QString::fromLatin1(bad));
            QVERIFY(ini.save());
            main.ReadToIni();
            QApplication::processEvents();
            QCOMPARE(main.pnRight->width(), 470);
        }
        QFile::remove(m_session.settingsFile());
    }

    void resizeKeepsButtonsEqual() {
        TestPlatform platform;
        TfmMain main(m_session);
        main.resize(1400, 760);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        main.resize(1500, 760);
        QApplication::processEvents();
        main.ReSizeButtons();
        const int w = main.call().bn[0]->width();
        for (QPushButton* b : {main.call().bn[1], main.call().bn[2], main.call().bn[3], main.call().bn[4],
                               main.call().bnCallStart, main.call().bnCallWorkout, main.call().bnCallBreak})
            QCOMPARE(b->width(), w);
        QVERIFY(main.call().bn[5]->width() >= w - 6);
    }

    // An unreadable link text leaves one log line: time with milliseconds, a
    // colon, a blank and the text, as the last line of the message box.
    void unreadableLinkTextIsLogged() {
        TestPlatform platform;
        FixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(9, 5, 3, 7)));
        Clock::setInstance(&clock);
        TfmMain main(m_session);
        main.message().mmSend->setPlainText(QStringLiteral("보낼 문자"));
        for (const QString& text : {QStringLiteral("not json"), QStringLiteral("[1,2]"), QString()})
            main.WSClientMessage(nullptr, text);
        main.WSClientMessage(nullptr, QStringLiteral("{\"cmd\":7}")); // an object: not logged
        const QStringList lines = main.message().mmSend->toPlainText().split(u'\n');
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.first(), QStringLiteral("보낼 문자"));
        QCOMPARE(lines.last(), QStringLiteral("09:05:03.007: Connection.WriteData errorred(0)"));
        Clock::setInstance(nullptr);
    }

    // The default error report speaks Korean: our own errors as they are,
    // a library's English words only in brackets after a Korean sentence.
    // "내연락처" opens the contacts window, and a contact it hands over fills the
    // five customer fields through the panel, number as stored; the window stays open.
    void contactHandOver() {
        TestPlatform platform;
        TfmMain main(m_session);
        auto* book = new TfmViewPhone(main.C1(), m_session.CurDir, &main);
        main.setViewPhone(book);
        main.customer().et[4]->setText(QStringLiteral("이전 메모"));
        bool opened = false;
        QTimer::singleShot(0, book, [&] {
            opened = book->isVisible();
            emit book->customerChosen(QStringLiteral("01098765432"), QStringLiteral("웻지감자"),
                                      QStringLiteral("거래처"), QStringLiteral("서울 중구"), QString());
            QVERIFY(book->isVisible());
            book->reject();
        });
        main.customer().bnViewPhone->click();
        QVERIFY(opened);
        const QStringList want{QStringLiteral("01098765432"), QStringLiteral("웻지감자"),
                               QStringLiteral("거래처"), QStringLiteral("서울 중구"), QString()};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(main.customer().et[static_cast<size_t>(i)]->text(), want[i]);
    }

    void errorReportIsKorean() {
        TestPlatform platform;
        QVERIFY(!RunGuarded(nullptr, [] { throw AppError(QStringLiteral("저장하지 못했습니다.")); }));
        QVERIFY(!RunGuarded(nullptr, [] { throw std::runtime_error("boom"); }));
        QVERIFY(RunGuarded(nullptr, [] {}));
        QCOMPARE(platform.messages, (QStringList{QStringLiteral("저장하지 못했습니다."),
                                                 QStringLiteral("처리 중 오류가 발생하였습니다.\n(boom)")}));
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
