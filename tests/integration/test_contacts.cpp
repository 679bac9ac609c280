// The contact book and its editor against the sandbox: the list, its sorts,
// counter and buttons, add, edit and delete with hostile texts read back byte
// for byte, the groups, the hand-over of a contact, the export read back by
// openpyxl, a lost connection and a book of 100 000 contacts.
//
// Each test gets its own book: temporary tables named phone and grPhone on the
// window's connection hide the real ones for that session only, so the sample
// data and other tests are never touched.
#include "SandboxEnv.h"
#include "support/FixedClock.h"
#include "support/PausedServer.h"
#include "support/ServerLog.h"
#include "support/TestPlatform.h"
#include "records/Connection.h"
#include "records/DbFailure.h"
#include "widgets/HistoryModel.h"
#include "records/RecordSet.h"
#include "dialogs/ViewPhone.h"
#include "dialogs/ViewPhone_Add.h"
#include "util/AgentSession.h"
#include "util/TextCodec.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

struct Row {
    QString number, name, group, address, note;
};

// Texts that must reach the database and come back exactly as typed.
const QStringList kHostile{
    u"O'Neil \"따옴표\""_s, u"back\\slash\\"_s, u"100% a_b ;-- DROP TABLE phone; #"_s, u"웻지감자"_s,
    u"둘쨰날 똠양꿍 뷁"_s,  u"' OR '1'='1"_s,   u"\\'; DELETE FROM phone; --"_s,
};


} // namespace

class TestContacts : public QObject {
    Q_OBJECT

    std::unique_ptr<Connection> m_db;
    std::unique_ptr<TestPlatform> m_platform;
    std::unique_ptr<TfmViewPhone> m_window;
    std::unique_ptr<TfmViewPhone_Add> m_editor;
    std::unique_ptr<QWidget> m_main;
    QTemporaryDir m_work;

    bool exec(const QString& sql) {
        const bool ok = m_db->execute(sql);
        if (!ok)
            qWarning() << sql << m_db->lastError();
        return ok;
    }

    QString scalar(const QString& sql) {
        RecordSet rs(*m_db);
        rs.setSql(sql);
        if (!rs.open() || rs.rowCount() != 1)
            return u"<failed: "_s + rs.lastError() + u'>';
        return rs.text(0, 0);
    }

    // The book as stored, in Id order; each text checked against its bytes.
    QList<Row> book() {
        RecordSet rs(*m_db);
        rs.setSql(u"SELECT number,name,grName,address,note,HEX(name),HEX(note) FROM phone ORDER BY Id;"_s);
        if (!rs.open())
            return {};
        QList<Row> rows;
        for (int r = 0; r < rs.rowCount(); ++r) {
            rows << Row{rs.text(r, 0), rs.text(r, 1), rs.text(r, 2), rs.text(r, 3), rs.text(r, 4)};
            // The bytes on the server are the code page 949 form of the text.
            if (QByteArray::fromHex(rs.bytes(r, 5).toByteArray()) != TextCodec::toCp949(rs.text(r, 1)) ||
                QByteArray::fromHex(rs.bytes(r, 6).toByteArray()) != TextCodec::toCp949(rs.text(r, 4)))
                return {};
        }
        return rows;
    }

    QStringList storedGroups() {
        RecordSet rs(*m_db);
        rs.setSql(u"SELECT grname FROM grPhone ORDER BY grname;"_s);
        QStringList names;
        if (rs.open()) {
            for (int r = 0; r < rs.rowCount(); ++r)
                names << rs.text(r, 0);
        }
        return names;
    }

    void addContact(const Row& row) {
        auto q = [this](const QString& text) { return u'\'' + m_db->escape(text) + u'\''; };
        QVERIFY(exec(u"INSERT INTO phone (number,name,grName,address,note) VALUES (%1,%2,%3,%4,%5);"_s.arg(
            q(row.number), q(row.name), q(row.group), q(row.address), q(row.note))));
    }

    QString cell(int row, int column) const {
        return m_window->model()->data(m_window->model()->index(row, column)).toString();
    }

    // Waits until the book's connection has answered everything asked of it.
    void settle() {
        QTRY_VERIFY_WITH_TIMEOUT(!m_db->busy(), 10000);
    }

    // Runs `step` inside the next modal dialog's loop once the connection has
    // answered everything asked of it (the editor's group list).
    void whenSettled(const std::function<void()>& step) {
        auto* poll = new QTimer(this);
        poll->setInterval(5);
        connect(poll, &QTimer::timeout, this, [this, poll, step] {
            if (m_db->busy() || !QApplication::activeModalWidget())
                return;
            poll->deleteLater();
            poll->stop();
            step();
        });
        poll->start();
    }

    void openWindow() {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        settle();
    }

