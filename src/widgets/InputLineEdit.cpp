#include "widgets/InputLineEdit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QValidator>

// Applies the box's rule to the part of the text the agent inserted: the
// text between what stayed at the front and what stayed at the end.
class InputLineEdit::Validator : public QValidator {
public:
    explicit Validator(InputLineEdit* edit) : QValidator(edit), m_edit(edit) {}

    State validate(QString& input, int& pos) const override {
        if (!m_edit->agentInput() || !m_edit->m_rule)
            return Acceptable;
        const QString& before = m_edit->m_before;
        const qsizetype room = qMin(before.size(), input.size());
        qsizetype front = 0;
        while (front < room && before.at(front) == input.at(front))
            ++front;
        qsizetype back = 0;
        while (back < room - front && before.at(before.size() - 1 - back) == input.at(input.size() - 1 - back))
            ++back;
        const QString inserted = input.mid(front, input.size() - front - back);
        const QString kept = m_edit->m_rule(inserted);
        if (kept != inserted) {
            input = input.left(front) + kept + input.right(back);
            pos = static_cast<int>(front + kept.size());
        }
        return Acceptable;
    }

private:
    InputLineEdit* m_edit;
};

InputLineEdit::InputLineEdit(QWidget* parent) : QLineEdit(parent) {
    setValidator(new Validator(this));
}

void InputLineEdit::setInputRule(Rule rule) {
    m_rule = std::move(rule);
}

template <typename F> void InputLineEdit::asAgent(F&& apply) {
    if (m_depth++ == 0)
        m_before = text();
    apply();
    --m_depth;
}

void InputLineEdit::keyPressEvent(QKeyEvent* event) {
    // Undo and redo bring back text that was there before, the program's own
    // included; they insert nothing new.
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    asAgent([&] { QLineEdit::keyPressEvent(event); });
}

void InputLineEdit::inputMethodEvent(QInputMethodEvent* event) {
    asAgent([&] { QLineEdit::inputMethodEvent(event); });
}

void InputLineEdit::dropEvent(QDropEvent* event) {
    asAgent([&] { QLineEdit::dropEvent(event); });
}

void InputLineEdit::mouseReleaseEvent(QMouseEvent* event) {
    // A middle click pastes the selection on X11.
    asAgent([&] { QLineEdit::mouseReleaseEvent(event); });
}

void InputLineEdit::contextMenuEvent(QContextMenuEvent* event) {
    // The menu stays open after this returns; its paste is the agent's input
    // when it is chosen.
    QMenu* menu = createStandardContextMenu();
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (auto* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
        disconnect(paste, &QAction::triggered, this, nullptr);
        connect(paste, &QAction::triggered, this, [this] { asAgent([this] { this->paste(); }); });
    }
    menu->popup(event->globalPos());
}
