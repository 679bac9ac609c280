// The window-size button's rule, the fitting of the window and its right
// panel to the screen, and the help address.
#include "app/HelpAddress.h"
#include "app/WindowGeometry.h"

#include <QTest>

using namespace WindowGeometry;

// Every check calls a free helper with plain numbers or strings; no window is shown.
class TestDesktopRules : public QObject {
    Q_OBJECT

private slots:
    // Each row is one press: the caption before it, the panel and screen
    // widths, and where the window goes.
    void sizeButton_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("panel");
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("nextCaption");
        QTest::addColumn<int>("nextImage");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("width");
        QTest::addColumn<QRect>("fullBefore"); // left and width of the full window; empty: none
        // Pressing while the caption is full goes compact, and pressing while it is compact goes
        // full; the returned face carries the caption and image for the mode just entered.
        const QString full = QStringLiteral("최소화면");
        const QString compact = QStringLiteral("최대화면");
        // The compact width is the panel plus 20, set against the right edge: 470+20=490 at left
        // 1920-490=1430.
        QTest::newRow("1920, panel 470: compact") << full << 470 << 1920 << compact << 0 << 1430 << 490 << QRect();
        // Full leaves a 50 margin on each side: 1920-100=1820 at left 50.
        QTest::newRow("1920: back to full") << compact << 470 << 1920 << full << 1 << 50 << 1820 << QRect();
        QTest::newRow("panel widened to 600") << full << 600 << 1920 << compact << 0 << 1300 << 620 << QRect();
        QTest::newRow("1366: compact") << full << 470 << 1366 << compact << 0 << 876 << 490 << QRect();
        QTest::newRow("1366: full, odd margin") << compact << 470 << 1366 << full << 1 << 50 << 1266 << QRect();
        QTest::newRow("1025: full rounds toward zero") << compact << 470 << 1025 << full << 1 << 50 << 925 << QRect();
        // Any caption other than the full one is taken as compact, so the press goes to full.
        QTest::newRow("any other caption is compact")
            << QStringLiteral("x") << 470 << 1024 << full << 1 << 50 << 924 << QRect();
        // When the screen is narrower than the compact width, the window takes the whole screen
        // from left 0.
        QTest::newRow("screen narrower than the panel") << full << 600 << 500 << compact << 0 << 0 << 500 << QRect();
        // Back to where the full window stood, whatever the formula would say.
        QTest::newRow("1920: back to 95 %") << compact << 470 << 1920 << full << 1 << 48 << 1824
                                          << QRect(48, 0, 1824, 1);
        // A stored full place is used as given (left 34, width 1297), even with a different panel
        // width.
        QTest::newRow("1366: back to 95 %") << compact << 600 << 1366 << full << 1 << 34 << 1297
                                          << QRect(34, 0, 1297, 1);
        // The stored place ends at 34+1297=1331, past a 1280 screen, so the window falls back to
        // the whole screen from 0.
        QTest::newRow("full place wider than the screen now") << compact << 470 << 1280 << full << 1 << 0
                                                             << 1280 << QRect(34, 0, 1297, 1);
        // The stored place matters only when going to full; going compact still gives 1430 and
        // 490.
        QTest::newRow("going compact ignores it") << full << 470 << 1920 << compact << 0 << 1430 << 490
                                                 << QRect(48, 0, 1824, 1);
    }
    void sizeButton() {
        QFETCH(QString, caption);
        QFETCH(int, panel);
        QFETCH(int, screen);
        QFETCH(QString, nextCaption);
        QFETCH(int, nextImage);
        QFETCH(int, left);
        QFETCH(int, width);
        QFETCH(QRect, fullBefore);
        // A rect with width and height 1 stands for a stored place, and only its left and width
        // are read; a default QRect is empty and means there is none.
        const std::optional<FullPlace> before =
            fullBefore.isEmpty() ? std::nullopt : std::optional<FullPlace>(FullPlace{fullBefore.left(), fullBefore.width()});
        const SizeChange change = winSizeChange(caption, panel, screen, before);
        const SizeButtonFace face = sizeButtonFace(change.mode);
        QCOMPARE(face.caption, nextCaption);
        QCOMPARE(face.imageIndex, nextImage);
        QCOMPARE(change.left, left);
        QCOMPARE(change.width, width);
        QCOMPARE(modeOfCaption(face.caption), change.mode); // the caption records the mode
    }

    void fitOnScreen_data() {
        QTest::addColumn<QRect>("wanted");
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QRect>("fitted");
        QTest::newRow("already on screen")
            << QRect(48, 72, 1824, 936) << QSize(1920, 1080) << QRect(48, 72, 1824, 936);
        // Too wide: the width is cut to the screen's 1024 and the left moves to 0, while the top
        // stays.
        QTest::newRow("too wide, centred off the left edge")
            << QRect(-60, 10, 1144, 700) << QSize(1024, 768) << QRect(0, 10, 1024, 700);
        // Too high: the height is cut to 768 and the top moves to 0, while left 25 stays.
        QTest::newRow("too high") << QRect(25, -40, 972, 850) << QSize(1024, 768) << QRect(25, 0, 972, 768);
        // 900+400=1300 passes 1280, so left moves to 880; 700+300=1000 fits in 1024, so the top
        // stays.
        QTest::newRow("hanging over the right and bottom")
            << QRect(900, 700, 400, 300) << QSize(1280, 1024) << QRect(880, 700, 400, 300);
    }
    void fitOnScreen() {
        QFETCH(QRect, wanted);
        QFETCH(QSize, screen);
        QFETCH(QRect, fitted);
        QCOMPARE(WindowGeometry::fitOnScreen(wanted, screen), fitted);
    }

    // Room is the splitter's width less its handle; left and right minimums
    // as the window's parts ask.
    void rightPanelWidth_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("room");
        QTest::addColumn<int>("shown");
        // The stored width is shown unchanged while the room still leaves the left part its
        // minimum.
        QTest::newRow("stored 600 on a 1280 screen") << 600 << 1200 << 600;
        QTest::newRow("stored 470 on a 1024 screen") << 470 << 950 << 470;
        // With 950 of room and a left minimum of 200, the panel gets at most 950-200=750.
        QTest::newRow("too wide: the left part keeps its minimum") << 900 << 950 << 750;
        // When the room cannot hold both minimums, the panel's own minimum of 300 wins.
        QTest::newRow("narrower than the panel's minimum") << 600 << 400 << 300;
    }
    void rightPanelWidth() {
        QFETCH(int, stored);
        QFETCH(int, room);
        QFETCH(int, shown);
        // 200 is the left part's minimum and 300 the right panel's, as the rows above assume.
        QCOMPARE(WindowGeometry::rightPanelWidth(stored, room, 200, 300), shown);
    }

    void rightPanelWidthToStore() {
        // When the shown width equals the width the screen allowed, the stored 900 is kept so a
        // wider screen can show it again; any other shown width counts as a drag and is stored.
        QCOMPARE(WindowGeometry::rightPanelWidthToStore(900, 750, 750), 900); // narrowed by the screen only
        QCOMPARE(WindowGeometry::rightPanelWidthToStore(900, 750, 640), 640); // dragged by the agent
        QCOMPARE(WindowGeometry::rightPanelWidthToStore(600, 600, 600), 600);
    }

    void helpAddress_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("address");
        const QString host = QStringLiteral("help.example.kr");
        // The manual's file name is the executable's name with its last extension replaced by pdf,
        // placed under a fixed path on the given host.
        QTest::newRow("Windows executable")
            << host << QStringLiteral("C:/Apps/Quorvel/Quorvel.exe")
            << QStringLiteral("http://help.example.kr/help/zarn/manual/r8/Quorvel.pdf");
        QTest::newRow("renamed") << host << QStringLiteral("/opt/q/Console2.exe")
                                 << QStringLiteral("http://help.example.kr/help/zarn/manual/r8/Console2.pdf");
        QTest::newRow("no extension")
            << host << QStringLiteral("/usr/bin/quorvel")
            << QStringLiteral("http://help.example.kr/help/zarn/manual/r8/quorvel.pdf");
        // Only the part after the last dot is dropped.
        QTest::newRow("several dots: the last one goes")
            << host << QStringLiteral("/x/Quorvel.r8.1.exe")
            << QStringLiteral("http://help.example.kr/help/zarn/manual/r8/Quorvel.r8.1.pdf");
        // Dots in folder names do not count; only the file name is used.
        QTest::newRow("a dot in the folder only")
            << host << QStringLiteral("/home/a.b/quorvel")
            << QStringLiteral("http://help.example.kr/help/zarn/manual/r8/quorvel.pdf");
        // Hangul is UTF-8 percent-encoded and the blank and hash are escaped, which toEncoded
        // shows.
        QTest::newRow("blank, hash and Hangul are encoded")
            << host << QStringLiteral("/x/상담 #2.exe")
            << QStringLiteral("http://help.example.kr/help/zarn/manual/r8/%EC%83%81%EB%8B%B4%20%232.pdf");
        // A host with a port is kept as written.
        QTest::newRow("host with a port")
            << QStringLiteral("127.0.0.1:8080") << QStringLiteral("/x/Quorvel.exe")
            << QStringLiteral("http://127.0.0.1:8080/help/zarn/manual/r8/Quorvel.pdf");
    }
    void helpAddress() {
        QFETCH(QString, host);
        QFETCH(QString, executable);
        QFETCH(QString, address);
        const QUrl url = HelpAddress::manualUrl(host, executable);
        // The helper must give a valid URL for every row before its encoded text is compared.
        QVERIFY(url.isValid());
        QCOMPARE(QString::fromLatin1(url.toEncoded()), address);
    }
};

QTEST_GUILESS_MAIN(TestDesktopRules)
#include "test_desktop_rules.moc"