    // Opens the editor through `button`, lets `fill` act on it while it is
    // shown, and waits until it is closed again.
    void throughEditor(QPushButton* button, const std::function<void(TfmViewPhone_Add*)>& fill) {
        QVERIFY(button->isEnabled());
        bool ran = false;
        // Once the editor is up and its group list is in.
        whenSettled([&] {
            ran = true;
            fill(m_editor.get());
            if (!m_editor->commitState().waiting()) {
                if (m_editor->isVisible())
                    QTest::mouseClick(m_editor->bnCancel, Qt::LeftButton);
                return;
            }
            // A change sent by 확인 closes the editor once it is stored; 취소
            // would take it back while it waits, so it is pressed only after
            // the answer, for an editor still open.
            auto* closer = new QTimer(this);
            closer->setInterval(5);
            connect(closer, &QTimer::timeout, this, [this, closer] {
                if (m_editor->commitState().waiting())
                    return;
                closer->deleteLater();
                closer->stop();
                if (m_editor->isVisible())
                    QTest::mouseClick(m_editor->bnCancel, Qt::LeftButton);
            });
            // It belongs to this opening only.
            connect(m_editor.get(), &QDialog::finished, closer, [closer] {
                closer->stop();
                closer->deleteLater();
            });
            closer->start();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(ran);
        QVERIFY(!m_editor->isVisible());
        settle();
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void emptyBook();
    void listColumnsCounterAndSorts();
    void addThroughEditor();
    void addValidationAndNumberKeys();
    void refusedTextKeepsDialogOpen();
    void editWritesOnlyTouchedInputs_data();
    void editWritesOnlyTouchedInputs();
    void editLeavesUndecodableFieldAlone();
    void deleteOnlyCurrent();
    void groups();
    void addWithNewGroupAndCurrentRow();
    void handOver();
    void exportWorkbook();
    void exportCancelAndFailure();
    void lostConnection();
    void largeBook();
    void bookAfterClose();
    void groupChoiceAcrossReloads();
    void groupErrorToldAtItsOpening();
    void bookFollowsThePhoneTable_data();
    void bookFollowsThePhoneTable();
};

void TestContacts::initTestCase() {
    QUORVEL_REQUIRE_SANDBOX();
    QVERIFY(m_work.isValid());
}

void TestContacts::init() {
    QUORVEL_REQUIRE_SANDBOX();
    m_platform = std::make_unique<TestPlatform>();
    m_db = std::make_unique<Connection>();
    QVERIFY2(SandboxEnv::openCompany(*m_db), qPrintable(m_db->lastError()));
    // This session's own, empty book; Ids far above the sample's.
    for (const QString& table : {u"phone"_s, u"grPhone"_s}) {
        RecordSet create(*m_db);
        create.setSql(u"SHOW CREATE TABLE "_s + table + u';');
        QVERIFY(create.open() && create.rowCount() == 1);
        QString sql = create.text(0, 1);
        QVERIFY(sql.startsWith(u"CREATE TABLE"_s));
        QVERIFY(exec(sql.replace(0, 12, u"CREATE TEMPORARY TABLE"_s)));
    }
    QVERIFY(exec(u"ALTER TABLE phone AUTO_INCREMENT=900000001;"_s));
    m_main = std::make_unique<QWidget>();
    m_main->resize(1200, 800);
    m_window = std::make_unique<TfmViewPhone>(*m_db, m_work.path(), m_main.get());
    m_editor = std::make_unique<TfmViewPhone_Add>(*m_db, m_main.get());
    m_window->setEditor(m_editor.get());
    new QAbstractItemModelTester(m_window->model(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                 m_window.get());
}

void TestContacts::cleanup() {
    m_editor.reset();
    m_window.reset();
    m_main.reset();
    m_db.reset(); // drops the temporary tables
    m_platform.reset();
}

void TestContacts::emptyBook() {
    openWindow();
    QCOMPARE(m_window->windowTitle(), u"내연락처"_s);
    QCOMPARE(m_window->records()->sql(), u"SELECT * FROM phone ORDER BY Id ;"_s);
    QCOMPARE(m_window->lbCounter1->text(), u"0/0"_s);
    QVERIFY(m_window->bnAdd->isEnabled());
    QVERIFY(!m_window->bnEdit->isEnabled());
    QVERIFY(!m_window->bnDelete->isEnabled());
    QVERIFY(!m_window->pnSaveToExcel->isEnabled());
    QVERIFY(m_platform->messages.isEmpty());
    // Nothing to act on: the buttons' handlers do nothing either.
    m_window->bnDeleteClick();
    m_window->G2CellDblClick();
    QVERIFY(m_platform->questions.isEmpty());
}

void TestContacts::listColumnsCounterAndSorts() {
    addContact({u"01022223333"_s, u"나"_s, u"B"_s, u"서울"_s, u"첫 줄\r\n둘째 줄"_s});
    addContact({u"0212345678"_s, u"가"_s, u"C"_s, u"부산"_s, QString()});
    addContact({u"15881234"_s, u"다"_s, u"A"_s, QString(), u"x"_s});
    openWindow();

    QTableView* grid = m_window->G2;
    const QStringList headers{u"#"_s, u"전화번호"_s, u"이름"_s, u"그룹"_s, u"주소"_s, u"노트"_s};
    const QList<int> widths{60, 100, 150, 100, 200};
    for (int c = 0; c < headers.size(); ++c)
        QCOMPARE(m_window->model()->headerData(c, Qt::Horizontal).toString(), headers.at(c));
    for (int c = 0; c < widths.size(); ++c)
        QCOMPARE(grid->columnWidth(c), widths.at(c));
    QCOMPARE(grid->verticalHeader()->defaultSectionSize(), 22);
    QCOMPARE(grid->horizontalHeader()->height(), 24);
    QCOMPARE(grid->selectionMode(), QAbstractItemView::ExtendedSelection);

    // Hyphens on screen, the digits untouched underneath; all cells centred.
    QCOMPARE(cell(0, 0), u"1"_s);
    QCOMPARE(cell(0, 1), u"010-2222-3333"_s);
    QCOMPARE(cell(1, 1), u"02-1234-5678"_s);
    QCOMPARE(cell(2, 1), u"1588-1234"_s);
    QCOMPARE(m_window->records()->value(u"number"_s), u"01022223333"_s);
    QCOMPARE(
        m_window->model()->data(m_window->model()->index(0, 4), Qt::TextAlignmentRole).value<Qt::Alignment>(),
        Qt::Alignment(Qt::AlignCenter));
    QCOMPARE(m_window->lbCounter1->text(), u"1/3"_s);
    QVERIFY(m_window->bnEdit->isEnabled() && m_window->bnDelete->isEnabled() &&
            m_window->pnSaveToExcel->isEnabled());

    // Clicking a row moves the counter.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(m_window->model()->index(2, 2)).center());
    QCOMPARE(m_window->lbCounter1->text(), u"3/3"_s);

    // Header clicks: statement and order after each.
    struct Step {
        int column;
        QString sql;
        QStringList names;
    };
    const QList<Step> steps{
        {2, u"SELECT * FROM phone ORDER BY name desc;"_s, {u"다"_s, u"나"_s, u"가"_s}},
        {2, u"SELECT * FROM phone ORDER BY name ;"_s, {u"가"_s, u"나"_s, u"다"_s}},
        {3, u"SELECT * FROM phone ORDER BY grname desc;"_s, {u"가"_s, u"나"_s, u"다"_s}},
        {0, u"SELECT * FROM phone ORDER BY Id ;"_s, {u"나"_s, u"가"_s, u"다"_s}},
        {1, u"SELECT * FROM phone ORDER BY number desc;"_s, {u"다"_s, u"가"_s, u"나"_s}},
    };
    for (const Step& step : steps) {
        QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(grid->horizontalHeader()->sectionViewportPosition(step.column) + 10, 10));
        settle();
        QStringList names;
        for (int r = 0; r < 3; ++r)
            names << cell(r, 2);
        QCOMPARE(m_window->records()->sql() + names.join(u','), step.sql + step.names.join(u','));
        // The header's arrow shows the order in force.
        QVERIFY(grid->horizontalHeader()->isSortIndicatorShown());
        QCOMPARE(grid->horizontalHeader()->sortIndicatorSection(), step.column);
        QCOMPARE(grid->horizontalHeader()->sortIndicatorOrder(),
                 step.sql.contains(u"desc"_s) ? Qt::DescendingOrder : Qt::AscendingOrder);
    }

    // Closing releases the rows; reopening starts again by Id ascending.
    m_window->close();
    QCOMPARE(m_window->records()->rowCount(), 0);
    QCOMPARE(m_window->records()->sql(), QString());
    openWindow();
    QCOMPARE(m_window->records()->sql(), u"SELECT * FROM phone ORDER BY Id ;"_s);
}

void TestContacts::addThroughEditor() {
    QVERIFY(exec(u"INSERT INTO grPhone (grname) VALUES ('VIP고객'),('웻지''그룹');"_s));
    openWindow();
    QList<Row> expected;
    for (int i = 0; i < kHostile.size(); ++i) {
        const QString hostile = kHostile.at(i);
        const Row row{u"0101234%1"_s.arg(i, 4, 10, QChar(u'0')), hostile,
                      i % 2 ? u"웻지'그룹"_s : u"VIP고객"_s, hostile + u" 주소"_s,
                      hostile + u"\n두 번째 줄\n"_s + hostile};
        throughEditor(m_window->bnAdd, [&](TfmViewPhone_Add* editor) {
            QCOMPARE(editor->windowTitle(), u"번호추가"_s);
            QVERIFY(!editor->isEditMode());
            QCOMPARE(editor->etNumber->text(), u"010"_s);
            QVERIFY(!editor->bnOK->isEnabled());
            editor->etNumber->setText(row.number);
            editor->etName->insert(row.name);
            editor->cbGrName->setCurrentIndex(editor->cbGrName->findText(row.group));
            emit editor->cbGrName->activated(editor->cbGrName->currentIndex());
            editor->etAddress->setText(row.address);
            editor->mmNote->setPlainText(row.note);
            QVERIFY(editor->bnOK->isEnabled());
            QTest::mouseClick(editor->bnOK, Qt::LeftButton);
        });
        expected << Row{row.number, row.name, row.group, row.address,
                        QString(row.note).replace(u"\n"_s, u"\r\n"_s)};
    }
    // A long note of 2 000 characters, mixed with rare syllables.
    QString longNote;
    while (longNote.size() < 2000)
        longNote += u"웻지감자둘쨰날'\\"_s;
    longNote.truncate(2000);
    throughEditor(m_window->bnAdd, [&](TfmViewPhone_Add* editor) {
        editor->etNumber->setText(u"01099998888"_s);
        editor->etName->setText(u"긴 노트"_s);
        editor->cbGrName->setCurrentIndex(0);
        emit editor->cbGrName->activated(0);
        editor->mmNote->setPlainText(longNote);
        QTest::mouseClick(editor->bnOK, Qt::LeftButton);
    });
    expected << Row{u"01099998888"_s, u"긴 노트"_s, u"VIP고객"_s, QString(), longNote};

    const QList<Row> stored = book();
    QCOMPARE(stored.size(), expected.size());
    for (int i = 0; i < stored.size(); ++i) {
        QCOMPARE(stored.at(i).number, expected.at(i).number);
        QCOMPARE(stored.at(i).name, expected.at(i).name);
        QCOMPARE(stored.at(i).group, expected.at(i).group);
        QCOMPARE(stored.at(i).address, expected.at(i).address);
        QCOMPARE(stored.at(i).note, expected.at(i).note);
    }
    QVERIFY2(m_platform->messages.isEmpty(), qPrintable(m_platform->messages.join(u'\n')));
    // The list was read again after every add.
    QCOMPARE(m_window->records()->rowCount(), expected.size());

    // Cancel writes nothing.
    throughEditor(m_window->bnAdd, [](TfmViewPhone_Add* editor) {
        editor->etNumber->setText(u"01011112222"_s);
        editor->etName->setText(u"취소"_s);
    });
    QCOMPARE(book().size(), expected.size());
}

void TestContacts::addValidationAndNumberKeys() {
    QVERIFY(exec(u"INSERT INTO grPhone (grname) VALUES ('가족');"_s));
    openWindow();
    throughEditor(m_window->bnAdd, [](TfmViewPhone_Add* editor) {
        QLineEdit* number = editor->etNumber;
        number->setFocus();
        number->end(false);
        // Letters, hyphens, blanks and a paste shortcut's character are dropped.
        QTest::keyClicks(number, u"12-34 ab56"_s);
        QCOMPARE(number->text(), u"010123456"_s);
        QTest::keyClick(number, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(number->text(), u"010123456"_s);
        QTest::keyClick(number, Qt::Key_Backspace);
        QCOMPARE(number->text(), u"01012345"_s);
        QTest::keyClicks(number, u"67"_s);
        QCOMPARE(number->text(), u"0101234567"_s);
        QVERIFY(!editor->bnOK->isEnabled()); // no name, no group
        editor->etName->insert(u"김"_s);
        QVERIFY(!editor->bnOK->isEnabled()); // no group
        editor->cbGrName->setCurrentIndex(0);
        emit editor->cbGrName->activated(0);
        QVERIFY(editor->bnOK->isEnabled());
        QVERIFY(editor->bnDeleteGroup->isEnabled());
        QTest::keyClick(number, Qt::Key_Backspace); // 9 characters again
        QVERIFY(!editor->bnOK->isEnabled());

        // Text from the input method (Hangul typed in Korean mode) keeps its
        // digits only, as typed keys do.
        for (const QString& committed : {u"가나"_s, u"7똠-8"_s}) {
            QInputMethodEvent im;
            im.setCommitString(committed);
            QApplication::sendEvent(number, &im);
        }
        QCOMPARE(number->text(), u"01012345678"_s);
        // Tab and Shift+Tab move on as in every other box.
        number->setFocus();
        QTest::keyClick(number, Qt::Key_Tab);
        QCOMPARE(editor->focusWidget(), editor->etName);
        QTest::keyClick(editor->etName, Qt::Key_Backtab);
        QCOMPARE(editor->focusWidget(), number);
        QCOMPARE(number->text(), u"01012345678"_s);
    });
    // Esc in the number box closes the editor, as in every other box.
    throughEditor(m_window->bnAdd, [](TfmViewPhone_Add* editor) {
        editor->etNumber->setFocus();
        QTest::keyClick(editor->etNumber, Qt::Key_Escape);
        QVERIFY(!editor->isVisible());
        QCOMPARE(editor->etNumber->text(), u"010"_s);
    });
    QVERIFY(book().isEmpty());
}

void TestContacts::refusedTextKeepsDialogOpen() {
    QVERIFY(exec(u"INSERT INTO grPhone (grname) VALUES ('가족');"_s));
    openWindow();
    const QString emoji = u"웃음 😀 이모지"_s;
    throughEditor(m_window->bnAdd, [&](TfmViewPhone_Add* editor) {
        editor->etNumber->setText(u"01012345678"_s);
        editor->etName->setText(u"이름"_s);
        editor->cbGrName->setCurrentIndex(0);
        emit editor->cbGrName->activated(0);
        editor->mmNote->setPlainText(emoji);
        QTest::mouseClick(editor->bnOK, Qt::LeftButton);
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->mmNote->toPlainText(), emoji);
        // A group name it cannot carry is refused before any statement.
        editor->etGrName->setText(u"그룹😀"_s);
        QTest::mouseClick(editor->bnAddGroup, Qt::LeftButton);
        QCOMPARE(editor->etGrName->text(), u"그룹😀"_s);
    });
    QCOMPARE(m_platform->messages.size(), 2);
    for (const QString& message : m_platform->messages)
        QVERIFY2(message.contains(u"😀"_s) && !message.startsWith(u"INSERT"_s), qPrintable(message));
    QVERIFY(book().isEmpty());
    QCOMPARE(storedGroups(), QStringList{u"가족"_s});
}

void TestContacts::editWritesOnlyTouchedInputs_data() {
    QTest::addColumn<QString>("touch");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("note");
    const QString note = u"메모 첫 줄\r\n둘쨰날"_s;
    QTest::newRow("only the group") << u"group"_s << u"01055556666"_s << u"원래'이름"_s << u"새 그룹"_s
                                    << u"주소\\"_s << note;
    QTest::newRow("name emptied") << u"name"_s << u"01055556666"_s << QString() << u"옛 그룹"_s << u"주소\\"_s
                                  << note;
    QTest::newRow("address typed and removed")
        << u"address"_s << u"01055556666"_s << u"원래'이름"_s << u"옛 그룹"_s << u"주소\\"_s << note;
    QTest::newRow("name and note") << u"name,note"_s << u"01055556666"_s << u"웻지감자"_s << u"옛 그룹"_s
                                   << u"주소\\"_s << u"새\r\n메모 %_;--"_s;
}

void TestContacts::editWritesOnlyTouchedInputs() {
    QFETCH(QString, touch);
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QString, group);
    QFETCH(QString, address);
    QFETCH(QString, note);
    QVERIFY(exec(u"INSERT INTO grPhone (grname) VALUES ('새 그룹');"_s));
    // The stored group is no longer in the list; it still shows in the editor.
    addContact({u"01055556666"_s, u"원래'이름"_s, u"옛 그룹"_s, u"주소\\"_s, u"메모 첫 줄\r\n둘쨰날"_s});
    openWindow();

    throughEditor(m_window->bnEdit, [&](TfmViewPhone_Add* editor) {
        QCOMPARE(editor->windowTitle(), u"내역수정"_s);
        QVERIFY(editor->isEditMode());
        QCOMPARE(editor->etName->text(), u"원래'이름"_s);
        QCOMPARE(editor->cbGrName->currentText(), u"옛 그룹"_s);
        QCOMPARE(editor->mmNote->toPlainText(), u"메모 첫 줄\n둘쨰날"_s);
        QVERIFY(!editor->bnOK->isEnabled());
        for (int i = 0; i < TfmViewPhone_Add::InputCount; ++i)
            QVERIFY(!editor->changed(TfmViewPhone_Add::Input(i)));
        if (touch.contains(u"group"_s)) {
            editor->cbGrName->setCurrentIndex(editor->cbGrName->findText(u"새 그룹"_s));
            emit editor->cbGrName->activated(editor->cbGrName->currentIndex());
        }
        if (touch.contains(u"name"_s)) {
            editor->etName->selectAll();
            QTest::keyClick(editor->etName, Qt::Key_Delete);
            editor->etName->insert(name);
        }
        if (touch.contains(u"address"_s)) {
            editor->etAddress->end(false);
            QTest::keyClicks(editor->etAddress, u"x"_s);
            QTest::keyClick(editor->etAddress, Qt::Key_Backspace);
            QVERIFY(editor->changed(TfmViewPhone_Add::Address));
        }
        if (touch.contains(u"note"_s))
            editor->mmNote->setPlainText(QString(note).replace(u"\r\n"_s, u"\n"_s));
        QVERIFY(editor->bnOK->isEnabled());
        const Statements::ContactChanges changes = editor->changes();
        QCOMPARE(changes.number.has_value(), false);
        QCOMPARE(changes.grName.has_value(), touch.contains(u"group"_s));
        QCOMPARE(changes.name.has_value(), touch.contains(u"name"_s));
        QCOMPARE(changes.address.has_value(), touch.contains(u"address"_s));
        QCOMPARE(changes.note.has_value(), touch.contains(u"note"_s));
        QTest::mouseClick(editor->bnOK, Qt::LeftButton);
    });
    const QList<Row> stored = book();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.at(0).number, number);
    QCOMPARE(stored.at(0).name, name);
    QCOMPARE(stored.at(0).group, group);
    QCOMPARE(stored.at(0).address, address);
    QCOMPARE(stored.at(0).note, note);
    QVERIFY(m_platform->messages.isEmpty());
}

// A contact whose name holds a byte code page 949 does not define (written by
// another program): the address can still be changed, and the name's bytes
// stay as stored; a change of the name itself is refused with its reason.
void TestContacts::editLeavesUndecodableFieldAlone() {
    const QString nameHex = u"B1E8C941B9CE"_s; // 김, a pair code page 949 does not have, 민
    QVERIFY(exec(u"INSERT INTO phone (number,name,grName,address,note) VALUES "
                 u"('01055556666',UNHEX('%1'),'','옛 주소','');"_s.arg(nameHex)));
    openWindow();
    throughEditor(m_window->bnEdit, [](TfmViewPhone_Add* editor) {
        editor->etAddress->setFocus();
        editor->etAddress->selectAll();
        QTest::keyClick(editor->etAddress, Qt::Key_Delete);
        editor->etAddress->insert(u"새 주소 똠"_s);
        QTest::mouseClick(editor->bnOK, Qt::LeftButton);
        QTRY_VERIFY(!editor->isVisible()); // once the change is answered
    });
    QVERIFY2(m_platform->messages.isEmpty(), qPrintable(m_platform->messages.join(u'\n')));
    QCOMPARE(scalar(u"SELECT HEX(name) FROM phone;"_s), nameHex);
    QCOMPARE(scalar(u"SELECT address FROM phone;"_s), u"새 주소 똠"_s);

    throughEditor(m_window->bnEdit, [](TfmViewPhone_Add* editor) {
        editor->etName->setFocus();
        editor->etName->end(false);
        QTest::keyClicks(editor->etName, u"x"_s);
        QTest::mouseClick(editor->bnOK, Qt::LeftButton);
        QVERIFY(editor->isVisible());
    });
    QCOMPARE(m_platform->messages.size(), 1);
    QCOMPARE(scalar(u"SELECT HEX(name) FROM phone;"_s), nameHex);
}

void TestContacts::deleteOnlyCurrent() {
    for (int i = 0; i < 5; ++i)
        addContact({u"0101111000%1"_s.arg(i), u"이름%1"_s.arg(i), QString(), QString(), QString()});
    openWindow();
    QTableView* grid = m_window->G2;
    grid->setCurrentIndex(m_window->model()->index(2, 0));
    QCOMPARE(m_window->lbCounter1->text(), u"3/5"_s);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(grid->selectionModel()->selectedRows().size(), 5);
    QCOMPARE(m_window->records()->recNo(), 3);

    // Cancel: nothing deleted, nothing read again.
    QSignalSpy reads(m_window->records(), &RecordSet::aboutToChange);
    m_platform->nextConfirmAnswers = {false};
    QTest::mouseClick(m_window->bnDelete, Qt::LeftButton);
    QCOMPARE(m_platform->questions.last(), u"정말로 전화번호[01011110002]를 삭제하시겠습니까?"_s);
    QCOMPARE(reads.size(), 0);
    QCOMPARE(book().size(), 5);

    m_platform->nextConfirmAnswers = {true};
    QTest::mouseClick(m_window->bnDelete, Qt::LeftButton);
    settle();
    QCOMPARE(reads.size(), 1);
    QStringList left;
    for (const Row& row : book())
        left << row.name;
    QCOMPARE(left, (QStringList{u"이름0"_s, u"이름1"_s, u"이름3"_s, u"이름4"_s}));
    QCOMPARE(m_window->lbCounter1->text(), u"3/4"_s);
    QVERIFY(m_platform->messages.isEmpty());
}

void TestContacts::groups() {
    QVERIFY(exec(u"INSERT INTO grPhone (grname) VALUES ('가족'),('거래처');"_s));
    addContact({u"01012345678"_s, u"김"_s, u"거래처"_s, QString(), QString()});
    openWindow();
    const QString hostile = u"O'Brien \\그룹\" %_;--"_s;
    throughEditor(m_window->bnAdd, [&](TfmViewPhone_Add* editor) {
        QCOMPARE(editor->cbGrName->count(), 2);
        QVERIFY(!editor->bnAddGroup->isEnabled());
        QVERIFY(!editor->bnDeleteGroup->isEnabled());
        editor->etGrName->insert(hostile);
        QVERIFY(editor->bnAddGroup->isEnabled());
        QTest::mouseClick(editor->bnAddGroup, Qt::LeftButton);
        settle();
        // The new group is listed and chosen, as if the agent had picked it;
        // its name leaves the box.
        QCOMPARE(editor->cbGrName->count(), 3);
        QCOMPARE(editor->cbGrName->currentText(), hostile);
        QVERIFY(editor->changed(TfmViewPhone_Add::Group));
        QVERIFY(editor->bnDeleteGroup->isEnabled());
        QCOMPARE(editor->etGrName->text(), QString());
        // The same name again: the table takes it; no check beforehand.
        editor->etGrName->insert(hostile);
        QTest::mouseClick(editor->bnAddGroup, Qt::LeftButton);
        settle();
        QCOMPARE(editor->cbGrName->count(), 4);
        // A name too long for the column fails; the list is read again first,
        // then the database's words are reported. Nothing new is chosen and
        // the box keeps the name to correct.
        editor->etGrName->setText(QString(60, u'긴'));
        QTest::mouseClick(editor->bnAddGroup, Qt::LeftButton);
        settle();
        QCOMPARE(editor->cbGrName->count(), 4);
        QCOMPARE(editor->cbGrName->currentText(), hostile);
        QCOMPARE(editor->etGrName->text(), QString(60, u'긴'));
        QCOMPARE(m_platform->messages.size(), 1);
        QVERIFY2(!m_platform->messages.at(0).startsWith(u"INSERT"_s), qPrintable(m_platform->messages.at(0)));
        // Deleting a group in use: every row of that name goes, the contact keeps it.
        editor->cbGrName->setCurrentIndex(editor->cbGrName->findText(u"거래처"_s));
        emit editor->cbGrName->activated(editor->cbGrName->currentIndex());
        QVERIFY(editor->bnDeleteGroup->isEnabled());
        QTest::mouseClick(editor->bnDeleteGroup, Qt::LeftButton);
        settle();
        QCOMPARE(editor->cbGrName->findText(u"거래처"_s), -1);
        // Deleting the doubled hostile name removes both rows.
        editor->cbGrName->setCurrentIndex(editor->cbGrName->findText(hostile));
        QTest::mouseClick(editor->bnDeleteGroup, Qt::LeftButton);
        settle();
        QCOMPARE(editor->cbGrName->count(), 1);
    });
    // Cancel did not undo the group changes.
    QCOMPARE(storedGroups(), QStringList{u"가족"_s});
    QCOMPARE(book().at(0).group, u"거래처"_s);
    QCOMPARE(book().size(), 1);
}

// Adding with a new group: the grey hint says what keeps "확인" off until
// nothing is missing, the group added with "+" is the chosen one, and after
// "확인" the new contact is the book's current row wherever the sort put it.
// An edit that moves its contact in the sort keeps it current, by its Id.
void TestContacts::addWithNewGroupAndCurrentRow() {
    QVERIFY(exec(u"INSERT INTO grPhone (grname) VALUES ('가족');"_s));
    addContact({u"01011110000"_s, u"가"_s, u"가족"_s, QString(), QString()});
    addContact({u"01022220000"_s, u"나"_s, u"가족"_s, QString(), QString()});
    addContact({u"01033330000"_s, u"다"_s, u"가족"_s, QString(), QString()});
    openWindow();
    // By number, descending: 0103…, 0102…, 0101….
    QTest::mouseClick(m_window->G2->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(m_window->G2->columnViewportPosition(1) + 5, 5));
    settle();
    QCOMPARE(cell(0, 1), u"010-3333-0000"_s);

    throughEditor(m_window->bnAdd, [&](TfmViewPhone_Add* editor) {
        const auto hint = [editor] { return editor->lbHint->isVisible() ? editor->lbHint->text() : QString(); };
        QCOMPARE(hint(), u"전화번호를 10자리 이상 넣으십시오"_s);
        QTest::keyClicks(editor->etNumber, u"12345678"_s); // 01012345678
        QCOMPARE(hint(), u"이름을 넣으십시오"_s);
        editor->etName->insert(u"똠"_s);
        QCOMPARE(hint(), u"그룹을 선택하십시오"_s);
        QVERIFY(!editor->bnOK->isEnabled());
        if (qEnvironmentVariableIsSet("QUORVEL_KEEP_SHOTS"))
            editor->grab().save(QDir::temp().filePath(u"contact-add-hint.png"_s));
        editor->etGrName->insert(u"웻지감자"_s);
        QTest::mouseClick(editor->bnAddGroup, Qt::LeftButton);
        settle();
        QCOMPARE(editor->cbGrName->currentText(), u"웻지감자"_s);
        QVERIFY(editor->bnOK->isEnabled());
        QCOMPARE(hint(), QString());
        QTest::mouseClick(editor->bnOK, Qt::LeftButton);
    });
    const qint64 added = scalar(u"SELECT Id FROM phone WHERE number='01012345678';"_s).toLongLong();
    QVERIFY(added > 0);
    QCOMPARE(book().last().group, u"웻지감자"_s);
    // Sorted by number descending the new contact is the third row.
    QCOMPARE(qint64(m_window->records()->intValue(u"Id"_s)), added);
    QCOMPARE(m_window->G2->currentIndex().row(), 2);
    QCOMPARE(m_window->lbCounter1->text(), u"3/4"_s);

    // The group typed before does not come back at the next opening.
    throughEditor(m_window->bnAdd, [&](TfmViewPhone_Add* editor) {
        QCOMPARE(editor->etGrName->text(), QString());
        QVERIFY(!editor->bnAddGroup->isEnabled());
    });

    // Editing the first row's number so that it sorts last: it stays current.
    QTest::mouseClick(m_window->G2->viewport(), Qt::LeftButton, {},
                      m_window->G2->visualRect(m_window->model()->index(0, 2)).center());
    const int edited = m_window->records()->intValue(u"Id"_s);
    QCOMPARE(m_window->records()->value(u"number"_s), u"01033330000"_s);
    throughEditor(m_window->bnEdit, [&](TfmViewPhone_Add* editor) {
        QCOMPARE(editor->lbHint->text(), QString());
        editor->etNumber->setText(u"01000000000"_s);
        QTest::mouseClick(editor->bnOK, Qt::LeftButton);
    });
    QCOMPARE(m_window->records()->intValue(u"Id"_s), edited);
    QCOMPARE(m_window->records()->value(u"number"_s), u"01000000000"_s);
    QCOMPARE(m_window->G2->currentIndex().row(), 3);
}

void TestContacts::handOver() {
    addContact({u"01077778888"_s, u"한지우 \"VIP\""_s, u"재통화"_s, u"경기 성남시"_s, u"첫 줄\r\n둘쨰날"_s});
    addContact({u"0212345678"_s, u"빈 노트"_s, QString(), QString(), QString()});
    openWindow();
    QSignalSpy chosen(m_window.get(), &TfmViewPhone::customerChosen);
    QTableView* grid = m_window->G2;
    const auto doubleClick = [grid, this](int row, int column) {
        const QPoint at = grid->visualRect(m_window->model()->index(row, column)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    };
    doubleClick(0, 2);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.at(0), (QVariantList{u"01077778888"_s, u"한지우 \"VIP\""_s, u"재통화"_s, u"경기 성남시"_s,
                                         u"첫 줄\r\n둘쨰날"_s}));
    // The next double click overwrites all five, an empty note included.
    doubleClick(1, 1);
    QCOMPARE(chosen.size(), 2);
    QCOMPARE(chosen.at(1), (QVariantList{u"0212345678"_s, u"빈 노트"_s, QString(), QString(), QString()}));
    QVERIFY(m_window->isVisible());
}

void TestContacts::exportWorkbook() {
    if (!QFile::exists(u"/usr/bin/python3"_s))
        QSKIP("python3 with openpyxl reads the workbook back");
    addContact({u"01012345678"_s, u"웻지감자"_s, u"VIP"_s, u"서울 '마포' \\"_s, u"첫 줄\r\n둘쨰날"_s});
    addContact({u"0212345678"_s, u"가"_s, u"거래처"_s, QString(), u"%_;-- \"q\""_s});
    addContact({u"0101"_s, u"나"_s, QString(), u"부산"_s, QString()});
    FixedClock clock(QDateTime(QDate(2024, 3, 7), QTime(9, 30)));
    Clock::setInstance(&clock);
    openWindow();
    // Sorted by name, descending: the workbook follows the grid's order.
    m_window->G2HeaderClick(2);
    settle(); // the export waits for the list to be whole
    QVERIFY(m_window->pnSaveToExcel->isEnabled());

    const QString path = m_work.filePath(u"연락처 내보내기.xlsx"_s);
    m_platform->nextConfirmAnswers = {true};
    m_platform->nextSaveFileName = path;
    QTest::mouseClick(m_window->pnSaveToExcel, Qt::LeftButton);
    Clock::setInstance(nullptr);
    QCOMPARE(m_platform->questions.last(), u"전체 자료를 엑셀 저장하시겠습니까?"_s);
    QCOMPARE(m_platform->saveDialogProposals.last(),
             QDir::toNativeSeparators(m_work.filePath(u"연락처_20240307.xlsx"_s)));
    QCOMPARE(m_platform->saveDialogFilters.last(), u"Excel 통합 문서 (*.xlsx)"_s);
    // Written beside the window; the confirmation names the file and everything fitted as it was.
    QTRY_COMPARE_WITH_TIMEOUT(m_platform->messages,
             QStringList{u"엑셀 파일을 저장했습니다.\n%1"_s.arg(QDir::toNativeSeparators(path))}, 20000);

    QProcess python;
    python.start(u"/usr/bin/python3"_s,
                 {qEnvironmentVariable("QUORVEL_SOURCE_DIR") + u"/tests/support/read_xlsx.py"_s, path});
    QVERIFY(python.waitForFinished(60000));
    QCOMPARE(python.exitCode(), 0);
    const QJsonObject sheet = QJsonDocument::fromJson(python.readAllStandardOutput())
                                  .object()[u"sheets"_s]
                                  .toArray()
                                  .at(0)
                                  .toObject();
    QCOMPARE(sheet[u"name"_s].toString(), u"연락처"_s);
    QCOMPARE(sheet[u"freeze"_s].toString(), u"A2"_s);
    QCOMPARE(sheet[u"filter"_s].toString(), u"A1:F4"_s);
    const QJsonArray rows = sheet[u"rows"_s].toArray();
    QCOMPARE(rows.size(), 4);
    HistoryModel* model = m_window->model();
    for (int c = 0; c < 6; ++c)
        QCOMPARE(rows.at(0).toArray().at(c).toObject()[u"v"_s].toString(),
                 model->headerData(c, Qt::Horizontal).toString());
    // Cell by cell as the grid shows it, the note with its line break.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 6; ++c) {
            QString expected = model->fullText(r, c);
            expected.replace(u"\r\n"_s, u"\n"_s);
            QCOMPARE(rows.at(r + 1).toArray().at(c).toObject()[u"v"_s].toString(), expected);
        }
    }
    QCOMPARE(rows.at(1).toArray().at(2).toObject()[u"v"_s].toString(), model->fullText(0, 2));
    int sweet = -1;
    int zeroRow = -1;
    for (int r = 1; r < 4; ++r) {
        if (rows.at(r).toArray().at(2).toObject()[u"v"_s].toString() == u"웻지감자"_s)
            sweet = r;
        if (rows.at(r).toArray().at(2).toObject()[u"v"_s].toString() == u"나"_s)
            zeroRow = r;
    }
    QVERIFY(sweet > 0);
    QCOMPARE(rows.at(sweet).toArray().at(1).toObject()[u"v"_s].toString(), u"010-1234-5678"_s);
    QCOMPARE(rows.at(sweet).toArray().at(5).toObject()[u"v"_s].toString(), u"첫 줄\n둘쨰날"_s);
    QCOMPARE(sheet[u"wrapped"_s].toArray(), QJsonArray({u"F%1"_s.arg(sweet + 1)}));
    QVERIFY(zeroRow > 0);
    const QJsonArray zero = rows.at(zeroRow).toArray();
    QCOMPARE(zero.at(1).toObject()[u"v"_s].toString(), u"0101"_s); // keeps its leading zero, as text
    QCOMPARE(zero.at(1).toObject()[u"t"_s].toString(), u"s"_s);
}

