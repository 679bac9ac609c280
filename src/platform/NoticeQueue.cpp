/*
 * Keeps the waiting notices in a list with at most one overflow notice, always last, plus the
 * notice on screen. add tries these steps in order: drop the notice for a closing window, count it
 * on the shown notice, count it on an equal waiting one, queue a new one under the limit, or count
 * it in the overflow notice.
 */
#include "platform/NoticeQueue.h"

#include <algorithm>

NoticeQueue::Added NoticeQueue::add(Owner owner, const QString& text) {
    if (isClosing(owner))
        return Added::Dropped;
    if (m_shown && !m_shown->overflow && m_shown->owner == owner && m_shown->text == text) {
        ++m_shown->count;
        return Added::CountedShown;
    }
    for (Notice& notice : m_waiting) {
        if (!notice.overflow && notice.owner == owner && notice.text == text) {
            ++notice.count;
            return Added::Counted;
        }
    }
    const auto regular = std::count_if(m_waiting.cbegin(), m_waiting.cend(),
                                       [](const Notice& notice) { return !notice.overflow; });
    // Example with the default limit of 20: the 21st different notice creates the overflow notice,
    // and each one after that raises its count.
    if (regular < m_limit) {
        // Before the overflow notice, which always comes last.
        const qsizetype at = !m_waiting.isEmpty() && m_waiting.last().overflow ? m_waiting.size() - 1
                                                                                : m_waiting.size();
        m_waiting.insert(at, Notice{owner, text, 1, false});
        return Added::Queued;
    }
    if (!m_waiting.isEmpty() && m_waiting.last().overflow) {
        ++m_waiting.last().count;
        return Added::Counted;
    }
    m_waiting.append(Notice{owner, QString(), 1, true});
    return Added::Queued;
}

std::optional<NoticeQueue::Notice> NoticeQueue::takeNext() {
    if (m_waiting.isEmpty())
        return std::nullopt;
    // The taken notice becomes m_shown, so later equal texts count on it until shownClosed.
    m_shown = m_waiting.takeFirst();
    return m_shown;
}

void NoticeQueue::closing(Owner owner) {
    if (!owner)
        return;
    if (!m_closing.contains(owner))
        m_closing.append(owner);
    m_waiting.removeIf([owner](const Notice& notice) { return notice.owner == owner; });
    if (m_shown && m_shown->owner == owner)
        m_shown.reset();
}

void NoticeQueue::forget(Owner owner) {
    // closing records the owner first, so forget can then free its key with none of its notices
    // left in the queue.
    closing(owner);
    m_closing.removeAll(owner);
}

QString NoticeQueue::shownText(const Notice& notice) {
    if (notice.overflow)
        return QStringLiteral("알림이 너무 많아 %1건은 보여 드리지 않았습니다.").arg(notice.count);
    if (notice.count <= 1)
        return notice.text;
    return notice.text + QStringLiteral("\n\n(같은 오류 %1건)").arg(notice.count);
}
