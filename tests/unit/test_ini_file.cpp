#include "platform/FileAccess.h"
#include "util/IniFile.h"
#include "util/SiteSecurity.h"
#include "util/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {
// The working folder and an absolute CA file as each system writes them.
#ifdef Q_OS_WIN
QString site() { return QStringLiteral("C:/work/site"); }
QString absoluteCa() { return QStringLiteral("D:/q/relay.pem"); }
#else
QString site() { return QStringLiteral("/work/site"); }
QString absoluteCa() { return QStringLiteral("/etc/q/relay.pem"); }
#endif
} // namespace

class TestIniFile : public QObject {
    Q_OBJECT

private slots:
    // Writing our keys keeps every other line, section and comment.
    void keepsUnknownKeys() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("quorvel.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // No byte-order mark: the file is in code page 949.
        f.write(TextCodec::toCp949(QStringLiteral(
            "; agent "
            "settings\r\n[login]\r\nsave=1\r\nuser=demo01\r\ntheme=dark\r\n\r\n[Other]\r\nkey=값\r\n")));
        f.close();

        IniFile ini(path);
        ini.writeBool(QStringLiteral("login"), QStringLiteral("save"), false);
        ini.writeString(QStringLiteral("LOGIN"), QStringLiteral("password"), QString());
        ini.writeInteger(QStringLiteral("RightWin"), QStringLiteral("width"), 512);
        QVERIFY(ini.save());

        const IniFile back(path);
        QCOMPARE(back.readBool(QStringLiteral("login"), QStringLiteral("save"), true), false);
        QCOMPARE(back.readString(QStringLiteral("login"), QStringLiteral("user")), QStringLiteral("demo01"));
        QCOMPARE(back.readString(QStringLiteral("login"), QStringLiteral("theme")), QStringLiteral("dark"));
        QCOMPARE(back.readString(QStringLiteral("login"), QStringLiteral("password"), QStringLiteral("x")),
                 QString());
        QCOMPARE(back.readString(QStringLiteral("Other"), QStringLiteral("key")), QStringLiteral("값"));
        QCOMPARE(back.readInteger(QStringLiteral("RightWin"), QStringLiteral("width"), 470), 512);
        QVERIFY(back.toText().startsWith(QStringLiteral("; agent settings\r\n[login]\r\nsave=0\r\n")));
#ifndef Q_OS_WIN
        // Windows keeps this in the file's access list (test_windows_platform).
        QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
                 QFileDevice::Permissions());
#endif
    }

    void garbageReadsAsDefaults_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("no sections") << QStringLiteral("width=abc\nsave=1\n");
        QTest::newRow("not a number") << QStringLiteral("[RightWin]\nwidth=wide\n[login]\nsave=yes\n");
        QTest::newRow("binary noise") << QStringLiteral("\x01\x02[[[\n=\n[RightWin\nwidth==9\n");
        QTest::newRow("empty") << QString();
    }
    void garbageReadsAsDefaults() {
        QFETCH(QString, text);
        IniFile ini(QStringLiteral("/nonexistent/q.ini"));
        ini.fromText(text);
        QCOMPARE(ini.readInteger(QStringLiteral("RightWin"), QStringLiteral("width"), 470), 470);
        QCOMPARE(ini.readBool(QStringLiteral("login"), QStringLiteral("save"), false), false);
    }

    // Values are kept exactly as written after the "=": blanks and tabs at
    // either end stay. Numbers still read with blanks around them.
    void valuesKeepBlanks() {
        IniFile ini(QStringLiteral("/nonexistent/q.ini"));
        ini.fromText(QStringLiteral("[login]\r\nuser=demo \t\r\npassword= pa ss\r\n  phone = 010\r\n"
                                    "[RightWin]\r\nwidth= 512\t\r\n"));
        QCOMPARE(ini.readString(QStringLiteral("login"), QStringLiteral("user")), QStringLiteral("demo \t"));
        QCOMPARE(ini.readString(QStringLiteral("login"), QStringLiteral("password")),
                 QStringLiteral(" pa ss"));
        QCOMPARE(ini.readString(QStringLiteral("login"), QStringLiteral("phone")), QStringLiteral(" 010"));
        QCOMPARE(ini.readInteger(QStringLiteral("RightWin"), QStringLiteral("width"), 470), 512);

        ini.writeString(QStringLiteral("login"), QStringLiteral("user"), QStringLiteral("\tx "));
        ini.fromText(ini.toText());
        QCOMPARE(ini.readString(QStringLiteral("login"), QStringLiteral("user")), QStringLiteral("\tx "));
    }

    // A value with a line break cannot split its line into a second key.
    void lineBreakCannotAddKeys() {
        IniFile ini(QStringLiteral("/nonexistent/q.ini"));
        ini.writeString(QStringLiteral("login"), QStringLiteral("user"), QStringLiteral("abc\r\npassword=x"));
        ini.fromText(ini.toText());
        QCOMPARE(ini.readString(QStringLiteral("login"), QStringLiteral("user")), QStringLiteral("abc"));
        QCOMPARE(ini.readString(QStringLiteral("login"), QStringLiteral("password"), QStringLiteral("none")),
                 QStringLiteral("none"));
    }

    // The file comes back byte for byte except for the lines the program
    // changed: stray bytes in UTF-8 without a mark and in code page 949,
    // lone CR line ends, a last line without an end, UTF-16 with an odd byte.
    // Each case writes the width (a changed line) and the user it already
    // holds (no change), then saves.
    void byteForByte_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("user"); // as read
        QTest::addColumn<QByteArray>("after");
        const QByteArray cp949Memo = TextCodec::toCp949(QStringLiteral("[Other]\r\nmemo=웻지감자"));
        const QByteArray cp949User = TextCodec::toCp949(QStringLiteral("[login]\r\nuser=둘쨰날\r\n"));
        const QByteArray cp949Width = TextCodec::toCp949(QStringLiteral("[RightWin]\r\nwidth="));
        QTest::newRow("UTF-8, no mark, a stray byte")
            << QByteArray("[login]\r\nname=\xEA\xB9\x80\xEB\xAF\xBC\xEC\xA7\x80\x80\r\nuser=\xEB\x98\xA0\r\n"
                          "[RightWin]\r\nwidth=470\r\n")
            << QStringLiteral("똠")
            << QByteArray("[login]\r\nname=\xEA\xB9\x80\xEB\xAF\xBC\xEC\xA7\x80\x80\r\nuser=\xEB\x98\xA0\r\n"
                          "[RightWin]\r\nwidth=512\r\n");
        QTest::newRow("code page 949, stray bytes")
            << cp949Memo + QByteArray("\xC9\x41\xFF\x80\r\n") + cp949User + cp949Width + "1\r\n"
            << QStringLiteral("둘쨰날")
            << cp949Memo + QByteArray("\xC9\x41\xFF\x80\r\n") + cp949User + cp949Width + "512\r\n";
        QTest::newRow("lone CR ends, last line without an end")
            << QByteArray("[login]\rsave=1\ruser=demo01\r[RightWin]\rwidth=470") << QStringLiteral("demo01")
            << QByteArray("[login]\rsave=1\ruser=demo01\r[RightWin]\rwidth=512\r\n");
        QTest::newRow("LF only, blanks kept")
            << QByteArray("; note \t\n[login]\nuser=demo01\n\n[RightWin]\n width = 470\n")
            << QStringLiteral("demo01")
            << QByteArray("; note \t\n[login]\nuser=demo01\n\n[RightWin]\nwidth=512\n");
        QStringEncoder le(QStringEncoder::Utf16LE);
        const QByteArray utf16 =
            QByteArray("\xFF\xFE") + QByteArray(le.encode(QStringLiteral("[login]\r\nuser=x\r\n")));
        QTest::newRow("UTF-16 LE, an odd byte at the end")
            << utf16 + ';' << QStringLiteral("x")
            << utf16 + QByteArray(le.encode(QStringLiteral("\r\n[RightWin]\r\nwidth=512\r\n"))) + ';';
    }
    void byteForByte() {
        QFETCH(QByteArray, before);
        QFETCH(QString, user);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("quorvel.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before);
        f.close();

        IniFile ini(path);
        QCOMPARE(ini.readString(QStringLiteral("login"), QStringLiteral("user")), user);
        ini.writeString(QStringLiteral("login"), QStringLiteral("user"), user);
        QCOMPARE(ini.toBytes(), before); // nothing changed yet
        ini.writeInteger(QStringLiteral("RightWin"), QStringLiteral("width"), 512);
        QVERIFY(ini.save());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), after);
        f.close();
        const IniFile back(path);
        QCOMPARE(back.readInteger(QStringLiteral("RightWin"), QStringLiteral("width"), 0), 512);
        QCOMPARE(back.readString(QStringLiteral("login"), QStringLiteral("user")), user);
    }

    // The name in a UTF-8 file with a stray byte still reads as Korean, not
    // as code page 949 garbage.
    void strayByteKeepsUtf8() {
        IniFile ini(QStringLiteral("/nonexistent/q.ini"));
        ini.fromBytes(QByteArray("[login]\r\nname=\xEA\xB9\x80\xEB\xAF\xBC\xEC\xA7\x80\x80\r\n"));
        QCOMPARE(ini.encoding(), TextFile::Encoding::Utf8);
        QCOMPARE(ini.readString(QStringLiteral("login"), QStringLiteral("name")), QStringLiteral("김민지\uFFFD"));
    }

    // A value code page 949 cannot carry turns the file into UTF-8 with the
    // mark: readable lines follow as text, a line of stray bytes stays as it was.
    void uncarriableValueTurnsFileUtf8() {
        IniFile ini(QStringLiteral("/nonexistent/q.ini"));
        ini.fromBytes(TextCodec::toCp949(QStringLiteral("[Other]\r\nk=똠\r\n")) + "x=\xFF\r\n");
        QCOMPARE(ini.encoding(), TextFile::Encoding::Cp949);
        ini.writeString(QStringLiteral("login"), QStringLiteral("user"), QStringLiteral("웃음😀"));
        QCOMPARE(ini.toBytes(), QByteArray("\xEF\xBB\xBF") + QStringLiteral("[Other]\r\nk=똠\r\n").toUtf8() +
                                    "x=\xFF\r\n" + QStringLiteral("\r\n[login]\r\nuser=웃음😀\r\n").toUtf8());
    }

    // A file without a mark that only just reads as code page 949 (its Korean
    // in UTF-8 outweighed by stray bytes) must not read as UTF-8 once the
    // program has replaced the stray line and written Korean: what was written
    // reads back. Found by the settings fuzzer.
    void writtenValuesReadBackWithoutMark() {
        const QByteArray file("[login]\r\nqame=\xEA\xB9\x80\xEB\xAF\xBC\xEC\xA7\x80\x80\r\nus\xEF\xBB\xBF=demo01\r\n"
                              "[RightWin]\r\nwidth=4\xEF!\xBB\xBF\n");
        for (const QString& value : {QStringLiteral("demo01 값"), QStringLiteral("둘쨰날 웻지감자")}) {
            IniFile ini(QStringLiteral("/nonexistent/q.ini"));
            ini.fromBytes(file);
            QCOMPARE(ini.toBytes(), file);
            ini.writeString(QStringLiteral("login"), QStringLiteral("user"), value);
            ini.writeInteger(QStringLiteral("RightWin"), QStringLiteral("width"), 321);
            IniFile reread(QStringLiteral("/nonexistent/q.ini"));
            reread.fromBytes(ini.toBytes());
            QCOMPARE(reread.readString(QStringLiteral("login"), QStringLiteral("user")), value);
            QCOMPARE(reread.readInteger(QStringLiteral("RightWin"), QStringLiteral("width"), 0), 321);
        }
    }

    void numbersAsBooleans() {
        IniFile ini(QStringLiteral("/nonexistent/q.ini"));
        ini.fromText(QStringLiteral("[login]\nsave=2\n[b]\nsave=0\n"));
        QCOMPARE(ini.readBool(QStringLiteral("login"), QStringLiteral("save"), false), true);
        QCOMPARE(ini.readBool(QStringLiteral("b"), QStringLiteral("save"), true), false);
    }

    // The section [security]: absent means nothing changes; a relative CA
    // file is taken from the working folder.
    void securitySection_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("dbTls");
        QTest::addColumn<QString>("dbCa");
        QTest::addColumn<bool>("linkTls");
        QTest::addColumn<QString>("linkCa");
        QTest::newRow("no section") << "[login]\nsave=1\n" << false << "" << false << "";
        QTest::newRow("both on, CAs relative and absolute")
            << QStringLiteral("[Security]\ndb_tls=1\ndb_ca=certs\\ca.pem\nlink_tls=1\nlink_ca=") + absoluteCa() +
                   QStringLiteral("\n")
            << true << site() + QStringLiteral("/certs/ca.pem") << true << absoluteCa();
        QTest::newRow("turned off, CA kept") << "[security]\ndb_tls=0\ndb_ca=ca.pem\n" << false
                                             << site() + QStringLiteral("/ca.pem") << false << "";
        QTest::newRow("not a number") << "[security]\ndb_tls=yes\nlink_tls= \n" << false << "" << false << "";
    }
    void securitySection() {
        QFETCH(QString, text);
        QFETCH(bool, dbTls);
        QFETCH(QString, dbCa);
        QFETCH(bool, linkTls);
        QFETCH(QString, linkCa);
        IniFile ini(QStringLiteral("/nonexistent/q.ini"));
        ini.fromText(text);
        const SiteSecurity s = SiteSecurity::read(ini, site());
        QCOMPARE(s.dbTls, dbTls);
        QCOMPARE(s.dbCaFile, dbCa);
        QCOMPARE(s.linkTls, linkTls);
        QCOMPARE(s.linkCaFile, linkCa);
    }