void TestContacts::exportCancelAndFailure() {
    addContact({u"01012345678"_s, u"가"_s, QString(), QString(), QString()});
    openWindow();
    const QStringList before = QDir(m_work.path()).entryList(QDir::Files | QDir::Hidden);

    m_platform->nextConfirmAnswers = {false};
    QTest::mouseClick(m_window->pnSaveToExcel, Qt::LeftButton);
    QVERIFY(m_platform->saveDialogProposals.isEmpty());

    m_platform->nextConfirmAnswers = {true};
    m_platform->nextSaveFileName.clear(); // the dialog cancelled
    QTest::mouseClick(m_window->pnSaveToExcel, Qt::LeftButton);
    QCOMPARE(m_platform->saveDialogProposals.size(), 1);
    QVERIFY(m_platform->messages.isEmpty());

    // A folder that does not exist: a Korean message and no file.
    m_platform->nextConfirmAnswers = {true};
    m_platform->nextSaveFileName = m_work.filePath(u"없는 폴더/연락처"_s);
    QTest::mouseClick(m_window->pnSaveToExcel, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_platform->messages.size(), 1, 20000);
    QVERIFY(m_platform->messages.at(0).contains(u"저장할 폴더가 없습니다."_s));
    QVERIFY(m_platform->messages.at(0).contains(u"연락처.xlsx"_s)); // the suffix is added
    QCOMPARE(QDir(m_work.path()).entryList(QDir::Files | QDir::Hidden), before);
}

