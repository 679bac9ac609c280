// Text messages: size, kind and the exact request sent; the two rules for the
// send buttons; the phrase list's add rule and its file text.
#include "link/ButtonRules.h"
#include "link/PhraseList.h"
#include "link/TextMessage.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

QString repeated(const QString& s, int n) {
    return s.repeated(n);
}

} // namespace

class TestTextMessage : public QObject {
    Q_OBJECT

private slots:
    void sizeKindAndSentText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("sent");
        // A Hangul syllable counts two toward the size, so 70 of them reach 140, the largest size
        // still sent as "sms".
        const QString ga = QStringLiteral("가");
        // U+0010 is what prepared() puts in place of each line break, whether the break is written
        // as LF or as CR LF.
        const QString lb = QString(QChar(0x10));

        // An empty text has size 0 and is still kind "sms", because the kind depends on the size
        // alone.
        QTest::newRow("empty") << QString() << 0 << "sms" << QString();
        QTest::newRow("140 ASCII") << repeated(QStringLiteral("a"), 140) << 140 << "sms"
                                   << repeated(QStringLiteral("a"), 140);
        // 141 is the first size past the limit, so the kind turns to "lms".
        QTest::newRow("141 ASCII") << repeated(QStringLiteral("a"), 141) << 141 << "lms"
                                   << repeated(QStringLiteral("a"), 141);
        QTest::newRow("70 syllables") << repeated(ga, 70) << 140 << "sms" << repeated(ga, 70);
        QTest::newRow("70 syllables and a dot")
            << repeated(ga, 70) + u'.' << 141 << "lms" << repeated(ga, 70) + u'.';
        // Each line break counts two: 35 × 2 + 2 + 34 × 2 = 140.
        QTest::newRow("69 syllables on two lines (box form)")
            << repeated(ga, 35) + u'\n' + repeated(ga, 34) << 140 << "sms"
            << repeated(ga, 35) + lb + repeated(ga, 34);
        // CR LF together counts two, not four, and is sent as a single U+0010.
        QTest::newRow("69 syllables on two lines (CR LF)")
            << repeated(ga, 35) + QStringLiteral("\r\n") + repeated(ga, 34) << 140 << "sms"
            << repeated(ga, 35) + lb + repeated(ga, 34);
        // The size still counts the ends that are trimmed: "\n\n" is 4, 69 syllables are 138 and
        // "\n " is 3, for 145. So the kind is "lms" though only the 69 syllables are sent.
        QTest::newRow("blank lines at both ends count but are not sent")
            << QStringLiteral("\n\n") + repeated(ga, 69) + QStringLiteral("\n ") << 145 << "lms"
            << repeated(ga, 69);
        // Trimming can leave nothing: three spaces count 3 but send an empty text.
        QTest::newRow("only spaces") << QStringLiteral("   ") << 3 << "sms" << QString();
        // Tabs and control characters count one each: 1+1+1+4+1+6+1+1+2 = 18. Only the ends are
        // trimmed, so the tab between the words stays.
        QTest::newRow("tabs and control characters at the ends")
            << QStringLiteral("\t\x01 안녕\t하세요 \x1f\r\n") << 18 << "sms"
            << QStringLiteral("안녕\t하세요");
        QTest::newRow("rare syllables followed by others")
            << QStringLiteral("웻지감자\n둘쨰날") << 16 << "sms"
            << QStringLiteral("웻지감자") + lb + QStringLiteral("둘쨰날");
        // Hanja and these symbols count two each, like Hangul: 4 × 2 = 8.
        QTest::newRow("Hanja and symbols")
            << QStringLiteral("漢字·※") << 8 << "sms" << QStringLiteral("漢字·※");
        // The emoji is a surrogate pair in the string but counts one: 3 × 2 + 1 = 7.
        QTest::newRow("emoji counts one byte")
            << QStringLiteral("좋아요😀") << 7 << "sms" << QStringLiteral("좋아요😀");
        // Inner blank lines are kept, each break becoming its own U+0010. The quotes and backslash
        // count one each: 1+2+1+1+1+2+2+2 = 12.
        QTest::newRow("quote, backslash and blank lines inside")
            << QStringLiteral("\"네\" \\\n\n끝") << 12 << "sms"
            << QStringLiteral("\"네\" \\") + lb + lb + QStringLiteral("끝");
    }
    void sizeKindAndSentText() {
        QFETCH(QString, text);
        QFETCH(int, size);
        QFETCH(QString, kind);
        QFETCH(QString, sent);

        QCOMPARE(TextMessage::byteSize(text), size);
        QCOMPARE(TextMessage::kind(size), kind);
        // The kind comes from the counted size while the request carries the prepared text, so the
        // two can disagree, as in the blank-lines row.
        QCOMPARE(TextMessage::prepared(text), sent);

        // The exact fields, read back by a standard JSON reader.
        const QString sms =
            TextMessage::smsRequest(QStringLiteral("A1001"), QStringLiteral("010-1234-5678"), text).toText();
        const QString mms =
            TextMessage::mmsRequest(QStringLiteral("A1001"), QStringLiteral("010-1234-5678"), text).toText();
        // Returns cmd, then v1 to v8 in order. A parse error or a member count other than nine
        // yields an empty list, which fails the comparison below.
        const auto fields = [](const QString& json) {
            QJsonParseError error;
            const QJsonObject o = QJsonDocument::fromJson(json.toUtf8(), &error).object();
            QStringList out;
            out << o.value(QStringLiteral("cmd")).toString();
            for (int i = 1; i <= 8; ++i)
                out << o.value(QStringLiteral("v%1").arg(i)).toString();
            return error.error == QJsonParseError::NoError && o.size() == 9 ? out : QStringList();
        };
        // Only the digits of the phone number are sent; the hyphens are dropped.
        const QString digits = QStringLiteral("01012345678");
        // The SMS request carries the kind in v3 and the text in v4. The MMS request below has no
        // kind and puts the text in v3.
        QCOMPARE(fields(sms), (QStringList{QStringLiteral("reqsms"), QStringLiteral("A1001"), digits, kind,
                                           sent, QString(), QString(), QString(), QString()}));
        QCOMPARE(fields(mms), (QStringList{QStringLiteral("reqmms"), QStringLiteral("A1001"), digits, sent,
                                           QString(), QString(), QString(), QString(), QString()}));
        // U+0010 must reach the wire as an escape and no raw line break may appear, so each
        // request is a single line of text.
        QVERIFY(!sms.contains(u'\n') && !sms.contains(u'\r') && !sms.contains(QChar(0x10)));
    }

    // The whole text on the wire, members in order, U+0010 written as an escape.
    // The counter under "메시지": the size and, for a message, the kind it goes as.
    void counterText() {
        // Zero shows the size alone, with no kind.
        QCOMPARE(TextMessage::counterText(0), QStringLiteral("0"));
        QCOMPARE(TextMessage::counterText(1), QStringLiteral("1 · SMS"));
        // 140 is still SMS and 141 the first LMS, the same boundary kind() uses.
        QCOMPARE(TextMessage::counterText(140), QStringLiteral("140 · SMS"));
        QCOMPARE(TextMessage::counterText(141), QStringLiteral("141 · LMS"));
        QCOMPARE(TextMessage::counterText(2000), QStringLiteral("2000 · LMS"));
    }

    // Compares the whole string, so member order and spacing are fixed, not only the values.
    void wireText() {
        QCOMPARE(
            TextMessage::smsRequest(QStringLiteral("A1001"), QStringLiteral("02-123-4567"),
                                    QStringLiteral(" 가\r\n나 "))
                .toText(),
            QStringLiteral(R"({"cmd":"reqsms","v1":"A1001","v2":"021234567","v3":"sms","v4":"가\u0010나",)"
                           R"("v5":"","v6":"","v7":"","v8":""})"));
        // A number with no digits sends an empty v2, and an empty id stays an empty v1.
        QCOMPARE(TextMessage::mmsRequest(QString(), QStringLiteral("abc"), QStringLiteral("x")).toText(),
                 QStringLiteral(R"({"cmd":"reqmms","v1":"","v2":"","v3":"x","v4":"","v5":"","v6":"","v7":"",)"
                                R"("v8":""})"));
    }

    // Both rules decide the send buttons, whichever ran last: after a call
    // ends the general update allows sending to a short number; the next edit
    // of the message takes that back.
    void sendButtonsInSequence_data() {
        QTest::addColumn<int>("callStatus");
        QTest::addColumn<int>("oldStatus");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("afterUpdate");
        QTest::addColumn<bool>("afterEdit");
        QTest::newRow("ended call, nine digits")
            << int(csHangUp) << int(csConnected) << "010123456" << true << false;
        QTest::newRow("idle, nine digits") << int(csNone) << int(csHangUp) << "010123456" << true << false;
        QTest::newRow("idle, nine digits with hyphens")
            << int(csNone) << int(csHangUp) << "010-123-456" << true << true;
        QTest::newRow("idle, no number") << int(csNone) << int(csNone) << "" << true << false;
        QTest::newRow("ended call, full number")
            << int(csHangUp) << int(csConnected) << "010-1234-5678" << true << false;
        QTest::newRow("calling") << int(csCalling) << int(csNone) << "010-1234-5678" << false << false;
    }
    // Each row runs through both rules on the same inputs; only the edit rule's answer may differ
    // from the update rule's.
    void sendButtonsInSequence() {
        QFETCH(int, callStatus);
        QFETCH(int, oldStatus);
        QFETCH(QString, number);
        QFETCH(bool, afterUpdate);
        QFETCH(bool, afterEdit);
        ButtonInputs in;
        in.L = true;
        in.C = static_cast<TCallStatus>(callStatus);
        in.O = static_cast<TCallStatus>(oldStatus);
        // size() counts hyphens, so "010-123-456" gives 11 where "010123456" gives 9. Only the
        // 11-character row expects the edit rule to allow sending.
        in.N = static_cast<int>(number.size());
        in.M = true;
        // The update rule allows sending in every row but the one still calling.
        bool enabled = ButtonRule(in).sendMessage;
        QCOMPARE(enabled, afterUpdate);
        enabled = TextMessage::sendAllowedAfterEdit(in.L, in.C, in.N, in.M);
        QCOMPARE(enabled, afterEdit);
        // Logged out or an empty box: neither rule allows sending.
        QVERIFY(!TextMessage::sendAllowedAfterEdit(false, in.C, in.N, true));
        QVERIFY(!TextMessage::sendAllowedAfterEdit(true, in.C, in.N, false));
    }

    void phraseAddRule_data() {
        QTest::addColumn<QStringList>("phrases");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<bool>("canAdd");
        const QStringList list = {QStringLiteral("Call back Monday"), QStringLiteral("부재중 재통화"),
                                  QStringLiteral("웻지감자\n둘쨰날")};
        // An empty memo is refused even though no phrase matches it.
        QTest::newRow("empty memo") << list << QString() << false;
        // Blanks and a bare line break are not trimmed away, so they count as a new phrase.
        QTest::newRow("blanks only") << list << QStringLiteral("  ") << true;
        QTest::newRow("line break only") << list << QStringLiteral("\n") << true;
        QTest::newRow("same text") << list << QStringLiteral("부재중 재통화") << false;
        // Matching ignores letter case but nothing else: a trailing blank, a part of a phrase or a
        // changed accent each makes a new phrase.
        QTest::newRow("other letter case") << list << QStringLiteral("CALL BACK monday") << false;
        QTest::newRow("a blank more") << list << QStringLiteral("부재중 재통화 ") << true;
        QTest::newRow("part of a phrase") << list << QStringLiteral("Call back") << true;
        QTest::newRow("accent differs") << list << QStringLiteral("Cáll back Monday") << true;
        // A multi-line phrase is compared whole, line break included.
        QTest::newRow("same two lines") << list << QStringLiteral("웻지감자\n둘쨰날") << false;
        QTest::newRow("empty list") << QStringList() << QStringLiteral("x") << true;
    }
    void phraseAddRule() {
        QFETCH(QStringList, phrases);
        QFETCH(QString, memo);
        QFETCH(bool, canAdd);
        QCOMPARE(PhraseList::canAdd(phrases, memo), canAdd);
        // The index of the same phrases answers the same with a lookup.
        PhraseList::Index index;
        // assign() only takes the list, and keys are built in steps by buildSome and finishBuild.
        // Each answer must match the plain canAdd at every step.
        index.assign(phrases);
        QCOMPARE(index.canAdd(memo), canAdd); // no key made yet
        index.buildSome(1);
        QCOMPARE(index.canAdd(memo), canAdd); // some keys made
        index.finishBuild();
        QVERIFY(index.built());
        QCOMPARE(index.canAdd(memo), canAdd);
    }

    // The index follows additions and removals; a phrase in the list twice
    // (in either letter case) still blocks its text until both are gone.
    void phraseIndexFollowsTheList() {
        PhraseList::Index index;
        index.assign({QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("똠")});
        index.buildSome(1);
        QVERIFY(!index.canAdd(QStringLiteral("똠")));
        // "A" remains, and matching ignores case, so the lower-case text is still blocked after
        // "a" is removed.
        index.remove(QStringLiteral("a"));
        QVERIFY(!index.canAdd(QStringLiteral("a")));
        index.remove(QStringLiteral("A"));
        QVERIFY(index.canAdd(QStringLiteral("a")));
        // A phrase added after assign blocks its text at once, without a rebuild.
        index.add(QStringLiteral("웻지감자"));
        QVERIFY(!index.canAdd(QStringLiteral("웻지감자")));
        index.remove(QStringLiteral("똠"));
        QVERIFY(index.canAdd(QStringLiteral("똠")));
    }

    void phraseFileText_data() {
        QTest::addColumn<QString>("fileText");
        QTest::addColumn<QStringList>("phrases");
        QTest::addColumn<QString>("written");
        // Empty text reads as no phrases, and no phrases write as empty text rather than a lone CR
        // LF.
        QTest::newRow("empty") << QString() << QStringList() << QString();
        QTest::newRow("CR LF, final break")
            << QStringLiteral("웻지감자\r\n둘쨰날\r\n")
            << QStringList{QStringLiteral("웻지감자"), QStringLiteral("둘쨰날")}
            << QStringLiteral("웻지감자\r\n둘쨰날\r\n");
        // Reading accepts any kind of break and a missing final one. Writing ends every phrase,
        // the last included, with CR LF.
        QTest::newRow("no final break")
            << QStringLiteral("a\r\nb") << QStringList{QStringLiteral("a"), QStringLiteral("b")}
            << QStringLiteral("a\r\nb\r\n");
        QTest::newRow("LF only") << QStringLiteral("a\nb\n")
                                 << QStringList{QStringLiteral("a"), QStringLiteral("b")}
                                 << QStringLiteral("a\r\nb\r\n");
        QTest::newRow("CR only") << QStringLiteral("a\rb")
                                 << QStringList{QStringLiteral("a"), QStringLiteral("b")}
                                 << QStringLiteral("a\r\nb\r\n");
        // A blank line inside the file is kept as an empty phrase; only the empty piece after a
        // final break is dropped.
        QTest::newRow("blank line inside") << QStringLiteral("a\r\n\r\nb\r\n")
                                           << QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}
                                           << QStringLiteral("a\r\n\r\nb\r\n");
        // Duplicates survive both ways, so the file can hold phrases the add rule would refuse.
        QTest::newRow("duplicates kept")
            << QStringLiteral("a\r\nA\r\na\r\n")
            << QStringList{QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("a")}
            << QStringLiteral("a\r\nA\r\na\r\n");
    }
    void phraseFileText() {
        QFETCH(QString, fileText);
        QFETCH(QStringList, phrases);
        QFETCH(QString, written);
        QCOMPARE(PhraseList::fromFileText(fileText), phrases);
        QCOMPARE(PhraseList::toFileText(phrases), written);
    }

    // A phrase added with line breaks is written as several lines and comes
    // back as several phrases.
    void multiLinePhraseComesBackAsSeveral() {
        const QStringList added = {QStringLiteral("첫 줄\n둘째 줄"), QStringLiteral("끝")};
        // The LF inside the phrase is written as CR LF, and reading then splits it into two
        // phrases, so the round trip does not give back the list that was added.
        const QString file = PhraseList::toFileText(added);
        QCOMPARE(file, QStringLiteral("첫 줄\r\n둘째 줄\r\n끝\r\n"));
        QCOMPARE(PhraseList::fromFileText(file),
                 (QStringList{QStringLiteral("첫 줄"), QStringLiteral("둘째 줄"), QStringLiteral("끝")}));
    }
};

// Runs the tests without a GUI application, since nothing here shows a window.
QTEST_GUILESS_MAIN(TestTextMessage)
#include "test_text_message.moc"
