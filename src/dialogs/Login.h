#pragma once

#include <QDialog>
#include <optional>

class DirectoryLookup;
class QCheckBox;
struct DirectoryAnswer;
class QLineEdit;
class QPushButton;
class QWidget;
struct AgentSession;

// Which sign-in field failed its length check, with the message to show.
struct SignInProblem {
    enum Field { Id, Password, Phone } field;
    QString message;
};

// Checks the three sign-in fields in order; the first too short one is reported.
// Lengths count characters as typed: no trimming, no check of their kind.
std::optional<SignInProblem> CheckSignInFields(const QString& id, const QString& password,
                                               const QString& phone);

// The sign-in dialog: ID, password and handset number, checked against the
// directory database. A successful sign-in sets the session's MyHost and MyPhone.
class TfmLogin : public QDialog {
    Q_OBJECT

public:
    explicit TfmLogin(AgentSession& session, QWidget* parent = nullptr);

    QLineEdit* etId = nullptr;
    QLineEdit* etPassword = nullptr;
    QLineEdit* etPhone = nullptr;
    QCheckBox* cbSaveLogin = nullptr;
    QPushButton* bnOK = nullptr;
    QPushButton* bnCancel = nullptr;

    // Checks the fields, then asks the directory; the answer comes later.
    void bnOKClick();
    // Stops a check under way, or else closes the dialog.
    void bnCancelClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void setChecking(bool checking);
    void lookupAnswered(const DirectoryAnswer& answer);
    AgentSession& m_session;
    DirectoryLookup* m_lookup = nullptr;
    QWidget* m_buttonRow = nullptr;
};
