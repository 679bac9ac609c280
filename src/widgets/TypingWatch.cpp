/*
 * An application-wide event filter records the text box that last got a key press or input-method
 * event and the time; both queries compare that record with the present focus widget.
 */
#include "widgets/TypingWatch.h"

#include "platform/Clock.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

bool isTextBox(const QObject* o) {
    if (qobject_cast<const QLineEdit*>(o) || qobject_cast<const QPlainTextEdit*>(o) ||
        qobject_cast<const QTextEdit*>(o) || qobject_cast<const QAbstractSpinBox*>(o))
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(o);
    return combo && combo->isEditable();
}

} // namespace

TypingWatch::TypingWatch(QObject* parent) : QObject(parent) {
    // Filtering qApp sees the events of every object before the target does.
    qApp->installEventFilter(this);
}

bool TypingWatch::isTyping(bool focusInOtherBox, qint64 msSinceKey) {
    // A negative msSinceKey means no key for the focused box; with kTypingMs 2000, 1999 ms counts
    // as typing and 2000 does not.
    return focusInOtherBox && msSinceKey >= 0 && msSinceKey < kTypingMs;
}

bool TypingWatch::typingElsewhere(const QWidget* except) const {
    const QWidget* focus = QApplication::focusWidget();
    const bool other = focus && focus != except && isTextBox(focus);
    // The time counts only when the recorded box is the focused one; QPointer makes m_box null
    // once that box is deleted.
    const qint64 since = m_box == focus && m_at.isValid() ? m_at.msecsTo(Clock::instance().now()) : -1;
    return isTyping(other, since);
}

bool TypingWatch::typedIntoFocused(const QWidget* except) const {
    const QWidget* focus = QApplication::focusWidget();
    return focus && focus != except && m_box == focus && isTextBox(focus);
}

bool TypingWatch::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod) && watched->isWidgetType() &&
        isTextBox(watched)) {
        m_box = static_cast<QWidget*>(watched);
        m_at = Clock::instance().now();
    }
    // Returning false lets every event reach its target unchanged.
    return false;
}
