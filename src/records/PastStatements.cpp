#include "records/PastStatements.h"

#include "util/Develop.h"

using namespace Qt::StringLiterals;

namespace {

// "number IN ('01012345678','010-1234-5678')" for column `column`.
QString numberIn(const Statements::Escape& escape, const QString& column, const QStringList& forms) {
    QStringList quoted;
    for (const QString& form : forms)
        quoted.append(u'\'' + escape(form) + u'\'');
    if (quoted.isEmpty())
        quoted.append(u"''"_s); // no digits: nothing matches a stored number
    return column + u" IN ("_s + quoted.join(u',') + u')';
}

} // namespace

namespace PastStatements {

QStringList storedForms(const QString& number) {
    const QString digits = TransNumber(number);
    if (digits.isEmpty())
        return {};
    QStringList forms{digits};
    const QString hyphenated = AddToHiphone(digits);
    if (hyphenated != digits)
        forms.append(hyphenated);
    return forms;
}

QString pastLine(const Statements::Escape& escape, const QString& ucode, const QStringList& forms) {
    // The count and the latest row both walk the index on (number, Id); the
    // user code is checked on the number's few rows.
    const QString agent = u"'"_s + escape(ucode) + u"' AND "_s;
    return u"SELECT (SELECT COUNT(*) FROM called N WHERE N.ucode="_s + agent + numberIn(escape, u"N.number"_s, forms) +
           u") calls,C.date,C.time,C.result,(SELECT item FROM result R WHERE R.Id=C.result) resultStr,"
           "C.note FROM called C WHERE C.ucode="_s +
           agent + numberIn(escape, u"C.number"_s, forms) + u" ORDER BY C.Id DESC LIMIT 0,1;"_s;
}

QString numberHistory(const Statements::Escape& escape, const QString& ucode, const QStringList& forms, int limit) {
    const QString n = QString::number(qMax(1, limit));
    // Each table is found by the number's index; the user code is checked on its rows.
    const QString agent = u"'"_s + escape(ucode) + u"' AND "_s;
    const QString calledIn = u"C.ucode="_s + agent + numberIn(escape, u"C.number"_s, forms);
    const QString ringIn = u"R.ucode="_s + agent + numberIn(escape, u"R.number"_s, forms);
    const QString smsIn = u"S.ucode="_s + agent + numberIn(escape, u"S.number"_s, forms);
    // Each part gives at most `limit` newest rows of its own, so the whole
    // never sorts more than three times `limit` rows whatever the number's past.
    return u"SELECT H.kind,LEFT(H.at,16) datetime1,H.ucode,H.resultStr,H.calltime,H.memo,"
           "(SELECT COUNT(*) FROM called C WHERE "_s +
           calledIn + u")+(SELECT COUNT(*) FROM ring R WHERE "_s + ringIn +
           u")+(SELECT COUNT(*) FROM sms S WHERE "_s + smsIn +
           u") total FROM ("
           "(SELECT '통화' kind,CONCAT(C.date,' ',C.time) at,C.ucode,"
           "(SELECT item FROM result T WHERE T.Id=C.result) resultStr,C.calltime,C.note memo,C.Id "
           "FROM called C WHERE "_s +
           calledIn + u" ORDER BY at DESC,C.Id DESC LIMIT "_s + n +
           u") UNION ALL (SELECT '수신',CONCAT(R.date,' ',R.time) at,R.ucode,NULL,NULL,NULL,R.Id "
           "FROM ring R WHERE "_s +
           ringIn + u" ORDER BY at DESC,R.Id DESC LIMIT "_s + n +
           u") UNION ALL (SELECT '문자',CONCAT(S.date,' ',S.time) at,S.ucode,NULL,NULL,S.content,S.Id "
           "FROM sms S WHERE "_s +
           smsIn + u" ORDER BY at DESC,S.Id DESC LIMIT "_s + n + u")) H ORDER BY H.at DESC,H.Id DESC LIMIT "_s +
           n + u';';
}

QString todayTally(const Statements::Escape& escape, const QString& ucode) {
    return u"SELECT result,COUNT(*) calls,SUM(calltime) seconds FROM called WHERE ucode='"_s + escape(ucode) +
           u"' AND date=CURDATE() GROUP BY result;"_s;
}

QString todayByHour(const Statements::Escape& escape, const QString& ucode) {
    return u"SELECT HOUR(time) hour,result,COUNT(*) calls,SUM(calltime) seconds FROM called WHERE ucode='"_s +
           escape(ucode) + u"' AND date=CURDATE() GROUP BY HOUR(time),result;"_s;
}

QString incomingSince(const Statements::Escape& escape, const QString& ucode, bool messages, qint64 afterId,
                      int limit) {
    const QString table = messages ? u"sms"_s : u"ring"_s;
    const QString columns = messages ? u"Id,number,content"_s : u"Id,number"_s;
    // The index on (ucode, date) holds the key too, so both forms read only the agent's recent rows.
    const QString where = u" FROM "_s + table + u" WHERE ucode='"_s + escape(ucode) +
                          u"' AND date>=CURDATE()-INTERVAL 1 DAY"_s;
    // The first reading also tells how old the newest row is by the server's
    // clock, so a report that came while it ran can still show its row.
    if (afterId < 0)
        return u"SELECT "_s + columns + u",TIMESTAMPDIFF(SECOND,TIMESTAMP(date,time),NOW()) AS age"_s + where +
               u" ORDER BY Id DESC LIMIT 1;"_s;
    return u"SELECT "_s + columns + where + u" AND Id>"_s + QString::number(afterId) + u" ORDER BY Id LIMIT "_s +
           QString::number(qMax(1, limit)) + u';';
}

QString contactOf(const Statements::Escape& escape, const QStringList& forms, const Statements::ContactBook& book) {
    const QString owner = book.isOwn() ? u" AND ucode="_s + book.quotedUCode() : QString();
    return u"SELECT name,grName FROM phone WHERE "_s + numberIn(escape, u"number"_s, forms) + owner +
           u" ORDER BY Id LIMIT 1;"_s;
}

} // namespace PastStatements
