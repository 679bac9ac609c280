#include "util/IniFile.h"
#include "util/TextCodec.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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
        QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
                 QFileDevice::Permissions());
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

    void numbersAsBooleans() {
        IniFile ini(QStringLiteral("/nonexistent/q.ini"));
        ini.fromText(QStringLiteral("[login]\nsave=2\n[b]\nsave=0\n"));
        QCOMPARE(ini.readBool(QStringLiteral("login"), QStringLiteral("save"), false), true);
        QCOMPARE(ini.readBool(QStringLiteral("b"), QStringLiteral("save"), true), false);
    }
};

QTEST_APPLESS_MAIN(TestIniFile)
#include "test_ini_file.moc"