#ifdef Q_OS_UNIX
    // The settings file may hold a password: whatever the umask, it is
    // owner-only from its first byte, a new file and one that was open to all
    // alike, and no temporary file is left behind.
    void ownerOnlyFromCreation() {
        const mode_t saved = ::umask(0);
        QTemporaryDir dir;
        const QString born = dir.filePath(QStringLiteral("born"));
        QVERIFY(FileAccess::createOwnerOnly(born));
        QVERIFY(!FileAccess::createOwnerOnly(born)); // never an existing file
        const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
        const QFile::Permissions permissions = QFile::permissions(born);
        const QString path = dir.filePath(QStringLiteral("quorvel.ini"));
        IniFile fresh(path);
        fresh.writeString(QStringLiteral("login"), QStringLiteral("password"), QStringLiteral("demo1234"));
        const bool savedFresh = fresh.save();
        const QFile::Permissions freshPermissions = QFile::permissions(path);
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadOther | QFile::ReadGroup);
        IniFile open(path);
        open.writeString(QStringLiteral("login"), QStringLiteral("user"), QStringLiteral("demo01"));
        const bool savedOpen = open.save();
        ::umask(saved);
        QCOMPARE(permissions, ownerOnly);
        QVERIFY(savedFresh && savedOpen);
        QCOMPARE(freshPermissions, ownerOnly);
        QCOMPARE(QFile::permissions(path), ownerOnly);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({QStringLiteral("born"), QStringLiteral("quorvel.ini")}));
        QCOMPARE(IniFile(path).readString(QStringLiteral("login"), QStringLiteral("password")),
                 QStringLiteral("demo1234"));
    }
#endif
};

QTEST_APPLESS_MAIN(TestIniFile)
#include "test_ini_file.moc"
