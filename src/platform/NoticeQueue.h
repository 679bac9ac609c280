#pragma once

#include <QList>
#include <QString>

#include <optional>

// The notices waiting to be shown one after another (failures met inside link
// and timer handlers). A notice whose text equals one already waiting, or the
// one on screen, for the same window is not queued again: that one counts it
// ("같은 오류 12건"). At most `limit` different notices wait; what comes after
// them is counted in one last notice. Notices of a window that is closing are
// dropped and none is taken for it any more. Free of widgets: a window is only
// a key here.
class NoticeQueue {
public:
    using Owner = const void*;

    struct Notice {
        Owner owner = nullptr;
        QString text;
        int count = 1;
        bool overflow = false; // the notice that counts what did not fit
    };

    enum class Added {
        Queued,     // a new notice waits
        Counted,    // a waiting notice counts it
        CountedShown, // the notice on screen counts it (its text changes)
        Dropped,    // its window is closing
    };

    explicit NoticeQueue(int limit = 20) : m_limit(limit) {}

    Added add(Owner owner, const QString& text);
    // The next notice to show, now on screen; nothing when none waits.
    std::optional<Notice> takeNext();
    // The notice on screen has been answered or has gone with its window.
    void shownClosed() { m_shown.reset(); }
    const std::optional<Notice>& shown() const { return m_shown; }
    // Drops the notices of `owner` (the one on screen included) and takes none
    // for it from now on.
    void closing(Owner owner);
    bool isClosing(Owner owner) const { return owner && m_closing.contains(owner); }
    // The window is gone: its notices go, and its key may be used again.
    void forget(Owner owner);
    qsizetype waiting() const { return m_waiting.size(); }

    // What a box shows for a notice: its text and, when it stands for more
    // than one, how many.
    static QString shownText(const Notice& notice);

private:
    int m_limit;
    QList<Notice> m_waiting;
    std::optional<Notice> m_shown;
    QList<Owner> m_closing;
};
