#pragma once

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

    // Runs when "확인" is pressed, while the dialog is still open, and calls
    // `answered` once the change is confirmed (true) or refused (false); the
    // dialog stays busy meanwhile (its buttons off) and closes with OK only on
    // true, so a failed update keeps what the agent typed. Unset, "확인" closes at once.
    std::function<void(const std::function<void(bool ok)>& answered)> commit;

    // Esc and the close box do nothing while a change waits for its answer.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void bnClick(int number);
    void mmNoteChange();
    void bnOKClick();
    void bnCancelClick();
    void buildLayout();
    void setCommitting(bool committing);

    bool m_committing = false;
};
