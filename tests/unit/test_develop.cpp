/*
 * Data-driven checks of three phone-number helpers. AddToHiphone inserts hyphens according to
 * digit count and prefix, TransNumber keeps only ASCII digits, and ShownNumber drops the
 * characters a field cannot show. A last slot checks that the first two helpers read only length
 * mod 256 characters. Each _data slot fills rows that its paired slot fetches and compares with
 * the helper's result.
 */
#include "util/Develop.h"

#include <QTest>

class TestDevelop : public QObject {
    Q_OBJECT

private slots:
    void addToHiphone_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // Numbers starting 02 take a two-digit prefix and other 0 numbers a three-digit one;
        // 031234567 has only six digits after 031, so it splits 031-23-4567. Input that already
        // has hyphens gets each one doubled.
        const char* const rows[][2] = {
            {"0212345678", "02-1234-5678"},
            {"021234567", "02-123-4567"},
            {"01012345678", "010-1234-5678"},
            {"0311234567", "031-123-4567"},
            {"031234567", "031-23-4567"},
            {"01234567", "0123-4567"},
            {"15881234", "1588-1234"},
            {"821012345678", "82101234-5678"},
            {"1234", "1234"},
            {"", ""},
            {"010-1234-5678", "010--1234--5678"}, // not normalised
        };
        // Rows are named after their input, so the empty input gives a row with an empty name.
        for (const auto& row : rows)
            QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]);
    }
    void addToHiphone() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(AddToHiphone(input), expected);
    }

    void transNumber_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("hyphens") << QStringLiteral("010-1234-5678") << QStringLiteral("01012345678");
        QTest::newRow("no digits") << QStringLiteral("전화 없음") << QString();
        QTest::newRow("spaces and brackets")
            << QStringLiteral(" (02) 123 4567 ") << QStringLiteral("021234567");
        // Only ASCII 0-9 survive; full-width digits are dropped rather than converted.
        QTest::newRow("full-width digits dropped") << QStringLiteral("０１０1") << QStringLiteral("1");
    }
    void transNumber() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(TransNumber(input), expected);
    }

    // A number from a record keeps what the customer field shows and loses
    // what it cannot show, so the number dialled is the number seen.
    void shownNumber_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QStringLiteral("010-1234-5678") << QStringLiteral("010-1234-5678");
        // NUL and escape vanish, while the replacement marks stay because the field can show them.
        QTest::newRow("NUL, escape, replacement marks")
            << (QStringLiteral("010") + QChar(0) + QChar(0x1b) + QStringLiteral("\uFFFD\uFFFD1234"))
            << QStringLiteral("010\uFFFD\uFFFD1234");
        QTest::newRow("line breaks and tab") << QStringLiteral("010\r\n1234\t5678") << QStringLiteral("01012345678");
        QTest::newRow("DEL and C1") << (QStringLiteral("02") + QChar(0x7f) + QChar(0x85) + QStringLiteral("123"))
                                    << QStringLiteral("02123");
        QTest::newRow("zero width, direction marks, separators")
            << QStringLiteral("010\u200B1234\u200E\u2028\u20295678\uFEFF") << QStringLiteral("01012345678");
        // A lone high surrogate is removed along with the control characters.
        QTest::newRow("lone surrogate") << (QStringLiteral("010") + QChar(0xD800) + QStringLiteral("1"))
                                        << QStringLiteral("0101");
        QTest::newRow("hangul and space stay") << QStringLiteral("똠 010") << QStringLiteral("똠 010");
    }
    void shownNumber() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(ShownNumber(input), expected);
    }

    // Both helpers look only at the first (length mod 256) characters.
    void eightBitLength() {
        // 250 ones, a hyphen and six digits make 257 characters; 257 mod 256 is 1, so only the
        // first 1 is read.
        const QString longDigits = QString(250, u'1') + QStringLiteral("-234567"); // 257 characters
        QCOMPARE(TransNumber(longDigits), QStringLiteral("1"));
        const QString s256 = QString(256, u'7');
        // 256 mod 256 is 0, so AddToHiphone reads nothing and returns its input, while TransNumber
        // returns an empty string.
        QCOMPARE(AddToHiphone(s256), s256); // length reads as 0: unchanged
        QCOMPARE(TransNumber(s256), QString());
    }
};

// The helpers need no application object, so the test main creates none.
QTEST_APPLESS_MAIN(TestDevelop)
#include "test_develop.moc"
