/*
 * Builds the Korean status lines for a number's call history and for the agent's day, from values
 * that have already been read. pastLine and tallyLine build lists of parts and join them with
 * kSeparator after dropping the empty ones. memoFirstLine shortens the memo that pastLine shows,
 * and talkTime formats the seconds that tallyLine shows. badgeCaption and unseenRows together give
 * a tab caption with its count of rows above the last key seen.
 */
#include "records/PastText.h"

using namespace Qt::StringLiterals;

namespace {

const QString kSeparator = u" · "_s;

// Empty parts are dropped before the join, so no separator is doubled or left hanging at either
// end.
QString joinParts(const QStringList& parts) {
    QStringList kept;
    for (const QString& p : parts) {
        if (!p.isEmpty())
            kept.append(p);
    }
    return kept.join(kSeparator);
}

} // namespace

namespace PastText {

QString memoFirstLine(const QString& note, int maxLength) {
    qsizetype start = 0;
    // The <= lets the loop pass the end of the text: an empty note runs once and gives empty text,
    // and a note made only of line breaks steps past its last break and stops.
    while (start <= note.size()) {
        qsizetype end = start;
        while (end < note.size() && note.at(end) != u'\n' && note.at(end) != u'\r')
            ++end;
        const QString line = note.mid(start, end - start).trimmed();
        if (!line.isEmpty()) {
            if (maxLength > 0 && line.size() > maxLength)
                return line.left(maxLength).trimmed() + u'…';
            return line;
        }
        start = end + 1;
    }
    return {};
}

QString pastLine(const std::optional<Latest>& latest) {
    if (!latest || latest->calls <= 0)
        return u"처음 연락하는 번호"_s;
    // Only hours and minutes are kept, so a stored 14:02:33 reads 14:02. When date and time are
    // both empty, the trimmed join is empty and only the result name can follow 최근.
    const QString when = QStringList{latest->date.trimmed(), latest->time.trimmed().left(5)}.join(u' ').trimmed();
    QStringList lastParts;
    for (const QString& p : {when, latest->resultName.trimmed()}) {
        if (!p.isEmpty())
            lastParts.append(p);
    }
    const QString last = lastParts.join(u' ');
    return joinParts({u"이전 통화 %1건"_s.arg(latest->calls), last.isEmpty() ? QString() : u"최근 "_s + last,
                      memoFirstLine(latest->note)});
}

QString failedLine() {
    return u"이력을 불러오지 못했습니다"_s;
}

QString talkTime(qint64 seconds) {
    const qint64 s = qMax<qint64>(0, seconds);
    // 6130 seconds gives 1:42:10. Hours are never wrapped, so 90000 seconds reads 25:00:00.
    return u"%1:%2:%3"_s.arg(s / 3600)
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString tallyLine(const std::vector<TallyRow>& rows, const QStringList& captions) {
    qint64 calls = 0;
    qint64 seconds = 0;
    for (const TallyRow& r : rows) {
        calls += r.calls;
        seconds += r.seconds;
    }
    QStringList parts{u"오늘 %1통"_s.arg(calls), u"통화 "_s + talkTime(seconds)};
    // Buttons are 1-based positions in captions and are matched against TallyRow::result. A row
    // whose result matches no captioned button still counts in the total and the talk time above.
    for (int button = 1; button <= captions.size(); ++button) {
        const QString name = captions.at(button - 1).simplified(); // a two-line caption reads as one
        if (name.isEmpty())
            continue;
        qint64 n = 0;
        for (const TallyRow& r : rows) {
            if (r.result == button)
                n += r.calls;
        }
        if (n > 0)
            parts.append(u"%1 %2"_s.arg(name).arg(n));
    }
    return parts.join(kSeparator);
}

QString badgeCaption(const QString& caption, int unseen) {
    return unseen > 0 ? u"%1 (%2)"_s.arg(caption).arg(unseen) : caption;
}

int unseenRows(const std::vector<qint64>& keys, qint64 seenUpTo) {
    int n = 0;
    for (qint64 k : keys) {
        if (k > seenUpTo)
            ++n;
    }
    return n;
}

} // namespace PastText
