#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>

class QWidget;

// Remembers the text box the agent last typed into and when (the clock's
// time), so that the program does not take the focus away from a box the
// agent is typing in.
class TypingWatch : public QObject {
    Q_OBJECT

public:
    // A key within this time counts as typing at this moment.
    static constexpr qint64 kTypingMs = 2000;

    explicit TypingWatch(QObject* parent = nullptr);

    // True when the focus is in a text box other than `except` and the agent
    // typed into that box less than kTypingMs ago.
    bool typingElsewhere(const QWidget* except) const;
    // True when the focus is in a text box other than `except` that the
    // agent has typed into, however long ago.
    bool typedIntoFocused(const QWidget* except) const;

    // The rule itself: a box other than the one the program wants, typed into
    // `msSinceKey` ago (negative: never).
    static bool isTyping(bool focusInOtherBox, qint64 msSinceKey);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_box;
    QDateTime m_at;
};
