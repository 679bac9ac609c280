#pragma once

#include <QKeySequence>
#include <QString>

#include <functional>

class QAbstractButton;
class QShortcut;
class QWidget;

// Keys that work anywhere in a window, also while the agent types in one of
// its text boxes.
namespace KeyBinding {

// The key as the agent reads it: "F2", "Ctrl+1".
QString keyText(const QKeySequence& key);
// A button's tooltip that names its key: "직접걸기 (F2)"; a caption written
// over several lines is read as one.
QString toolTipFor(const QString& caption, const QKeySequence& key);

// The key runs action when allowed() says yes, and does nothing otherwise.
QShortcut* bind(QWidget* window, const QKeySequence& key, std::function<bool()> allowed,
                std::function<void()> action);

// The key does exactly what a click on the button does, and only while the
// button is enabled. The button's tooltip names the key and follows its
// caption.
QShortcut* bindButton(QWidget* window, QAbstractButton* button, const QKeySequence& key);

} // namespace KeyBinding
