#pragma once

#include "dialogs/ChangeCommit.h"
#include "records/Statements.h"

#include <QDialog>

#include <array>
#include <functional>

class Connection;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class RecordSet;

// The contact editor: adds a contact ("번호추가") or changes one ("내역수정"),
// and keeps the list of contact groups. Created once and reused; the contacts
// window fills it, sets the caption (which decides the mode), shows it
// modally and writes the contact on OK. Group changes take effect at once.
class TfmViewPhone_Add : public QDialog {
    Q_OBJECT

public:
    // `parent` is the window the dialog is centred over (the main window).
    explicit TfmViewPhone_Add(Connection& db, QWidget* parent = nullptr);
    ~TfmViewPhone_Add() override;

    // The five contact inputs, in the order of their change flags.
    enum Input { Number, Name, Group, Address, Note, InputCount };

    void FormCreate();
    // Clears the change flags, disables "확인" and reloads the group list.
    void FormShow();
    // Reloads the group picker beside the window; a list that cannot be read is reported.
    void Query();
    void BtnEnabled();

    bool isEditMode() const;
    bool changed(Input input) const { return m_changed.at(input); }
    // Puts a contact into the inputs (the note as stored, CR LF between lines).
    void setContact(const Statements::Contact& contact);
    // The inputs as a contact, the note with CR LF between lines.
    Statements::Contact contact() const;
    // The inputs whose flag is set.
    Statements::ContactChanges changes() const;

    QLineEdit* etNumber = nullptr;
    QLineEdit* etName = nullptr;
    QComboBox* cbGrName = nullptr;
    QLineEdit* etGrName = nullptr;
    QPushButton* bnAddGroup = nullptr;
    QPushButton* bnDeleteGroup = nullptr;
    QLineEdit* etAddress = nullptr;
    QPlainTextEdit* mmNote = nullptr;
    // The grey line under the fields that says what keeps "확인" off.
    QLabel* lbHint = nullptr;
    QFrame* pnMenu = nullptr;
    QPushButton* bnOK = nullptr;
    QPushButton* bnCancel = nullptr;
    // The wait under way, shown at the bottom left while a change waits.
    QLabel* lbWait = nullptr;

    // Set by the contacts window: sends the change on OK and answers through
    // the handlers. Meanwhile every input and the group buttons are read-only;
    // 취소 takes the change back until it has left. The dialog closes with OK
    // once the contact is stored; otherwise it stays with what was typed.
    // Unset, OK closes at once.
    ChangeCommit::Commit commit;
    ChangeCommit::State& commitState() { return m_commit; }

    // Esc, the close box and a close request: while a change waits they take
    // it back if it has not left, and otherwise close the dialog once it is
    // answered (said at the bottom).
    void reject() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void inputChange(Input input);
    // The OK rule: in edit mode 확인 is on once an input changed; in add mode BtnEnabled decides.
    void inputRule();
    void cbGrNameChange();
    void etGrNameChange();
    void bnAddGroupClick();
    void bnDeleteGroupClick();
    void bnOKClick();
    void bnCancelClick();
    // Runs a group statement, reloads the list, then reports a failure.
    void runGroupStatement(const Connection::Build& sql);
    void FormClose();
    // Chooses the group the inputs were filled with.
    void showGroup();
    void Listed(bool ok);
    void setInputsOpen(bool open);
    void changeSent();
    void changeAnswered(ChangeCommit::Verdict verdict, const QString& statement);
    // The hint follows "확인": it names what is missing while adding is off.
    void showHint();

    Connection* m_db;
    RecordSet* m_groups; // the group list query
    std::array<bool, InputCount> m_changed{};
    QString m_shownGroup; // the group setContact() put in
    QString m_keepGroup;  // the group chosen when the list was asked for
    bool m_showGroupOnList = false;
    QString m_addedGroup; // a group added with "+", chosen once the list holds it
    QString m_groupError;      // a refused group change of this opening, told after the list
    quint64 m_opening = 0;     // openings counted, so a group change's answer stays with its own
    bool m_groupChosen = false; // the agent chose a group while the list was read again
    ChangeCommit::State m_commit;
};
