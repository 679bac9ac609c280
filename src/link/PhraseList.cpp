#include "link/PhraseList.h"

#include "util/LineBreaks.h"

#include <QCollator>

namespace PhraseList {

bool canAdd(const QStringList& phrases, const QString& memo) {
    if (memo.isEmpty())
        return false;
    QCollator collator; // the default locale: the agent's
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (const QString& phrase : phrases) {
        if (phrase.compare(memo, Qt::CaseInsensitive) == 0 || collator.compare(phrase, memo) == 0)
            return false;
    }
    return true;
}

QStringList fromFileText(const QString& text) {
    return LineBreaks::lines(text);
}

QString toFileText(const QStringList& phrases) {
    QString out;
    for (const QString& phrase : phrases) {
        out += LineBreaks::normalized(phrase, LineBreaks::CrLf);
        out += LineBreaks::CrLf;
    }
    return out;
}

} // namespace PhraseList
