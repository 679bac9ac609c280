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
// the add rule costs a lookup per keystroke whatever the list's size. The
// keys of a big list can be made a slice at a time (buildSome), so that its
// start does not hold up the window; until then the phrases without a key are
// compared one by one, as before.
class Index {
public:
    Index();
    // Takes the phrases; their keys follow with buildSome, or at once with finishBuild.
    void assign(const QStringList& phrases);
    // Makes the keys of up to `count` more phrases; true once every phrase has one.
    bool buildSome(qsizetype count);
    void finishBuild() { buildSome(m_pending.size()); }
    bool built() const { return m_next >= m_pending.size(); }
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
    QStringList m_pending; // the assigned phrases; those from m_next on have no key yet
    qsizetype m_next = 0;
};

// The phrases of a file's text: one per line (CR LF, CR or LF), text after the
// last break being the last phrase; a final break makes no empty phrase.
QStringList fromFileText(const QString& text);

// The file's text: every phrase followed by CR LF, the last one included; a
// phrase holding line breaks becomes several lines. No phrases, no text.
QString toFileText(const QStringList& phrases);

} // namespace PhraseList
