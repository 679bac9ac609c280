/*
 * Decides whether a memo may join the phrase list. A memo is refused when it is empty or when it
 * equals a phrase ignoring case, or under the default locale's case-insensitive collation. Index
 * gives the same answer without a full scan. assign counts the case-folded phrases at once and
 * queues the phrases whose sort keys buildSome computes a few at a time, and canAdd compares the
 * memo directly with phrases still queued.
 */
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
        // Both tests: a plain case-insensitive comparison, and the collator, which can also treat
        // differently written text as equal.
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
    m_folded.reserve(phrases.size());
    // Counts, so a phrase listed twice stays indexed until both copies are removed.
    for (const QString& phrase : phrases)
        ++m_folded[phrase.toCaseFolded()];
    m_pending = phrases;
    m_next = 0;
}

bool Index::buildSome(qsizetype count) {
    // A negative count builds nothing. For example, with 10 pending, m_next at 8 and count 5, end
    // is 10.
    const qsizetype end = qMin(m_pending.size(), m_next + qMax<qsizetype>(0, count));
    for (; m_next < end; ++m_next)
        ++m_keys[m_collator.sortKey(m_pending.at(m_next))];
    // Once built, the queue is dropped and m_next reset, so canAdd has no pending phrases left to
    // scan.
    if (built()) {
        m_pending.clear();
        m_next = 0;
    }
    return built();
}

void Index::add(const QString& phrase) {
    ++m_keys[m_collator.sortKey(phrase)];
    ++m_folded[phrase.toCaseFolded()];
}

void Index::remove(const QString& phrase) {
    finishBuild(); // the phrase's own key is then the one taken away
    const auto key = m_keys.find(m_collator.sortKey(phrase));
    // The key is erased only when its count reaches zero, so removing one of two equal phrases
    // keeps the other blocking.
    if (key != m_keys.end() && --key->second <= 0)
        m_keys.erase(key);
    const auto folded = m_folded.find(phrase.toCaseFolded());
    if (folded != m_folded.end() && --folded.value() <= 0)
        m_folded.erase(folded);
}

bool Index::canAdd(const QString& memo) const {
    if (memo.isEmpty())
        return false;
    if (m_folded.contains(memo.toCaseFolded()) || m_keys.find(m_collator.sortKey(memo)) != m_keys.end())
        return false;
    // Phrases not yet given a sort key are compared one by one.
    for (qsizetype i = m_next; i < m_pending.size(); ++i) {
        if (m_collator.compare(m_pending.at(i), memo) == 0)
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
        // Line breaks inside a phrase become CRLF, and every phrase ends with CRLF, so an empty
        // list gives empty text.
        out += LineBreaks::normalized(phrase, LineBreaks::CrLf);
        out += LineBreaks::CrLf;
    }
    return out;
}

} // namespace PhraseList
