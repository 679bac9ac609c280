#pragma once

#include <QLineEdit>
#include <functional>

// A one-line box that tells what the agent puts in apart from what the
// program sets. While a key, input-method text, a drop or a paste of the
// agent is being applied, the inserted part passes through the box's input
// rule (one line, digits only); text the program sets with setText is kept
// whole, line breaks and all (the box draws each control character as a
// blank).
class InputLineEdit : public QLineEdit {
    Q_OBJECT

public:
    // The text that stays of what the agent inserted.
    using Rule = std::function<QString(const QString& inserted)>;

    explicit InputLineEdit(QWidget* parent = nullptr);

    void setInputRule(Rule rule);
    // True while the agent's own input is being applied.
    bool agentInput() const { return m_depth > 0; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    class Validator;
    friend class Validator;
    // Marks the agent's input for the length of one call.
    template <typename F> void asAgent(F&& apply);

    Rule m_rule;
    QString m_before; // the text before the agent's input began
    int m_depth = 0;
};