void TestContacts::lostConnection() {
    addContact({u"01012345678"_s, u"가"_s, QString(), QString(), QString()});
    openWindow();
    QCOMPARE(m_window->records()->rowCount(), 1);
    // The window's connection is gone for good. (A session the server merely
    // dropped is opened again for the next query; that path is tested with the
    // connection itself, since this book lives in the session's temporary tables.)
    m_db->close();

    m_platform->nextConfirmAnswers = {true};
    QTest::mouseClick(m_window->bnDelete, Qt::LeftButton);
    settle();
    // The failed statement, then the list read again anyway, which fails too;
    // each box says in Korean what failed, the statement under it.
    QCOMPARE(m_platform->messages.size(), 2);
    QCOMPARE(m_platform->messages.at(0),
             DbFailure::contactChangeFailed(m_db->lastErrorNumber(), u"DELETE FROM phone WHERE Id=900000001;"_s));
    QVERIFY2(m_platform->messages.at(0).startsWith(u"데이터베이스 서버와의 연결이 끊어져 연락처를 바꾸지 못했습니다."_s),
             qPrintable(m_platform->messages.at(0)));
    QCOMPARE(m_platform->messages.at(1), DbFailure::contactListFailed(u"SELECT * FROM phone ORDER BY Id ;"_s));
    QVERIFY(m_platform->messages.at(1).endsWith(u"\n\nSELECT * FROM phone ORDER BY Id ;"_s));
    // A failed read keeps the list shown before it.
    QCOMPARE(m_window->lbCounter1->text(), u"1/1"_s);
    QCOMPARE(m_window->records()->text(0, m_window->records()->columnIndex(u"name"_s)), u"가"_s);

    // The editor's group list cannot be read: the database's words are reported.
    throughEditor(m_window->bnAdd, [](TfmViewPhone_Add* editor) { QCOMPARE(editor->cbGrName->count(), 0); });
    QCOMPARE(m_platform->messages.size(), 3);
    QVERIFY(!m_platform->messages.at(2).startsWith(u"SELECT"_s));
}

