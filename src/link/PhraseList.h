#pragma once

#include <QCollator>
#include <QHash>
#include <QString>
#include <QStringList>

#include <map>

// The list of ready-made memo phrases and the text of its file.
namespace PhraseList {

// True when memo may be added: it is not empty (blanks and line breaks count
// as text) and no phrase equals it without regard to letter case, compared
// the way the agent's locale compares text. Compares with every phrase; the
// index below gives the same answer with a lookup.
bool canAdd(const QStringList& phrases, const QString& memo);

// The phrases as collation keys (the agent's locale, letter case ignored)
// and as case-folded texts, each with how often it is in the list, so that
// the add rule costs a lookup per keystroke whatever the list's size.
class Index {
public:
    Index();
    void assign(const QStringList& phrases);
    void add(const QString& phrase);
    void remove(const QString& phrase);
    // What canAdd(phrases, memo) says for the phrases in the index.
    bool canAdd(const QString& memo) const;

private:
    struct KeyLess {
        bool operator()(const QCollatorSortKey& a, const QCollatorSortKey& b) const { return a.compare(b) < 0; }
    };
    QCollator m_collator;
    std::map<QCollatorSortKey, int, KeyLess> m_keys;
    QHash<QString, int> m_folded;
};

// The phrases of a file's text: one per line (CR LF, CR or LF), text after the
// last break being the last phrase; a final break makes no empty phrase.
QStringList fromFileText(const QString& text);

// The file's text: every phrase followed by CR LF, the last one included; a
// phrase holding line breaks becomes several lines. No phrases, no text.
QString toFileText(const QStringList& phrases);

} // namespace PhraseList
