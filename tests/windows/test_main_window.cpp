#include "widgets/ErrorReport.h"
#include "app/Main.h"
#include "app/WindowGeometry.h"
#include "panels/CallPanel.h"
#include "panels/CustomerPanel.h"
#include "panels/HistoryArea.h"
#include "panels/MessagePanel.h"
#include "panels/TopBar.h"
#include "widgets/ResultButton.h"
#include "app/Program.h"
#include "app/Translations.h"
#include "panels/NumberPastLine.h"
#include "widgets/ElidedLabel.h"
#include <QImage>
#include <QLayout>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QHelpEvent>
#include <QRadioButton>
#include <QToolButton>
#include <QToolTip>
#include <QScopeGuard>
#include "support/FixedClock.h"
#include "support/TestPlatform.h"
#include "dialogs/ViewPhone.h"
#include "support/ClosedPort.h"
#include "util/AgentSession.h"
#include "util/ConsoleNotices.h"
#include "widgets/NoticeBar.h"
#include "link/LinkClient.h"
#include "util/IniFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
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

    // Without the company database the window still opens, with no folders
    // made and the link never started; it says so in a bar, not in boxes:
    // every automatic attempt waits longer and only moves the bar's
    // countdown on, and F9 tries again at once.
    void databaseUnreachable() {
        TestPlatform platform;
        TfmMain main(m_session);
        main.setRetrySecondMs(5); // a countdown of 5 s takes 25 ms
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(main.shownOnce());
        QTRY_VERIFY_WITH_TIMEOUT(main.databaseAnswered(), 10000);
        QVERIFY(!main.databaseReady());
        NoticeBar& bar = main.databaseBar();
        QVERIFY(bar.isVisible());
        QVERIFY2(bar.text().startsWith(ConsoleNotices::databaseFailed(main.databaseAddress(), QString())),
                 qPrintable(bar.text()));
        // Refused at once by a closed port: 5, 10, 20, 40 s later the next ones.
        QTRY_VERIFY_WITH_TIMEOUT(bar.text().endsWith(ConsoleNotices::retryIn(40)), 10000);
        QVERIFY(platform.messages.isEmpty());
        QVERIFY(!QDir(m_dir.filePath(QStringLiteral("db"))).exists());
        QCOMPARE(main.topBar().ledServer->property("ledColor").value<QColor>(), QColor(0xC0, 0xC0, 0xC0));
        // The buttons still follow the rule: with the phone logged out no call,
        // result or message button can be pressed, by mouse or key.
        QCOMPARE(main.callState().CallStatus, csNone);
        for (QPushButton* b : {main.call().bnCallStart, main.call().bnCallBreak, main.call().bnCallDial,
                               main.call().bnCallHangup, main.call().bn[0], main.call().bn[5],
                               main.message().bnSendSMS, main.message().bnSendMMS})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        QCOMPARE(main.linkClient()->state(), LinkClient::State::Inactive); // the link was never started
        // Seconds of normal length from the next failure on; the wait stays
        // at its longest. F9 tries at once, so the countdown starts again.
        main.setRetrySecondMs(1000);
        QTRY_VERIFY_WITH_TIMEOUT(bar.text().endsWith(ConsoleNotices::retryIn(59)), 10000);
        QVERIFY(main.canReconnect());
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QTest::keyClick(main.call().mmCall, Qt::Key_F9);
        QTRY_VERIFY_WITH_TIMEOUT(bar.text().endsWith(ConsoleNotices::retryIn(60)), 5000);
        QCOMPARE(main.linkClient()->state(), LinkClient::State::Inactive);
        QVERIFY(platform.messages.isEmpty());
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

    // On narrow screens the window lies wholly on the screen and the right
    // panel keeps a stored width the screen leaves room for; where it does
    // not, the panel narrows for this run and the stored width survives.
    void narrowScreens_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("shown");
        QTest::newRow("1024x768") << QSize(1024, 768) << 600;
        QTest::newRow("1280x1024") << QSize(1280, 1024) << 600;
        QTest::newRow("1366x768") << QSize(1366, 768) << 600;
        QTest::newRow("640x480: narrower than left part and panel") << QSize(640, 480) << -1;
    }
    void narrowScreens() {
        QFETCH(QSize, screen);
        QFETCH(int, shown);
        TestPlatform platform;
        platform.setScreenSize(screen);
        {
            IniFile ini(m_session.settingsFile());
            ini.writeInteger(QStringLiteral("RightWin"), QStringLiteral("width"), 600);
            QVERIFY(ini.save());
        }
        TfmMain main(m_session);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        main.ReadToIni(); // no database here: the first showing stops before the settings
        QApplication::processEvents();
        if (shown < 0) {
            // What the screen leaves beside the left part's minimum, never below the panel's own.
            const int room = main.splitter->width() - main.splitter->handleWidth();
            shown = qMax(room - TfmMain::kLeftMinimumWidth, main.pnRight->minimumWidth());
            QVERIFY(shown < 600);
        } else {
            QVERIFY2(QRect(QPoint(0, 0), screen).contains(main.frameGeometry()),
                     qPrintable(QStringLiteral("%1,%2 %3x%4")
                                    .arg(main.x())
                                    .arg(main.y())
                                    .arg(main.width())
                                    .arg(main.height())));
        }
        QCOMPARE(main.pnRight->width(), shown);
        // The outgoing calls' filter bar never loses its right end: where the
        // left part is too narrow it scrolls sideways to "결과수정".
        main.history().PageControl->setCurrentIndex(1);
        QApplication::processEvents();
        auto* holder = qobject_cast<QScrollArea*>(
            main.findChild<QScrollArea*>(QStringLiteral("pnFilter_Called_scroll")));
        QVERIFY(holder);
        holder->ensureWidgetVisible(main.history().bnEdit_Called, 0, 0);
        const QRect button(main.history().bnEdit_Called->mapTo(holder->viewport(), QPoint(0, 0)),
                           main.history().bnEdit_Called->size());
        QVERIFY(holder->viewport()->rect().contains(button));
        QVERIFY(main.history().G1_Called->height() > 100);
        QVERIFY(main.WriteToIni());
        const IniFile back(m_session.settingsFile());
        QCOMPARE(back.readInteger(QStringLiteral("RightWin"), QStringLiteral("width"), 0), 600);
        QFile::remove(m_session.settingsFile());
    }

    // The window-size button, pressed as the agent does: compact puts the
    // right panel plus 20 at the screen's right edge, full takes the screen
    // less 100 centred; height and top stay, the right panel keeps its width.
    void sizeButton_data() {
        QTest::addColumn<int>("panel");
        QTest::addColumn<int>("compactWidth");
        QTest::addColumn<int>("compactLeft");
        QTest::newRow("panel 470") << 470 << 490 << 1430;
        QTest::newRow("splitter moved to 600") << 600 << 620 << 1300;
    }
    void sizeButton() {
        QFETCH(int, panel);
        QFETCH(int, compactWidth);
        QFETCH(int, compactLeft);
        TestPlatform platform;
        platform.setScreenSize(QSize(1920, 1080));
        TfmMain main(m_session);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        const int total = main.splitter->width() - main.splitter->handleWidth();
        main.splitter->setSizes({total - panel, panel});
        QApplication::processEvents();
        const int top = main.geometry().top();
        const int height = main.height();
        struct Step {
            int width, left;
            const char* caption;
            int image;
        };
        // Back from compact, the window takes again the place it had when
        // full: 95 % of the screen, centred (1824 at 48).
        const QRect full = main.geometry();
        QCOMPARE(full.width(), 1824);
        for (const Step& step :
             {Step{compactWidth, compactLeft, "최대화면", 0}, Step{full.width(), full.left(), "최소화면", 1},
              Step{compactWidth, compactLeft, "최대화면", 0}}) {
            QTest::mouseClick(main.bnWinSizeChange, Qt::LeftButton);
            QTRY_COMPARE(main.geometry(), QRect(step.left, top, step.width, height));
            QCOMPARE(main.bnWinSizeChange->text(), QString::fromUtf8(step.caption));
            QCOMPARE(main.bnWinSizeChange->property("imageIndex").toInt(), step.image);
            QCOMPARE(main.pnRight->width(), panel);
            // Compact shows the right panel only: no strip of the history.
            QCOMPARE(main.pnLeft->isVisible(), step.image == 1);
            QCOMPARE(main.call().mmCall->isVisible(), true);
        }
        // Without a full place to go back to, full is the screen less 100, centred.
        const WindowGeometry::SizeChange fallback =
            WindowGeometry::winSizeChange(QStringLiteral("최대화면"), panel, 1920);
        QCOMPARE((QList<int>{int(fallback.mode == WindowGeometry::SizeMode::Full), fallback.left, fallback.width}),
                 (QList<int>{1, 50, 1820}));
        // The mode is not stored: a new window starts full.
        TfmMain again(m_session);
        QCOMPARE(again.bnWinSizeChange->text(), QStringLiteral("최소화면"));
    }

    // Compact and back, any number of times, leaves the window exactly as it
    // was: its place and size, every button's width, the picture itself;
    // the result buttons show their whole captions and the number search
    // box stays clear of the tally.
    void compactRoundTripLeavesWindowAsItWas_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("panel");
        QTest::newRow("1366x768") << QSize(1366, 768) << 470;
        QTest::newRow("1366x768, panel 600") << QSize(1366, 768) << 600;
        QTest::newRow("1920x1080") << QSize(1920, 1080) << 470;
    }
    void compactRoundTripLeavesWindowAsItWas() {
        QFETCH(QSize, screen);
        QFETCH(int, panel);
        // The console's own font, so that the widths are those the agent sees.
        const QFont font = QApplication::font();
        ApplyConsoleFont(*qApp);
        const auto restoreFont = qScopeGuard([&font] { QApplication::setFont(font); });
        TestPlatform platform;
        platform.setScreenSize(screen);
        TfmMain main(m_session);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        const int total = main.splitter->width() - main.splitter->handleWidth();
        main.splitter->setSizes({total - panel, panel});
        main.call().setPhoneResultCaptions(
            {QStringLiteral("상담완료"), QStringLiteral("재통화"), QStringLiteral("관심없음"), QStringLiteral("가망고객")});
        main.topBar().showTally(QStringLiteral("오늘 통화 128건 · 상담완료 40 · 재통화 31 · 관심없음 22 · 가망고객 19 · "
                                               "결번 9 · 부재 7 · 평균 상담 2분 41초"));
        QApplication::processEvents();

        const auto snapshot = [&main] {
            QStringList parts{QStringLiteral("window %1,%2 %3x%4")
                                  .arg(main.x())
                                  .arg(main.y())
                                  .arg(main.width())
                                  .arg(main.height()),
                              QStringLiteral("pnRight %1").arg(main.pnRight->width())};
            for (QPushButton* b : main.pnRight->findChildren<QPushButton*>())
                if (b->isVisible()) // what the agent sees
                    parts << QStringLiteral("%1 %2,%3 %4").arg(b->objectName()).arg(b->x()).arg(b->y()).arg(b->width());
            for (QWidget* w : {static_cast<QWidget*>(main.topBar().lbTally),
                               static_cast<QWidget*>(main.topBar().etNumberSearch)})
                parts << QStringLiteral("%1 %2,%3 %4").arg(w->objectName()).arg(w->x()).arg(w->y()).arg(w->width());
            return parts;
        };
        const auto checkFaces = [&main] {
            for (int tag = 1; tag <= 6; ++tag) {
                const ResultButton* b = main.call().resultButton(tag);
                QVERIFY2(b->shownText() == b->text(), qPrintable(b->objectName() + u' ' + b->shownText()));
            }
            const QRect tally(main.topBar().lbTally->geometry());
            const QRect search(main.topBar().etNumberSearch->geometry());
            QVERIFY2(!tally.intersects(search), qPrintable(QStringLiteral("tally %1+%2, search %3+%4")
                                                               .arg(tally.x())
                                                               .arg(tally.width())
                                                               .arg(search.x())
                                                               .arg(search.width())));
            QVERIFY(main.topBar().rect().contains(main.topBar().bnHelp->geometry()));
        };
        checkFaces();
        const QStringList before = snapshot();
        const QImage pictureBefore = main.grab().toImage();
        for (int trip = 0; trip < 3; ++trip) {
            QTest::mouseClick(main.bnWinSizeChange, Qt::LeftButton);
            QTRY_VERIFY(!main.pnLeft->isVisible());
            QApplication::processEvents();
            checkFaces();
            QTest::mouseClick(main.bnWinSizeChange, Qt::LeftButton);
            QTRY_VERIFY(main.pnLeft->isVisible());
            // A window system may answer the resize a little later.
            QTRY_COMPARE(snapshot(), before);
            checkFaces();
        }
        const QImage pictureAfter = main.grab().toImage();
        if (pictureAfter != pictureBefore && qEnvironmentVariableIsSet("QUORVEL_KEEP_SHOTS")) {
            pictureBefore.save(QStringLiteral("/tmp/i26/before.png"));
            pictureAfter.save(QStringLiteral("/tmp/i26/after.png"));
        }
        QVERIFY(pictureAfter == pictureBefore);
    }

    // Texts longer than their place end in "…" and keep their whole text in
    // the tooltip: the agent's name, the tally, the past line, a long result
    // caption; nothing they hold pushes the bar's other controls aside.
    void longLinesEndInEllipsis() {
        TestPlatform platform;
        platform.setScreenSize(QSize(1366, 768));
        TfmMain main(m_session);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        const QString memo = QStringLiteral("웻지감자 사장님, 다음 주 화요일 오후 세 시 이후에 다시 전화 달라고 하심. "
                                            "배송 주소 변경 건 확인 필요, 둘쨰날 오전은 통화 불가");
        main.topBar().showUser(QStringLiteral("U0042"), QStringLiteral("김똠") + QString(60, QChar(u'가')));
        main.topBar().showTally(QStringLiteral("오늘 ") + memo);
        main.pastLine().setText(QStringLiteral("12회 · 최근 2026-12-12 14:03 상담완료 · ") + memo);
        main.call().setPhoneResultCaptions({QStringLiteral("상담 완료 후 다음 주 재통화 예약"), QStringLiteral("재통화"),
                                            QStringLiteral("관심없음"), QStringLiteral("가망고객")});
        QApplication::processEvents();

        struct Line {
            QWidget* widget;
            QString shown;
        };
        const QList<Line> lines{
            {main.topBar().lnUserInfor, static_cast<ElidedLabel*>(main.topBar().lnUserInfor)->shownText()},
            {main.topBar().lbTally, static_cast<ElidedLabel*>(main.topBar().lbTally)->shownText()},
            {&main.pastLine(), main.pastLine().shownText()},
            {main.call().bn[0], main.call().resultButton(1)->shownText()}};
        for (const Line& line : lines) {
            QVERIFY2(line.shown.endsWith(QChar(0x2026)), qPrintable(line.widget->objectName() + u' ' + line.shown));
            QVERIFY2(line.shown.size() > 1, qPrintable(line.widget->objectName()));
            // The whole text is the tooltip.
            QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), line.widget->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(line.widget, &help);
            QString whole = line.widget->toolTip();
            if (whole.isEmpty())
                whole = QToolTip::text();
            const QString text = line.widget->property("text").toString();
            QVERIFY2(whole.contains(text), qPrintable(line.widget->objectName() + u' ' + whole));
            QToolTip::hideText();
        }
        // Nothing of the top bar is pushed out or under another control.
        const QRect bar = main.topBar().rect();
        QVERIFY(bar.contains(main.topBar().bnHelp->geometry()));
        QVERIFY(!main.topBar().lbTally->geometry().intersects(main.topBar().etNumberSearch->geometry()));
        QVERIFY(!main.topBar().lnUserInfor->geometry().intersects(main.topBar().lbTally->geometry()));
        // A caption that fits is shown whole, with no tooltip of its own.
        QCOMPARE(main.call().resultButton(2)->shownText(), QStringLiteral("재통화"));
    }

    // The customer-list tab does nothing, so none of its controls looks as if it did.
    void firstTabControlsAreDisabled() {
        TestPlatform platform;
        TfmMain main(m_session);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QCOMPARE(main.history().PageControl->currentIndex(), 0);
        QWidget* bar = main.findChild<QWidget*>(QStringLiteral("pnFilter_UserData"));
        QVERIFY(bar);
        QStringList enabled;
        for (const char* name : {"bnSearch_CallData", "bnEdit_UserData", "bnDelete_UserData", "bnDone_UserData",
                                 "cbResult_UserData", "rbOpen_UserData", "rbAll_UserData"}) {
            auto* control = bar->findChild<QWidget*>(QLatin1String(name));
            QVERIFY2(control, name);
            if (control->isEnabled())
                enabled << control->objectName();
        }
        QCOMPARE(enabled, QStringList());
        // "미완료만 보기" still shows as the chosen one.
        QVERIFY(bar->findChild<QRadioButton*>(QStringLiteral("rbOpen_UserData"))->isChecked());
    }

    // The console speaks Korean whatever the system's language: the date
    // boxes' calendar names the month and weekdays in Korean and starts the
    // week on Sunday.
    void calendarsAreKorean() {
        const QLocale before;
        UseKoreanLocale();
        const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
        TestPlatform platform;
        TfmMain main(m_session);
        QCalendarWidget* calendar = main.history().dpCalledFrom->calendarWidget();
        QVERIFY(calendar);
        calendar->setCurrentPage(2026, 12);
        calendar->resize(calendar->sizeHint());
        QCOMPARE(calendar->firstDayOfWeek(), Qt::Sunday);
        auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
        auto* year = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"));
        QVERIFY(month && year);
        if (qEnvironmentVariableIsSet("QUORVEL_KEEP_SHOTS"))
            calendar->grab().save(QStringLiteral("/tmp/i26/calendar.png"));
        QCOMPARE(year->text() + u' ' + month->text(), QStringLiteral("2026년 12월"));
        month->parentWidget()->layout()->activate();
        QVERIFY(year->x() < month->x()); // the year first, as Korean writes it
        calendar->showNextMonth();
        QCOMPARE(year->text() + u' ' + month->text(), QStringLiteral("2027년 1월"));
        auto* days = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
        QVERIFY(days);
        QStringList names;
        for (int column = 0; column < days->model()->columnCount(); ++column)
            names << days->model()->data(days->model()->index(0, column)).toString();
        names.removeAll(QString());
        QCOMPARE(names, (QStringList{QStringLiteral("일"), QStringLiteral("월"), QStringLiteral("화"),
                                     QStringLiteral("수"), QStringLiteral("목"), QStringLiteral("금"),
                                     QStringLiteral("토")}));
    }

    // "사용설명" asks for the manual named after the running executable.
    void helpOpensManual() {
        TestPlatform platform;
        TfmMain main(m_session);
        QTest::mouseClick(main.topBar().bnHelp, Qt::LeftButton);
        QCOMPARE(platform.openedUrls.size(), 1);
        const QString name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
        QCOMPARE(platform.openedUrls.first().path(), QStringLiteral("/help/zarn/manual/r8/%1.pdf").arg(name));
        QCOMPARE(platform.openedUrls.first().scheme(), QStringLiteral("http"));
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
    // colon, a blank and the text, as the last line of the message box. More
    // of them within a few seconds add no line; later ones add one again.
    void unreadableLinkTextIsLogged() {
        TestPlatform platform;
        FixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(9, 5, 3, 7)));
        Clock::setInstance(&clock);
        TfmMain main(m_session);
        main.message().mmSend->setPlainText(QStringLiteral("보낼 문자"));
        for (const QString& text : {QStringLiteral("not json"), QStringLiteral("[1,2]"), QString()})
            main.WSClientMessage(nullptr, text);
        main.WSClientMessage(nullptr, QStringLiteral("{\"cmd\":7}")); // an object: not logged
        const QString logged = QStringLiteral("Connection.WriteData errorred(0)");
        QCOMPARE(main.message().mmSend->toPlainText().split(u'\n'),
                 (QStringList{QStringLiteral("보낼 문자"), QStringLiteral("09:05:03.007: ") + logged}));
        clock.set(clock.now().addSecs(6));
        main.WSClientMessage(nullptr, QStringLiteral("not json"));
        QCOMPARE(main.message().mmSend->toPlainText().split(u'\n').last(),
                 QStringLiteral("09:05:09.007: ") + logged);
        Clock::setInstance(nullptr);
    }

    // The default error report speaks Korean: our own errors as they are,
    // a library's English words only in brackets after a Korean sentence.
    // "내연락처" opens the contacts window, and a contact it hands over fills the
    // five customer fields through the panel, number as stored; the window stays open.
    // A two-line note is kept whole and shown on one line; a number loses
    // the characters its field cannot show.
    void contactHandOver() {
        TestPlatform platform;
        TfmMain main(m_session);
        auto* book = new TfmViewPhone(main.C1(), m_session.CurDir, &main);
        main.setViewPhone(book);
        main.customer().et[4]->setText(QStringLiteral("이전 메모"));
        bool opened = false;
        QStringList handedOver;
        QTimer::singleShot(0, book, [&] {
            opened = book->isVisible();
            emit book->customerChosen(QStringLiteral("01098765432"), QStringLiteral("웻지감자"),
                                      QStringLiteral("거래처"), QStringLiteral("서울 중구"), QString());
            QVERIFY(book->isVisible());
            for (int i = 0; i < 5; ++i)
                handedOver << main.customer().et[static_cast<size_t>(i)]->text();
            emit book->customerChosen(QStringLiteral("010\u200B9876\t5432") + QChar(0), QStringLiteral("똠"),
                                      QString(), QString(), QStringLiteral("첫 줄\r\n둘쨰날"));
            book->reject();
        });
        main.customer().bnViewPhone->click();
        QVERIFY(opened);
        const QStringList want{QStringLiteral("01098765432"), QStringLiteral("웻지감자"),
                               QStringLiteral("거래처"), QStringLiteral("서울 중구"), QString()};
        QCOMPARE(handedOver, want);
        QCOMPARE(main.customer().et[0]->text(), QStringLiteral("01098765432"));
        QCOMPARE(main.customer().et[4]->text(), QStringLiteral("첫 줄\r\n둘쨰날"));
        QCOMPARE(main.customer().et[4]->displayText().split(u' ', Qt::SkipEmptyParts),
                 (QStringList{QStringLiteral("첫"), QStringLiteral("줄"), QStringLiteral("둘쨰날")}));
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
