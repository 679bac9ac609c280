#pragma once

#include <QList>
#include "records/Statements.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <array>

class CallerPopup;
class LookupConnection;
class RecordSet;

// The windows of incoming calls and messages. The phone writes the row and
// then reports "ring" or "sms" with no number; on that report the agent's
// rows newer than the newest one seen are read (once more a second later
// when none is there yet) and each gets its window. At most three show,
// newest at the bottom right; older ones give way and are counted on the
// top one.
class CallerPopups : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxShown = 3;
    static constexpr int kRetryMs = 1000;
    // A row this many seconds old, by the server's clock, when a report came
    // while the first reading ran, is the one reported.
    static constexpr int kFreshSeconds = 10;

    // Reads run on `lookups`; the windows sit on the screen of `window`.
    CallerPopups(LookupConnection& lookups, QWidget* window, QObject* parent = nullptr);
    ~CallerPopups() override;

    // The agent is known: the newest rows of now count as seen, so only
    // rings from here on show.
    void start(const QString& ucode);
    // The phone reported an incoming call (false) or message (true).
    void arrived(bool message);
    // "호출정보로" can be pressed only while no call is up.
    void setCanFill(bool can);

    QList<CallerPopup*> shown() const;
    // What was there at start() is known: rings reported from now on show.
    // (A ring reported before that shows when its row is seconds old.)
    bool ready() const { return m_kinds[0].primed && m_kinds[1].primed; }
    int hiddenCount() const { return m_hidden; }

signals:
    void historyAsked(const QString& number);
    void fillAsked(const QString& number, const QString& name, const QString& group);

private:
    struct Kind {
        RecordSet* rows = nullptr;
        qint64 seen = -1;      // largest key seen; -1 until the first reading
        bool primed = false;   // the first reading has answered
        bool reading = false;  // a reading was asked for and has not answered
        bool again = false;    // a report came while a reading ran
        bool retried = false;  // the reading one second later was made
        QTimer retry;
    };
    void read(int kind);
    void answered(int kind, bool ok);
    void add(bool message, const QString& number, const QString& text);
    void place();

    LookupConnection& m_lookups;
    QWidget* m_window;
    QString m_ucode;
    std::array<Kind, 2> m_kinds;
    RecordSet* m_owner = nullptr;       // whether agents keep books of their own
    Statements::ContactBook m_book;     // the book contacts are looked up in
    QList<QPointer<CallerPopup>> m_popups; // oldest first
    int m_hidden = 0;
    bool m_canFill = true;
};
