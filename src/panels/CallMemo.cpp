// The memo area: the memo box and the list of ready-made phrases.
#include "widgets/InputCommit.h"
#include "link/PhraseList.h"
#include "panels/CallPanel.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Ctrl+Tab writes a tab into the memo, where Tab moves the focus on.
class MemoTabKey : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier) {
                static_cast<QPlainTextEdit*>(watched)->insertPlainText(QStringLiteral("\t"));
                return true;
            }
        }
        return false;
    }
};

} // namespace

void CallPanel::connectMemoArea() {
    mmCall->setTabChangesFocus(true);
    mmCall->installEventFilter(new MemoTabKey(mmCall));
    connect(mmCall, &QPlainTextEdit::textChanged, this, &CallPanel::mmCallChange);
    connect(bnAddToCall, &QPushButton::clicked, this, &CallPanel::bnAddToCallClick);
    connect(bnDeleteToCall, &QPushButton::clicked, this, &CallPanel::bnDeleteToCallClick);
    // Only the agent's choice copies a phrase; the program's own changes of the
    // list do not.
    connect(cbCall, &QComboBox::activated, this, &CallPanel::cbCallSelect);
}

QStringList CallPanel::phrases() const {
    QStringList out;
    out.reserve(cbCall->count());
    for (int i = 0; i < cbCall->count(); ++i)
        out.append(cbCall->itemText(i));
    return out;
}

void CallPanel::setPhrases(const QStringList& phrases) {
    cbCall->clear();
    cbCall->addItems(phrases);
    m_phraseIndex.assign(phrases);
    buildPhraseIndex();
    cbCall->setCurrentIndex(-1);
    bnDeleteToCall->setEnabled(false);
    mmCallChange();
}

void CallPanel::buildPhraseIndex() {
    // A slice at a time, so that a big phrase file does not hold up the start.
    if (!m_phraseIndex.buildSome(20000))
        QTimer::singleShot(0, this, &CallPanel::buildPhraseIndex);
}

void CallPanel::mmCallChange() {
    bnAddToCall->setEnabled(m_phraseIndex.canAdd(mmCall->toPlainText()));
}

void CallPanel::bnAddToCallClick() {
    // A syllable still being composed belongs to the phrase.
    CommitComposition(mmCall);
    const QString memo = mmCall->toPlainText();
    if (!m_phraseIndex.canAdd(memo))
        return;
    // Adding to an empty list would select the new item; the selection stays as it was.
    const int selected = cbCall->currentIndex();
    cbCall->addItem(memo);
    m_phraseIndex.add(memo);
    cbCall->setCurrentIndex(selected);
    bnAddToCall->setEnabled(false);
}

void CallPanel::cbCallSelect(int index) {
    if (index >= 0)
        mmCall->setPlainText(cbCall->itemText(index));
    bnDeleteToCall->setEnabled(index >= 0);
    mmCall->setFocus();
}

void CallPanel::bnDeleteToCallClick() {
    const int index = cbCall->currentIndex();
    if (index < 0)
        return;
    m_phraseIndex.remove(cbCall->itemText(index));
    cbCall->removeItem(index);
    cbCall->setCurrentIndex(-1);
    bnDeleteToCall->setEnabled(false);
    cbCall->setFocus();
}
