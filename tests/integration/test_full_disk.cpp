// A working folder on a disk that is full: the close, the sign-in and the
// export each fail to write, keep the old files byte for byte and tell the
// agent which file was not saved. The disk is a small tmpfs mounted by the
// test (root only; skipped with the reason otherwise). Also the start with an
// unreadable phrase file beside an older copy set aside.
#include "SandboxEnv.h"
#include "app/Main.h"
#include "app/Program.h"
#include "dialogs/Login.h"
#include "dialogs/ViewPhone.h"
#include "panels/CallPanel.h"
#include "records/Connection.h"
#include "records/RecordSet.h"
#include "support/ClosedPort.h"
#include "support/FileBytes.h"
#include "support/TestPlatform.h"
#include "util/AgentSession.h"
#include "util/TextCodec.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A tmpfs of 256 KiB mounted on a fresh folder while it lives.
class SmallDisk {
public:
    SmallDisk() {
        if (!m_dir.isValid()) {
            m_reason = u"no temporary folder"_s;
            return;
        }
        if (::geteuid() != 0) {
            m_reason = u"mounting a small tmpfs needs root (CI runs as root)"_s;
            return;
        }
        if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, "size=256k,mode=0755") != 0) {
            m_reason = u"cannot mount a tmpfs here: %1"_s.arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
    }
    ~SmallDisk() {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    QString reason() const { return m_reason; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // Fills what is left of the disk.
    bool fill() const {
        QFile filler(m_dir.filePath(u"filler"_s));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(1024, 'x');
        while (filler.write(block) == block.size()) {
        }
        return true;
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_reason;
};

// Files besides the ones a test expects: a temporary file left behind.
QStringList leftovers(const QString& folder, const QStringList& expected) {
    QStringList extra;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (!expected.contains(name))
            extra << name;
    }
    return extra;
}

} // namespace

class TestFullDisk : public QObject {
    Q_OBJECT

    AgentSession m_session;
    QString m_start;

    TfmMain* openMain(const QString& folder) {
        QDir::setCurrent(folder);
        m_session.CurDir = folder;
        auto* main = new TfmMain(m_session);
        main->show();
        return main;
    }

private slots:
    void initTestCase() {
        QUORVEL_REQUIRE_SANDBOX();
        m_start = QDir::currentPath();
        m_session.MyHost = SandboxEnv::host();
        m_session.MyPhone = u"01012345678"_s;
        qputenv("QUORVEL_DB_PORT", QByteArray::number(SandboxEnv::companyPort()));
        qputenv("QUORVEL_LINK_PORT", QByteArray::number(closedPort()));
    }

    void cleanup() { QDir::setCurrent(m_start); }

    // The close on a full disk: the settings file, the phrase file and the
    // message file keep their old bytes, no temporary file is left, and one
    // box names each file that was not saved; the window still closes.
    void closeOnFullDisk() {
        SmallDisk disk;
        if (!disk.mounted())
            QSKIP(qPrintable(disk.reason()));
        TestPlatform platform;
        QVERIFY(QDir(disk.path()).mkpath(u"db"_s));
        const QString ini = QDir(disk.path()).filePath(QFileInfo(m_session.settingsFile()).fileName());
        const QByteArray iniBytes = "[login]\r\nsave=1\r\nuser=demo01\r\n\r\n[RightWin]\r\nwidth=333\r\n";
        QByteArray noteBytes;
        for (int i = 0; noteBytes.size() < 12398; ++i)
            noteBytes += TextCodec::toCp949(u"문구 %1 웻지감자 둘쨰날 똠\r\n"_s.arg(i));
        const QByteArray sendBytes = TextCodec::toCp949(u"안녕하세요\r\n둘쨰날"_s);
        QVERIFY(writeFileBytes(ini, iniBytes));
        QVERIFY(writeFileBytes(disk.filePath(u"db/note.txt"_s), noteBytes));
        QVERIFY(writeFileBytes(disk.filePath(u"db/send.txt"_s), sendBytes));

        TfmMain* main = openMain(disk.path());
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QTRY_VERIFY_WITH_TIMEOUT(main->databaseReady(), 10000); // the connect answers beside the window
        // A new phrase, added as the agent does.
        main->call().mmCall->setFocus();
        QTest::keyClicks(main->call().mmCall, u"new phrase"_s);
        QTest::mouseClick(main->call().bnAddToCall, Qt::LeftButton);
        QVERIFY(disk.fill());

        QVERIFY(main->close());
        delete main;
        QCOMPARE(fileBytes(ini), iniBytes);
        QCOMPARE(fileBytes(disk.filePath(u"db/note.txt"_s)), noteBytes);
        QCOMPARE(fileBytes(disk.filePath(u"db/send.txt"_s)), sendBytes);
        QCOMPARE(leftovers(disk.path(), {QFileInfo(ini).fileName(), u"filler"_s}), QStringList());
        QCOMPARE(leftovers(disk.filePath(u"db"_s), {u"note.txt"_s, u"send.txt"_s}), QStringList());
        QCOMPARE(platform.messages.size(), 1);
        const QString told = platform.messages.at(0);
        for (const QString& name : {QFileInfo(ini).fileName(), u"note.txt"_s, u"send.txt"_s})
            QVERIFY2(told.contains(name), qPrintable(told));
        QVERIFY2(told.contains(u"저장할 수 없습니다"_s) && told.contains(u"디스크 공간"_s), qPrintable(told));
    }

