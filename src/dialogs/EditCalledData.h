#pragma once

#include "dialogs/ChangeCommit.h"

#include <QDialog>

#include <array>
#include <functional>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// "결과수정": corrects the result and memo of a past call. Created once at
// start and reused; the caller fills it with load(), opens it (window-modal,
// without a nested event loop) and continues on QDialog::finished, reading
// the two change marks.
class TfmEditCalledData : public QDialog {
    Q_OBJECT

public:
    explicit TfmEditCalledData(QWidget* parent = nullptr);
    ~TfmEditCalledData() override;

    void FormCreate();
    // Fills the dialog with one call's record: its number (shown hyphenated),
    // its result code (that button green) and its memo (CR LF as stored).
    void load(const QString& number, int result, const QString& note);
    // Buttons 1 to 4 take the phone's four result captions (5 and 6 keep theirs).
    void setResultCaptions(const QStringList& captions);
    // Clears both change marks and disables "확인".
    void FormShow();
    // Every result button to the button face, then button n (1 to 6) green.
    void SetResultBtn(int n);

    // The change marks: the chosen result (0 = untouched, else 1 to 6) and
    // whether the memo was edited.
    int chosenResult() const;
    bool memoChanged() const;

    QLabel* lbNumber = nullptr;
    QLabel* lbResult = nullptr;
    std::array<QPushButton*, 6> bn{}; // bn1..bn6, tags 1..6
    // One-based, as the buttons are named: resultButton(1) is bn1.
    QPushButton* resultButton(int number) const { return bn.at(static_cast<std::size_t>(number - 1)); }
    QPlainTextEdit* mmNote = nullptr;
    QFrame* pnMenu = nullptr;
    QPushButton* bnOK = nullptr;
    QPushButton* bnCancel = nullptr;

    static QColor green() { return QColor(0x00, 0xFF, 0x00); }

    // The wait under way, shown at the bottom left while a change waits.
    QLabel* lbWait = nullptr;

    // Runs when "확인" is pressed, while the dialog is still open; the opener
    // sends the change and answers through the handlers. Meanwhile every input
    // is read-only and 확인 is off; 취소 takes the change back until it has
    // left. The dialog closes with OK only once the change is stored, so a
    // failed update keeps what the agent typed. Unset, "확인" closes at once.
    ChangeCommit::Commit commit;
    ChangeCommit::State& commitState() { return m_commit; }

    // Esc, the close box and a close request: while a change waits they take
    // it back if it has not left, and otherwise close the dialog once it is
    // answered (said at the bottom).
    void reject() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void bnClick(int number);
    void mmNoteChange();
    void bnOKClick();
    void bnCancelClick();
    void buildLayout();
    void setInputsOpen(bool open);
    void changeSent();
    void changeAnswered(ChangeCommit::Verdict verdict, const QString& statement);

    ChangeCommit::State m_commit;
};
