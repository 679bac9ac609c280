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

Index::Index() {
    m_collator.setCaseSensitivity(Qt::CaseInsensitive); // the default locale: the agent's
}

void Index::assign(const QStringList& phrases) {
    m_keys.clear();
    m_folded.clear();
    for (const QString& phrase : phrases)
        add(phrase);
}

void Index::add(const QString& phrase) {
    ++m_keys[m_collator.sortKey(phrase)];
    ++m_folded[phrase.toCaseFolded()];
}

void Index::remove(const QString& phrase) {
    const auto key = m_keys.find(m_collator.sortKey(phrase));
    if (key != m_keys.end() && --key->second <= 0)
        m_keys.erase(key);
    const auto folded = m_folded.find(phrase.toCaseFolded());
    if (folded != m_folded.end() && --folded.value() <= 0)
        m_folded.erase(folded);
}

bool Index::canAdd(const QString& memo) const {
    if (memo.isEmpty())
        return false;
    return !m_folded.contains(memo.toCaseFolded()) && m_keys.find(m_collator.sortKey(memo)) == m_keys.end();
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
