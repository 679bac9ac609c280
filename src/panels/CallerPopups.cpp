#include "panels/CallerPopups.h"

#include "panels/CallerPopup.h"
#include "records/LookupConnection.h"
#include "records/PastStatements.h"
#include "records/RecordSet.h"

#include <QApplication>
#include <QScreen>
#include <utility>
#include <QWidget>

using namespace Qt::StringLiterals;

CallerPopups::CallerPopups(LookupConnection& lookups, QWidget* window, QObject* parent)
    : QObject(parent), m_lookups(lookups), m_window(window) {
    for (int k = 0; k < 2; ++k) {
        Kind& kind = m_kinds.at(static_cast<std::size_t>(k));
        kind.rows = new RecordSet(m_lookups.connection(), this);
        connect(kind.rows, &RecordSet::completed, this, [this, k](bool ok) { answered(k, ok); });
        kind.retry.setSingleShot(true);
        kind.retry.setInterval(kRetryMs);
        connect(&kind.retry, &QTimer::timeout, this, [this, k] { read(k); });
    }
    m_owner = new RecordSet(m_lookups.connection(), this);
    connect(m_owner, &RecordSet::completed, this, [this](bool ok) {
        if (ok && m_owner->rowCount() > 0 && m_owner->intValue(0, 0) > 0)
            m_book = Statements::ContactBook::own(Statements::escaperFor(m_lookups.connection()), m_ucode);
        m_owner->close();
    });
}

CallerPopups::~CallerPopups() {
    // Taken out first: each window, as it goes, drops itself from m_popups.
    const QList<QPointer<CallerPopup>> popups = std::exchange(m_popups, {});
    for (const QPointer<CallerPopup>& popup : popups)
        delete popup.data();
}

void CallerPopups::start(const QString& ucode) {
    if (ucode == m_ucode)
        return;
    m_ucode = ucode;
    m_book = {};
    m_owner->setSql(Statements::phoneOwnerColumn());
    m_lookups.use();
    m_owner->load();
    for (int k = 0; k < 2; ++k) {
        Kind& kind = m_kinds.at(static_cast<std::size_t>(k));
        kind.seen = -1;
        kind.primed = false;
        kind.again = false;
        read(k);
    }
}

void CallerPopups::arrived(bool message) {
    const int k = message ? 1 : 0;
    Kind& kind = m_kinds.at(static_cast<std::size_t>(k));
    kind.retried = false;
    kind.retry.stop();
    if (kind.reading) {
        kind.again = true; // read once the reading asked for has answered (it may still wait in the queue)
        return;
    }
    read(k);
}

void CallerPopups::read(int k) {
    Kind& kind = m_kinds.at(static_cast<std::size_t>(k));
    if (m_ucode.isEmpty())
        return;
    kind.reading = true;
    Connection& db = m_lookups.use();
    kind.rows->setSql(
        PastStatements::incomingSince(Statements::escaperFor(db), m_ucode, k == 1, kind.primed ? kind.seen : -1));
    kind.rows->load();
}

void CallerPopups::answered(int k, bool ok) {
    Kind& kind = m_kinds.at(static_cast<std::size_t>(k));
    // The first reading only learns what is already there. When it failed,
    // the next report shows its newest row rather than nothing.
    const bool priming = !kind.primed;
    kind.primed = true;
    kind.reading = false;
    if (ok) {
        const int id = kind.rows->columnIndex(u"Id"_s);
        const int number = kind.rows->columnIndex(u"number"_s);
        const int content = kind.rows->columnIndex(u"content"_s);
        const int age = kind.rows->columnIndex(u"age"_s);
        const int count = kind.rows->rowCount();
        for (int r = 0; r < count; ++r) {
            kind.seen = qMax(kind.seen, kind.rows->intValue(r, id));
            // A report that came while the first reading ran is most likely for
            // the newest row, when that row is seconds old: it is shown, not
            // taken as already seen.
            const bool reportedMeanwhile = priming && kind.again && age >= 0 && !kind.rows->isNull(r, age) &&
                                           kind.rows->intValue(r, age) <= kFreshSeconds;
            if (!priming || reportedMeanwhile)
                add(k == 1, kind.rows->text(r, number), content >= 0 ? kind.rows->text(r, content) : QString());
        }
        kind.rows->close();
        if (priming) {
            kind.seen = qMax<qint64>(kind.seen, 0); // none yet: every row from here on is new
        } else if (count == 0 && !kind.retried) {
            // The report may come before the row: one more look a second later.
            kind.retried = true;
            kind.retry.start();
        }
    }
    if (std::exchange(kind.again, false))
        read(k);
}

void CallerPopups::add(bool message, const QString& number, const QString& text) {
    auto* popup = new CallerPopup(m_lookups, m_ucode, m_book, message, number, text, m_window);
    popup->setCanFill(m_canFill);
    connect(popup, &CallerPopup::historyAsked, this, &CallerPopups::historyAsked);
    connect(popup, &CallerPopup::fillAsked, this, &CallerPopups::fillAsked);
    connect(popup, &CallerPopup::contentChanged, this, &CallerPopups::place);
    // A window tells it is going before its guards are cleared: drop it by its address.
    connect(popup, &CallerPopup::going, this, [this, popup] {
        m_popups.removeIf([popup](const QPointer<CallerPopup>& p) { return p.isNull() || p.data() == popup; });
        if (m_popups.isEmpty())
            m_hidden = 0;
        place();
    });
    m_popups.append(popup);
    m_popups.removeAll(nullptr);
    while (m_popups.size() > kMaxShown) {
        QPointer<CallerPopup> oldest = m_popups.takeFirst();
        ++m_hidden;
        if (oldest)
            oldest->close();
    }
    popup->setReturnTo(QApplication::activeWindow());
    popup->show();
    place();
}

void CallerPopups::place() {
    m_popups.removeAll(nullptr);
    const QScreen* screen = m_window && m_window->screen() ? m_window->screen() : nullptr;
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    int bottom = room.bottom() - 8;
    // Newest at the bottom, older ones above it; the top one counts those that gave way.
    for (qsizetype i = m_popups.size() - 1; i >= 0; --i) {
        CallerPopup* popup = m_popups.at(i);
        popup->setMore(i == 0 ? m_hidden : 0);
        popup->adjustSize();
        const QSize size = popup->size();
        popup->move(room.right() - 8 - size.width() + 1, bottom - size.height() + 1);
        bottom -= size.height() + 6;
    }
}

void CallerPopups::setCanFill(bool can) {
    m_canFill = can;
    for (const QPointer<CallerPopup>& popup : m_popups) {
        if (popup)
            popup->setCanFill(can);
    }
}

QList<CallerPopup*> CallerPopups::shown() const {
    QList<CallerPopup*> out;
    for (const QPointer<CallerPopup>& popup : m_popups) {
        if (popup)
            out.append(popup);
    }
    return out;
}
