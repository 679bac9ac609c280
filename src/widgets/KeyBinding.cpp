/*
 * Window-wide keyboard shortcuts that run an action only when a condition holds, and button
 * bindings whose tooltip names the key. bindButton attaches a ToolTipFollower to the button and
 * binds the key to a click guarded by the button's enabled state.
 */
#include "widgets/KeyBinding.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPointer>
#include <QShortcut>

namespace KeyBinding {

namespace {

// Renews the tooltip from the current caption just before it is shown, since
// the phone may rename a result button at any time.
class ToolTipFollower : public QObject {
public:
    // Parented to the button, so it is destroyed together with it.
    ToolTipFollower(QAbstractButton* button, QKeySequence key) : QObject(button), m_key(std::move(key)) {
        button->installEventFilter(this);
        renew(button);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ToolTip)
            renew(static_cast<QAbstractButton*>(watched));
        // Returning false lets the button go on to show the renewed tooltip as usual.
        return false;
    }

private:
    void renew(QAbstractButton* button) { button->setToolTip(toolTipFor(button->text(), m_key)); }
    QKeySequence m_key;
};

} // namespace

QString keyText(const QKeySequence& key) {
    return key.toString(QKeySequence::PortableText);
}

QString toolTipFor(const QString& caption, const QKeySequence& key) {
    QString text = caption;
    text.replace(u'\n', u' ');
    // simplified also collapses runs of blanks; example: caption "A\nB" with F2 gives "A B (F2)".
    return QStringLiteral("%1 (%2)").arg(text.simplified(), keyText(key));
}

QShortcut* bind(QWidget* window, const QKeySequence& key, std::function<bool()> allowed,
                std::function<void()> action) {
    auto* shortcut = new QShortcut(key, window);
    shortcut->setContext(Qt::WindowShortcut);
    // A held key fires once, not repeatedly.
    shortcut->setAutoRepeat(false);
    QObject::connect(shortcut, &QShortcut::activated, window,
                     [allowed = std::move(allowed), action = std::move(action)] {
                         if (allowed())
                             action();
                     });
    return shortcut;
}

QShortcut* bindButton(QWidget* window, QAbstractButton* button, const QKeySequence& key) {
    new ToolTipFollower(button, key);
    // If the button is deleted the guard turns false and the key does nothing.
    const QPointer<QAbstractButton> target(button);
    return bind(
        window, key, [target] { return target && target->isEnabled(); }, [target] { target->click(); });
}

} // namespace KeyBinding