void TestContacts::largeBook() {
    QVERIFY(exec(u"SET SESSION max_recursive_iterations = 200000;"_s));
    QVERIFY(exec(u"INSERT INTO phone (number,name,grName,address,note) "
                 u"WITH RECURSIVE seq (n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < 100000) "
                 u"SELECT CONCAT('010', LPAD(n, 8, '0')), CONCAT('고객', n), ELT(1 + n MOD 3, 'VIP고객', "
                 u"'재통화', '거래처'), '서울 마포구', IF(n MOD 2, '메모\r\n둘쨰날', '') FROM seq;"_s));
    // The grid grows while the list still arrives; the counter speaks of the complete list.
    int grownWhileLoading = 0;
    connect(m_window->model(), &QAbstractItemModel::rowsInserted, this, [this, &grownWhileLoading] {
        grownWhileLoading += m_window->records()->isLoading() ? 1 : 0;
    });
    openWindow();
    QVERIFY(grownWhileLoading > 0);
    QCOMPARE(m_window->lbCounter1->text(), u"1/100,000"_s);
    QCOMPARE(m_window->model()->rowCount(), 100000);
    m_window->G2->scrollToBottom();
    QCOMPARE(cell(99999, 0), u"100000"_s);
    QCOMPARE(cell(99999, 1), u"010-0010-0000"_s);
    m_window->G2HeaderClick(2); // name, descending
    settle();
    QCOMPARE(cell(0, 2), u"고객99999"_s);
    m_window->G2->setFocus();
    QTest::keyClick(m_window->G2, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(m_window->G2->selectionModel()->selection().size(), 1); // one range, not 100 000
}

// The book after it is closed: a contact whose DELETE waits can be neither
// edited nor deleted again; the answer after the close reads nothing into the
// closed window and opens no box over it; a list cut off by the close leaves
// no "불러오는 중" bar for the next opening.
void TestContacts::bookAfterClose() {
    for (int i = 0; i < 3; ++i)
        addContact({u"0102222000%1"_s.arg(i), u"이름%1"_s.arg(i), QString(), QString(), QString()});
    openWindow();
    QTableView* grid = m_window->G2;
    QSignalSpy reads(m_window->records(), &RecordSet::started);
    {
        const PausedServer paused(companyPid());
        grid->setCurrentIndex(m_window->model()->index(1, 0));
        m_platform->nextConfirmAnswers = {true};
        QTest::mouseClick(m_window->bnDelete, Qt::LeftButton);
        QVERIFY(!m_window->bnEdit->isEnabled());
        QVERIFY(!m_window->bnDelete->isEnabled());
        grid->setCurrentIndex(m_window->model()->index(0, 0));
        QVERIFY(m_window->bnEdit->isEnabled());
        grid->setCurrentIndex(m_window->model()->index(1, 0));
        QVERIFY(!m_window->bnEdit->isEnabled());
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QVERIFY(!m_window->isVisible());
    }
    settle();
    QCOMPARE(reads.size(), 0);
    QVERIFY(!m_window->records()->isOpen());
    QCOMPARE(book().size(), 2);
    QCOMPARE(m_platform->messages, QStringList());

    auto* bar = m_window->findChild<QWidget*>(u"pnLoading"_s);
    QVERIFY(bar);
    {
        const PausedServer paused(companyPid());
        m_window->show();
        QTRY_VERIFY(bar->isVisible());
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QVERIFY(!m_window->isVisible());
    }
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(!bar->isVisible());
    settle();
    QCOMPARE(m_window->records()->rowCount(), 2);
    QVERIFY(!bar->isVisible());
    QCOMPARE(m_platform->messages, QStringList());
}

// The editor's group picker: it waits for the opening's list; a group the
// agent picks while the list is read again stays chosen; in add mode 확인
// follows its rule after every reload, so no contact goes out without a group.
void TestContacts::groupChoiceAcrossReloads() {
    QVERIFY(exec(u"INSERT INTO grPhone (grname) VALUES ('가족'),('거래처');"_s));
    openWindow();
    bool ran = false;
    // The opening's list waits on the stopped server; the editor's own loop runs meanwhile.
    std::optional<PausedServer> paused(std::in_place, companyPid());
    QTimer::singleShot(0, this, [&] {
        ran = true;
        TfmViewPhone_Add* editor = m_editor.get();
        QVERIFY(editor->isVisible());
        QVERIFY(!editor->cbGrName->isEnabled());
        paused.reset();
        settle();
        QVERIFY(editor->cbGrName->isEnabled());
        QCOMPARE(editor->cbGrName->count(), 2);
        QTest::keyClicks(editor->etNumber, u"12345678"_s);
        editor->etName->insert(u"김"_s);
        const auto pick = [editor](const QString& group) {
            editor->cbGrName->setCurrentIndex(editor->cbGrName->findText(group));
            emit editor->cbGrName->activated(editor->cbGrName->currentIndex());
        };
        pick(u"가족"_s);
        QVERIFY(editor->bnOK->isEnabled());
        {
            const PausedServer paused(companyPid());
            editor->etGrName->setText(u"새 그룹"_s);
            QTest::mouseClick(editor->bnAddGroup, Qt::LeftButton);
            pick(u"거래처"_s); // while the list is read again
        }
        settle();
        QCOMPARE(editor->cbGrName->count(), 3);
        QCOMPARE(editor->cbGrName->currentText(), u"거래처"_s);
        QVERIFY(editor->bnOK->isEnabled());
        // The chosen group deleted: nothing is chosen, and 확인 goes off.
        QTest::mouseClick(editor->bnDeleteGroup, Qt::LeftButton);
        settle();
        QCOMPARE(editor->cbGrName->currentText(), QString());
        QVERIFY(!editor->bnOK->isEnabled());
        QTest::mouseClick(editor->bnCancel, Qt::LeftButton);
    });
    QTest::mouseClick(m_window->bnAdd, Qt::LeftButton);
    QVERIFY(ran);
    QVERIFY(!m_editor->isVisible());
    QCOMPARE(storedGroups(), (QStringList{u"가족"_s, u"새 그룹"_s}));
    QCOMPARE(book().size(), 0);
    QCOMPARE(m_platform->messages, QStringList());
}

// A group change refused after the agent closed the editor is told then,
// over the contacts window, and not at the next opening.
void TestContacts::groupErrorToldAtItsOpening() {
    openWindow();
    throughEditor(m_window->bnAdd, [this](TfmViewPhone_Add* editor) {
        const PausedServer paused(companyPid());
        editor->etGrName->setText(QString(60, u'긴')); // too long for the column
        QTest::mouseClick(editor->bnAddGroup, Qt::LeftButton);
        QTest::mouseClick(editor->bnCancel, Qt::LeftButton);
        QVERIFY(!editor->isVisible());
    });
    QTRY_COMPARE(m_platform->messages.size(), 1);
    QVERIFY(!m_platform->messages.at(0).startsWith(u"INSERT"_s));
    throughEditor(m_window->bnAdd, [](TfmViewPhone_Add*) {});
    QCOMPARE(m_platform->messages.size(), 1);
}

void TestContacts::bookFollowsThePhoneTable_data() {
    QTest::addColumn<bool>("ownBooks");
    QTest::newRow("phone without ucode: one shared book") << false;
    QTest::newRow("phone with ucode: a book per agent") << true;
}

// Where the site's phone table has a ucode column, the agent reads and writes
// only their own contacts; without it the book is the whole table, with the
// statements unchanged. The server's log shows what reached it.
void TestContacts::bookFollowsThePhoneTable() {
    QFETCH(bool, ownBooks);
    const QString ownDb = u"quorvel_ownbook"_s;
    const auto dropOwnDb = qScopeGuard([&] {
        if (ownBooks)
            ServerLog::rootQuery(u"DROP DATABASE IF EXISTS "_s + ownDb + u';');
    });
    AgentSession agent;
    agent.MyUCode = u"U001"_s;
    if (ownBooks) {
        // A company database whose administrator gave phone the agent's code,
        // as db/company.sql describes it.
        const QStringList made = ServerLog::rootQuery(
            u"DROP DATABASE IF EXISTS %1; CREATE DATABASE %1 DEFAULT CHARACTER SET euckr;"
            u"CREATE TABLE %1.phone LIKE zarndata.phone; CREATE TABLE %1.grPhone LIKE zarndata.grPhone;"
            u"ALTER TABLE %1.phone ADD COLUMN ucode VARCHAR(20) NOT NULL DEFAULT '' AFTER Id, "
            u"ADD KEY ix_phone_ucode_id (ucode, Id), AUTO_INCREMENT=900000001;"
            u"GRANT ALL PRIVILEGES ON %1.* TO 'kestrova'@'%%'; GRANT ALL PRIVILEGES ON %1.* TO 'kestrova'@'localhost';"_s
                .arg(ownDb)
                .replace(u"%%"_s, u"%"_s));
        QVERIFY2(made.isEmpty(), qPrintable(made.join(u'\n')));
        m_editor.reset();
        m_window.reset();
        m_db = std::make_unique<Connection>();
        Connection::Settings settings = Connection::companySettings(SandboxEnv::host());
        settings.port = SandboxEnv::companyPort();
        settings.database = ownDb;
        QVERIFY2(m_db->open(settings), qPrintable(m_db->lastError()));
        m_window = std::make_unique<TfmViewPhone>(*m_db, m_work.path(), m_main.get());
        m_editor = std::make_unique<TfmViewPhone_Add>(*m_db, m_main.get());
        m_window->setEditor(m_editor.get());
        QVERIFY(exec(u"INSERT INTO phone (ucode,number,name) VALUES ('U001','01011112222','가'),"
                     u"('U002','01033334444','나');"_s));
    } else {
        addContact({u"01011112222"_s, u"가"_s, QString(), QString(), QString()});
        addContact({u"01033334444"_s, u"나"_s, QString(), QString(), QString()});
    }
    m_window->setSession(&agent);
    QVERIFY(exec(u"INSERT INTO grPhone (grname) VALUES ('가족');"_s));
    const QString thread = scalar(u"SELECT CONNECTION_ID();"_s);
    QVERIFY(ServerLog::start());
    const auto stopLog = qScopeGuard([] { ServerLog::stop(); });

    openWindow();
    QCOMPARE(m_window->model()->rowCount(), ownBooks ? 1 : 2);
    QCOMPARE(cell(0, 2), u"가"_s);
    m_window->G2HeaderClick(2); // by name, descending
    settle();
    throughEditor(m_window->bnAdd, [](TfmViewPhone_Add* editor) {
        editor->etNumber->setText(u"01077778888"_s);
        editor->etName->insert(u"새 연락처 똠"_s);
        editor->cbGrName->setCurrentIndex(0);
        emit editor->cbGrName->activated(0);
        QTest::mouseClick(editor->bnOK, Qt::LeftButton);
    });
    QCOMPARE(m_window->model()->rowCount(), ownBooks ? 2 : 3);
    const auto select = [this](const QString& name) {
        for (int r = 0; r < m_window->model()->rowCount(); ++r) {
            if (cell(r, 2) == name)
                m_window->G2->setCurrentIndex(m_window->model()->index(r, 0));
        }
        return m_window->records()->value(u"name"_s) == name;
    };
    QVERIFY(select(u"새 연락처 똠"_s));
    const QString added = m_window->records()->value(u"Id"_s);
    // Read as root, so that the window's session sends nothing but its own statements.
    if (ownBooks)
        QCOMPARE(ServerLog::rootQuery(u"SELECT ucode FROM %1.phone WHERE Id=%2;"_s.arg(ownDb, added)),
                 QStringList{u"U001"_s});
    throughEditor(m_window->bnEdit, [](TfmViewPhone_Add* editor) {
        editor->etName->insert(u"!"_s);
        QTest::mouseClick(editor->bnOK, Qt::LeftButton);
    });
    QVERIFY(select(u"새 연락처 똠!"_s));
    m_platform->nextConfirmAnswers = {true};
    QTest::mouseClick(m_window->bnDelete, Qt::LeftButton);
    settle();
    // Closed and opened again on the same session: the table is not asked about twice.
    m_window->close();
    openWindow();
    QVERIFY2(m_platform->messages.isEmpty(), qPrintable(m_platform->messages.join(u'\n')));

    // The server's log keeps a statement without its closing blanks and semicolon.
    const QString where = ownBooks ? u"WHERE ucode='U001' "_s : QString();
    const QString mine = ownBooks ? u" AND ucode='U001'"_s : QString();
    const QString byName = u"SELECT * FROM phone "_s + where + u"ORDER BY name desc"_s;
    const QString groups = u"SELECT * FROM grPhone ORDER BY grname"_s;
    const QStringList expected{
        u"SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA=DATABASE() "
        u"AND TABLE_NAME='phone' AND COLUMN_NAME='ucode'"_s,
        u"SELECT * FROM phone "_s + where + u"ORDER BY Id"_s,
        byName,
        groups,
        ownBooks ? u"INSERT INTO phone (number,grName,name,address,note,ucode) VALUES "
                   u"('01077778888','가족','새 연락처 똠','','','U001')"_s
                 : u"INSERT INTO phone (number,grName,name,address,note) VALUES "
                   u"('01077778888','가족','새 연락처 똠','','')"_s,
        byName,
        groups,
        u"UPDATE phone SET name='새 연락처 똠!' WHERE Id="_s + added + mine,
        byName,
        u"DELETE FROM phone WHERE Id="_s + added + mine,
        byName,
        u"SELECT * FROM phone "_s + where + u"ORDER BY Id"_s,
    };
    const QStringList sent = ServerLog::statementsOf(thread.toULongLong());
    QVERIFY2(sent == expected, qPrintable(sent.join(u"\n"_s)));
    // The other agent's contact was neither shown nor touched.
    QCOMPARE(scalar(u"SELECT COUNT(*) FROM phone;"_s), u"2"_s);
}

QTEST_MAIN(TestContacts)
#include "test_contacts.moc"
