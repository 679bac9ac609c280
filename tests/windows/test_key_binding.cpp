// Window-wide keys bound to buttons: they work from any text box, only while
// their button is enabled, do what a click does, and name themselves in the
// button's tooltip.
#include "widgets/KeyBinding.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

class TestKeyBinding : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the key, whether its button ends up enabled, which widget has focus when the
    // key is pressed, and how many clicked signals the button should emit. The rows with the
    // button disabled expect zero.
    void keyFollowsButton_data() {
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("clicks");
        QTest::newRow("F2 while typing the memo") << QKeySequence(Qt::Key_F2) << true << "memo" << 1;
        QTest::newRow("Ctrl+1 while typing the memo")
            << QKeySequence(Qt::CTRL | Qt::Key_1) << true << "memo" << 1;
        QTest::newRow("Ctrl+6 from a one-line box")
            << QKeySequence(Qt::CTRL | Qt::Key_6) << true << "edit" << 1;
        QTest::newRow("F3 from another button") << QKeySequence(Qt::Key_F3) << true << "other" << 1;
        QTest::newRow("disabled: nothing") << QKeySequence(Qt::Key_F2) << false << "memo" << 0;
        QTest::newRow("disabled Ctrl+1: nothing")
            << QKeySequence(Qt::CTRL | Qt::Key_1) << false << "edit" << 0;
    }
    // The window holds a multi-line box, a one-line box, the bound button and a second button, so
    // the same key is tried from widgets that take text and from one that does not.
    void keyFollowsButton() {
        QFETCH(QKeySequence, key);
        QFETCH(bool, enabled);
        QFETCH(QString, focus);
        QFETCH(int, clicks);

        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* memo = new QPlainTextEdit(&window);
        auto* edit = new QLineEdit(&window);
        auto* button = new QPushButton(QStringLiteral("직접걸기"), &window);
        auto* other = new QPushButton(QStringLiteral("다른"), &window);
        for (QWidget* w : {static_cast<QWidget*>(memo), static_cast<QWidget*>(edit),
                           static_cast<QWidget*>(button), static_cast<QWidget*>(other)})
            layout->addWidget(w);
        // The key is bound before setEnabled runs, so the disabled rows check that the key follows
        // the button's later state and not its state at binding time.
        KeyBinding::bindButton(&window, button, key);
        button->setEnabled(enabled);
        QSignalSpy clicked(button, &QPushButton::clicked);
        window.show();
        // A window-wide key only reaches its binding once the window is active, so no key is sent
        // before activation.
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QWidget* target = focus == QLatin1String("memo")   ? static_cast<QWidget*>(memo)
                          : focus == QLatin1String("edit") ? static_cast<QWidget*>(edit)
                                                           : static_cast<QWidget*>(other);
        target->setFocus();
        // "ab" is typed first so that the box holds known text; if the bound key had been
        // inserted, the text compared below would differ from "ab".
        QTest::keyClicks(target, QStringLiteral("ab"));
        // Only the first key of the sequence is sent, split into key and modifiers; Ctrl+6, for
        // example, gives Qt::Key_6 with Qt::ControlModifier.
        const int keyCode = key[0].key();
        QTest::keyClick(target, Qt::Key(keyCode), key[0].keyboardModifiers());
        QCOMPARE(clicked.size(), clicks);
        // The key never lands in the box the agent is typing in.
        if (target == memo)
            QCOMPARE(memo->toPlainText(), QStringLiteral("ab"));
        // For the "other" row the target is a button with no text to check, so only the click
        // count is compared.
        if (target == edit)
            QCOMPARE(edit->text(), QStringLiteral("ab"));
    }

    void toolTipNamesTheKey() {
        QWidget window;
        auto* dial = new QPushButton(QStringLiteral("직접걸기"), &window);
        auto* result = new QPushButton(QStringLiteral("-"), &window);
        KeyBinding::bindButton(&window, dial, QKeySequence(Qt::Key_F2));
        KeyBinding::bindButton(&window, result, QKeySequence(Qt::CTRL | Qt::Key_1));
        // The tooltip is the button's text, a space, then the key's text in parentheses.
        QCOMPARE(dial->toolTip(), QStringLiteral("직접걸기 (F2)"));
        QCOMPARE(result->toolTip(), QStringLiteral("- (Ctrl+1)"));

        // The phone renames the result button, over two lines.
        result->setText(QStringLiteral("통화\n완료"));
        // A ToolTip help event makes the button build its tooltip again from its current text, and
        // the line break in the new caption comes out as a single space.
        QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
        QApplication::sendEvent(result, &help);
        QCOMPARE(result->toolTip(), QStringLiteral("통화 완료 (Ctrl+1)"));
    }

    // A key without a button asks its own condition each time.
    void keyWithCondition() {
        QWidget window;
        auto* memo = new QPlainTextEdit(&window);
        (new QVBoxLayout(&window))->addWidget(memo);
        // The condition lambda captures down by reference, so each press reads its current value,
        // not the value it had when the key was bound.
        bool down = false;
        int runs = 0;
        KeyBinding::bind(
            &window, QKeySequence(Qt::Key_F9), [&] { return down; }, [&] { ++runs; });
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_F9);
        // With the condition false, the action does not run at all.
        QCOMPARE(runs, 0);
        down = true;
        QTest::keyClick(memo, Qt::Key_F9);
        // After the flag is flipped, the same key runs the action exactly once.
        QCOMPARE(runs, 1);
    }
};

QTEST_MAIN(TestKeyBinding)
#include "test_key_binding.moc"
