#include "widgets/InputCommit.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

namespace {

QString pendingComposition(const QPlainTextEdit* editor) {
    const QTextLayout* layout = editor->textCursor().block().layout();
    return layout ? layout->preeditAreaText() : QString();
}

} // namespace

void CommitComposition(QPlainTextEdit* editor) {
    if (!editor || pendingComposition(editor).isEmpty())
        return;
    // The platform input method commits into the widget that has the focus.
    if (editor->hasFocus())
        QGuiApplication::inputMethod()->commit();
    // No input method took it (none running, or the editor does not hold the
    // focus): commit the shown composition ourselves.
    const QString pending = pendingComposition(editor);
    if (pending.isEmpty())
        return;
    QInputMethodEvent commit;
    commit.setCommitString(pending);
    QCoreApplication::sendEvent(editor, &commit);
}
