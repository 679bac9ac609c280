// The remembered password and the desktop's key store, with a real Secret
// Service in a private session bus (tests/support/with-session-bus.sh). The
// same tests run three ways, named by QUORVEL_KEYSTORE_CASE: "keyring" (a
// store answers), "bare" (a bus where nothing answers) and none (no bus).
#include "SandboxEnv.h"
#include "app/Program.h"
#include "dialogs/Login.h"
#include "platform/KeyStore.h"
#include "support/TestPlatform.h"
#include "util/AgentSession.h"
#include "util/IniFile.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

const QString kLogin = QStringLiteral("login");

bool storeExpected() {
    return qEnvironmentVariable("QUORVEL_KEYSTORE_CASE") == QLatin1String("keyring");
}

// What the store holds for an ID: the secret, or "<none>" when it holds
// nothing or does not answer.
QString stored(const QString& account) {
    QString secret = QStringLiteral("<none>");
    bool answered = false;
    QObject context;
    KeyStore::read(account, &context, [&](const KeyStore::Answer& answer) {
        if (answer.outcome == KeyStore::Answer::Done)
            secret = answer.secret;
        answered = true;
    });
    if (!QTest::qWaitFor([&] { return answered; }, 20000))
        qWarning("the key store did not answer");
    return secret;
}

QString filePassword(const QString& file) {
    return IniFile(file).readString(kLogin, QStringLiteral("password"));
}

// Signs in through the dialog as it stands after the start filled it.
bool signIn(TfmLogin& login, const QString& file, bool save) {
    QTimer::singleShot(0, &login, [&login, save] {
        login.etId->setText(QStringLiteral("demo01"));
        if (login.etPassword->text().isEmpty())
            login.etPassword->setText(QStringLiteral("demo1234"));
        login.etPhone->setText(QStringLiteral("01012345678"));
        login.cbSaveLogin->setChecked(save);
        login.bnOK->click();
    });
    return RunSignIn(login, file);
}

} // namespace

class TestKeyStore : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    AgentSession m_session;
    QString m_file;

    QStringList logLines() const {
        QFile log(m_session.LocalPath({QStringLiteral("link.log")}));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QDir::setCurrent(m_dir.path());
        m_session.CurDir = m_dir.path();
        m_file = m_session.LocalPath({QStringLiteral("quorvel.ini")});
        if (storeExpected())
            QVERIFY2(KeyStore::mayExist(), "the private session bus is not there");
    }

    // A sign-in with "remember": where a store answers the password goes
    // there and never into the file, and the next start fills the field
    // from it; elsewhere the file keeps it in plain text as before.
    void rememberedPasswordGoesToTheStore() {
        QUORVEL_REQUIRE_SANDBOX();
        TestPlatform platform;
        QFile::remove(m_file);
        {
            TfmLogin login(m_session);
            ReadLoginSettings(login, m_file);
            QVERIFY(signIn(login, m_file, true));
        }
        if (storeExpected()) {
            QCOMPARE(filePassword(m_file), QString());
            QTRY_COMPARE_WITH_TIMEOUT(stored(QStringLiteral("demo01")), QStringLiteral("demo1234"), 20000);
            QCOMPARE(filePassword(m_file), QString());
        } else {
            QTRY_COMPARE(filePassword(m_file), QStringLiteral("demo1234"));
        }
        QCOMPARE(IniFile(m_file).readString(kLogin, QStringLiteral("save")), QStringLiteral("1"));
        QCOMPARE(platform.messages, QStringList());

        TfmLogin next(m_session);
        ReadLoginSettings(next, m_file);
        QCOMPARE(next.etId->text(), QStringLiteral("demo01"));
        QTRY_COMPARE(next.etPassword->text(), QStringLiteral("demo1234"));
    }

    // A file from before the key store, with the password in plain text: the
    // next sign-in moves it into the store and empties it in the file.
    void plainPasswordMovesAtTheNextSignIn() {
        QUORVEL_REQUIRE_SANDBOX();
        TestPlatform platform;
        if (storeExpected()) {
            bool removed = false;
            KeyStore::remove(QStringLiteral("demo01"), this, [&](const KeyStore::Answer&) { removed = true; });
            QTRY_VERIFY(removed);
        }
        IniFile old(m_file);
        old.fromText(QStringLiteral("[login]\r\nsave=1\r\nuser=demo01\r\npassword=demo1234\r\nphone=01012345678\r\n"
                                    "[RightWin]\r\nwidth=512\r\n"));
        QVERIFY(old.save());
        {
            TfmLogin login(m_session);
            ReadLoginSettings(login, m_file);
            QCOMPARE(login.etPassword->text(), QStringLiteral("demo1234"));
            QVERIFY(signIn(login, m_file, true));
        }
        if (storeExpected()) {
            QTRY_COMPARE_WITH_TIMEOUT(filePassword(m_file), QString(), 20000);
            QCOMPARE(stored(QStringLiteral("demo01")), QStringLiteral("demo1234"));
        } else {
            QTest::qWait(500); // an answer of the store, had there been one
            QCOMPARE(filePassword(m_file), QStringLiteral("demo1234"));
        }
        QCOMPARE(IniFile(m_file).readInteger(QStringLiteral("RightWin"), QStringLiteral("width"), 0), 512);
    }

    // Unchecking "remember" empties the keys and the store forgets the ID.
    void uncheckedForgets() {
        QUORVEL_REQUIRE_SANDBOX();
        TestPlatform platform;
        {
            TfmLogin login(m_session);
            ReadLoginSettings(login, m_file);
            QVERIFY(signIn(login, m_file, false));
        }
        QCOMPARE(filePassword(m_file), QString());
        if (storeExpected())
            QTRY_COMPARE_WITH_TIMEOUT(stored(QStringLiteral("demo01")), QStringLiteral("<none>"), 20000);
    }

    // Where no store answers, link.log says so once for the whole run; where
    // one does, it says nothing.
    void noStoreIsLoggedOnce() {
        const QStringList lines = logLines();
        if (storeExpected()) {
            QCOMPARE(lines, QStringList());
            return;
        }
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(QStringLiteral("키 저장소")), qPrintable(lines.first()));
    }
};

QTEST_MAIN(TestKeyStore)
#include "test_keystore.moc"
