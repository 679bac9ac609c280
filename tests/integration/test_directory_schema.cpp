// The directory tables decide what a sign-in matches: ID and password must
// equal the stored texts exactly, not merely under a case-insensitive,
// blank-padding collation.
#include "SandboxEnv.h"
#include "support/LookUpAgent.h"

#include <QTest>

class TestDirectorySchema : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs an ID and password with whether the directory should find the agent; every
    // row but the first changes one character's case or adds one trailing blank, so a
    // case-insensitive or blank-padding match would wrongly find them.
    void comparesExactly_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("found");
        QTest::newRow("as stored") << QStringLiteral("demo01") << QStringLiteral("demo1234") << true;
        QTest::newRow("password case") << QStringLiteral("demo01") << QStringLiteral("Demo1234") << false;
        QTest::newRow("id case") << QStringLiteral("Demo01") << QStringLiteral("demo1234") << false;
        QTest::newRow("password trailing blank")
            << QStringLiteral("demo01") << QStringLiteral("demo1234 ") << false;
        QTest::newRow("id trailing blank")
            << QStringLiteral("demo01 ") << QStringLiteral("demo1234") << false;
    }
    void comparesExactly() {
        QUORVEL_REQUIRE_SANDBOX();
        QFETCH(QString, id);
        QFETCH(QString, password);
        QFETCH(bool, found);
        // The phone number is the same in every row, so only the ID and password decide the
        // outcome.
        const DirectoryAnswer answer = lookUpAgent(id, password, QStringLiteral("01012345678"));
        // Only the expected Found or NotFound passes; any other outcome fails the row.
        QCOMPARE(answer.outcome, found ? DirectoryAnswer::Found : DirectoryAnswer::NotFound);
    }
};

QTEST_GUILESS_MAIN(TestDirectorySchema)
#include "test_directory_schema.moc"
