/*
 * Tests how message boxes size and word their text, using QtTest. `BoxText::fit` is checked row by
 * row against a width and a line limit. The boxes `Platform` shows are checked from a zero-delay
 * timer that fires inside the modal box's own event loop; it reads what the box shows and then
 * closes it so the blocking call returns. Korean button texts, Qt's own Korean translation and the
 * merging of repeated notices on a window are checked on real widgets in the same way.
 */
#include "app/Translations.h"
#include "platform/BoxText.h"
#include "platform/Platform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QFontMetrics>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class TestBoxes : public QObject {
    Q_OBJECT

private slots:
    // What a box shows of a text: short texts whole; long lines cut to the
    // width, long texts to the number of lines, and then marked as cut.
    void fit_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<int>("shownLines");
        // A short text fits whole: one line, not cut.
        QTest::newRow("short") << u"저장하지 못했습니다."_s << 10 << false << 1;
        // Each CR LF counts as one break, so three lines; the uncut comparison below turns every
        // CR LF into LF first.
        QTest::newRow("few lines, CR LF") << u"첫 줄\r\n둘째 줄\r\n셋째 줄"_s << 10 << false << 3;
        // 80000 characters with no break still give one line, cut to the width.
        QTest::newRow("80 kB statement")
            << (u"UPDATE called SET note='"_s + QString(80000, u'가') + u"' WHERE Id=1;"_s) << 10 << true
            << 1;
        // 500 lines are cut down to the 10-line limit.
        QTest::newRow("many lines") << QString(u"줄\n"_s).repeated(500) << 10 << true << 10;
        // A single word with no spaces cannot wrap, yet it must still be cut to the width.
        QTest::newRow("one long word") << QString(3000, u'x') << 10 << true << 1;
    }
    void fit() {
        QFETCH(QString, text);
        QFETCH(int, maxLines);
        QFETCH(bool, cut);
        QFETCH(int, shownLines);
        const QFontMetrics metrics(QApplication::font());
        const int maxWidth = 400;
        const BoxText::Fitted fitted = BoxText::fit(text, metrics, maxWidth, maxLines);
        QCOMPARE(fitted.cut, cut);
        const QStringList lines = fitted.shown.split(u'\n');
        QCOMPARE(lines.size(), shownLines);
        // Every shown line, cut or not, must be no wider than the 400 pixels.
        for (const QString& line : lines)
            QVERIFY(metrics.horizontalAdvance(line) <= maxWidth);
        // Only an uncut text must come back unchanged.
        if (!cut)
            QCOMPARE(fitted.shown, QString(text).replace(u"\r\n"_s, u"\n"_s));
    }

    // The real box of a failed 80 kB statement fits on the screen, shows the
    // text as plain text and keeps the whole of it under its details.
    void longStatementBoxFitsTheScreen() {
        const QString statement =
            u"UPDATE called SET note='<b>"_s + QString(80000, u'가') + u"</b>' WHERE Id=1;"_s;
        QSize boxSize;
        QRect room;
        QString details;
        Qt::TextFormat format = Qt::AutoText;
        // `showMessage` blocks, so this timer runs inside the box's loop, where
        // `activeModalWidget` is the box. With no box, `boxSize` stays invalid and the check after
        // the call fails. `accept` closes the box so the call returns.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // The box is laid out before its frame is measured.
            box->adjustSize();
            boxSize = box->frameGeometry().size();
            room = box->screen()->availableGeometry();
            details = box->detailedText();
            format = box->textFormat();
            box->accept();
        });
        Platform::instance().showMessage(nullptr, statement);
        QVERIFY(boxSize.isValid());
        QVERIFY2(boxSize.width() <= room.width() && boxSize.height() <= room.height(),
                 qPrintable(u"%1x%2 on %3x%4"_s.arg(boxSize.width())
                                .arg(boxSize.height())
                                .arg(room.width())
                                .arg(room.height())));
        // The details keep the whole statement, `<b>` tags included, and plain-text format shows
        // those tags instead of rendering them.
        QCOMPARE(details, statement);
        QCOMPARE(format, Qt::PlainText);
    }

    // The boxes the agent answers speak Korean: a message box's button reads
    // 확인, a question's 예 and 아니오 (the second cancels).
    void koreanButtons() {
        // This arms a timer for the next box to open. The button texts are sorted so that the
        // order of the box's buttons does not matter. The chosen button is then clicked, and that
        // click decides `confirm`'s result.
        const auto buttonsOfNextBox = [this](QStringList& texts, QMessageBox::StandardButton press) {
            QTimer::singleShot(0, this, [&texts, press] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box)
                    return;
                for (QAbstractButton* b : box->buttons())
                    texts << b->text();
                texts.sort();
                box->button(press)->click();
            });
        };
        QStringList shown;
        buttonsOfNextBox(shown, QMessageBox::Ok);
        Platform::instance().showMessage(nullptr, u"저장했습니다."_s);
        QCOMPARE(shown, QStringList{u"확인"_s});

        QStringList asked;
        buttonsOfNextBox(asked, QMessageBox::Cancel);
        QVERIFY(!Platform::instance().confirm(nullptr, u"전체 자료를 엑셀 저장하시겠습니까?"_s));
        // Sorted, 아니오 comes before 예; pressing Cancel makes `confirm` return false.
        QCOMPARE(asked, (QStringList{u"아니오"_s, u"예"_s}));
        QStringList again;
        buttonsOfNextBox(again, QMessageBox::Yes);
        QVERIFY(Platform::instance().confirm(nullptr, u"정말로 전화번호[01012345678]를 삭제하시겠습니까?"_s));
        QCOMPARE(again.size(), 2);
    }

    // Qt's own dialogs take Qt's Korean translation, loaded at start.
    void qtDialogsInKorean() {
        // The test is skipped when the translation file is absent from Qt's translations path.
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + u"/qtbase_ko.qm"_s))
            QSKIP("Qt's Korean translation (qt6-translations-l10n) is not installed");
        QVERIFY(LoadQtKorean(*qApp));
        // The box is built after loading, so its standard buttons take the translated texts.
        QMessageBox box(QMessageBox::Question, u"Quorvel"_s, u"?"_s, QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Ok)->text(), u"확인"_s);
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), u"취소"_s);
        QFileDialog dialog;
        // The non-native dialog keeps its buttons as child widgets that can be searched.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        QStringList english;
        for (const QAbstractButton* b : dialog.findChildren<QAbstractButton*>()) {
            if (b->text() == u"&Open"_s || b->text() == u"Cancel"_s || b->text() == u"Open"_s)
                english << b->text();
        }
        QCOMPARE(english, QStringList());
    }

    // The real notices: twelve equal failures make one box that counts them;
    // a window that is closing loses its box and takes no new one.
    void repeatedNoticesMakeOneBox() {
        QWidget window;
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto boxes = [&window] {
            QList<QMessageBox*> shown;
            for (QMessageBox* box : window.findChildren<QMessageBox*>()) {
                if (box->isVisible())
                    shown << box;
            }
            return shown;
        };
        for (int i = 0; i < 12; ++i)
            Platform::instance().notify(&window, u"SELECT 1 FROM called;"_s);
        QCOMPARE(boxes().size(), 1);
        // The count follows the text after a blank line.
        QCOMPARE(boxes().at(0)->text(), u"SELECT 1 FROM called;\n\n(같은 오류 12건)"_s);

        Platform::instance().notify(&window, u"SELECT 2 FROM ring;"_s);
        // Closing comes between two notices: the box already shown must go, and the later notice
        // must not make a new one.
        Platform::instance().windowClosing(&window);
        Platform::instance().notify(&window, u"SELECT 3 FROM sms;"_s);
        QTRY_COMPARE(window.findChildren<QMessageBox*>().size(), 0);
        // After the box count reaches zero, a short wait and a second check would catch a box
        // created late.
        QTest::qWait(50);
        QCOMPARE(window.findChildren<QMessageBox*>().size(), 0);
    }
};

QTEST_MAIN(TestBoxes)
#include "test_boxes.moc"