    // A sign-in with the disk already full: the remembered fields are not
    // saved, the old settings file stays whole, and the agent is told.
    void signInOnFullDisk() {
        SmallDisk disk;
        if (!disk.mounted())
            QSKIP(qPrintable(disk.reason()));
        TestPlatform platform;
        const QString ini = disk.filePath(u"quorvel.ini"_s);
        const QByteArray iniBytes = "[login]\r\nsave=1\r\nuser=old\r\n[RightWin]\r\nwidth=512\r\n";
        QVERIFY(writeFileBytes(ini, iniBytes));
        QVERIFY(disk.fill());
        TfmLogin login(m_session);
        QTimer::singleShot(0, &login, [&login] {
            login.etId->setText(u"demo01"_s);
            login.etPassword->setText(u"demo1234"_s);
            login.etPhone->setText(u"01012345678"_s);
            login.cbSaveLogin->setChecked(true);
            login.bnOK->click();
        });
        QVERIFY(RunSignIn(login, ini));
        QCOMPARE(fileBytes(ini), iniBytes);
        QCOMPARE(platform.messages.size(), 1);
        QVERIFY2(platform.messages.at(0).contains(u"quorvel.ini"_s), qPrintable(platform.messages.at(0)));
        QCOMPARE(leftovers(disk.path(), {u"quorvel.ini"_s, u"filler"_s}), QStringList());
    }

    // The export onto a full disk: the old workbook stays, the cause is named.
    void exportOnFullDisk() {
        SmallDisk disk;
        if (!disk.mounted())
            QSKIP(qPrintable(disk.reason()));
        TestPlatform platform;
        Connection db;
        QVERIFY(SandboxEnv::openCompany(db));
        // The sample book, with a note big enough not to fit in what is left.
        RecordSet create(db);
        create.setSql(u"SHOW CREATE TABLE phone;"_s);
        QVERIFY(create.open() && create.rowCount() == 1);
        QString sql = create.text(0, 1);
        QVERIFY(db.execute(sql.replace(0, 12, u"CREATE TEMPORARY TABLE"_s)));
        for (int i = 0; i < 40; ++i)
            QVERIFY(db.execute(u"INSERT INTO phone (number,name,note) VALUES ('0101234%1','이름%1',REPEAT('가',30000));"_s
                                   .arg(1000 + i)));
        const QString book = disk.filePath(u"book.xlsx"_s);
        const QByteArray old = "an older workbook";
        QVERIFY(writeFileBytes(book, old));
        QVERIFY(disk.fill());
        QWidget owner;
        TfmViewPhone window(db, disk.path(), &owner);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The book arrives beside the window.
        QTRY_VERIFY_WITH_TIMEOUT(!db.busy() && !window.records()->isLoading() && window.pnSaveToExcel->isEnabled(),
                                 10000);
        platform.nextConfirmAnswers = {true};
        platform.nextSaveFileName = book;
        QTest::mouseClick(window.pnSaveToExcel, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(platform.messages.size(), 1, 20000);
        QCOMPARE(fileBytes(book), old);
        QVERIFY2(platform.messages.at(0).startsWith(u"엑셀 파일을 저장하지 못했습니다."_s),
                 qPrintable(platform.messages.at(0)));
        // The cause is told in Korean; the library's own words, if any, are
        // set apart after it as details.
        const QString told = platform.messages.at(0);
        const QString cause = told.section(u"\n\n"_s, 1, 1);
        const QString details = told.section(u"\n\n"_s, 2);
        QVERIFY2(!cause.isEmpty() && !cause.contains(QRegularExpression(u"[A-Za-z]{3}"_s)), qPrintable(told));
        QVERIFY2(details.isEmpty() || details.startsWith(u"자세한 내용"_s), qPrintable(told));
        QCOMPARE(leftovers(disk.path(), {u"book.xlsx"_s, u"filler"_s}), QStringList());
    }

    // An unreadable phrase file at start, beside an older copy set aside:
    // both are kept, and one notice names the new copy.
    void unreadablePhraseFileToldOnce() {
        TestPlatform platform;
        QTemporaryDir work;
        QVERIFY(QDir(work.path()).mkpath(u"db"_s));
        QVERIFY(writeFileBytes(work.filePath(u"db/note.txt.unreadable"_s), "older copy"));
        QVERIFY(writeFileBytes(work.filePath(u"db/note.txt"_s), QByteArray::fromHex("b0a1b0")));
        TfmMain* main = openMain(work.path());
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QTRY_VERIFY_WITH_TIMEOUT(main->databaseReady(), 10000);
        QCOMPARE(fileBytes(work.filePath(u"db/note.txt.unreadable"_s)), QByteArray("older copy"));
        QCOMPARE(fileBytes(work.filePath(u"db/note.txt.unreadable.2"_s)), QByteArray::fromHex("b0a1b0"));
        QCOMPARE(platform.notices.size(), 1);
        QVERIFY2(platform.notices.at(0).contains(u"note.txt.unreadable.2 파일로"_s), qPrintable(platform.notices.at(0)));
        main->close();
        delete main;
        QCOMPARE(platform.notices.size(), 1);
    }
};

QTEST_MAIN(TestFullDisk)
#include "test_full_disk.moc"
