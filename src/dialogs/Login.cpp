/*
 * Holds the sign-in dialog and the length check of its three fields. CheckSignInFields counts code
 * points and reports the first field that is too short. Pressing 확인 runs that check, then marks
 * the dialog as checking and starts a DirectoryLookup with the typed texts. The lookup's answered
 * signal ends the check: a Found answer stores the host and handset number in the session and
 * accepts, and any other answer shows a message and rejects. 취소 during a lookup only stops it and
 * leaves the dialog open for another try.
 */
#include "dialogs/Login.h"

#include "widgets/Widgets.h"
#include "platform/Platform.h"
#include "records/DirectoryLookup.h"
#include "util/AgentSession.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// FormShow uses this width to centre the pair of buttons.
constexpr int kButtonWidth = 70;

qsizetype characters(const QString& text) {
    // Counts code points, not UTF-16 units: a character outside the basic plane counts once.
    return text.toUcs4().size();
}
} // namespace

std::optional<SignInProblem> CheckSignInFields(const QString& id, const QString& password,
                                               const QString& phone) {
    // The minimums are 4 for id and password and 11 for the phone, so a 10-character number fails
    // and an 11-character one passes.
    if (characters(id) < 4)
        return SignInProblem{SignInProblem::Id, QStringLiteral("아이디를 입력하여 주십시오")};
    if (characters(password) < 4)
        return SignInProblem{SignInProblem::Password, QStringLiteral("패스워드를 입력하여 주십시오")};
    if (characters(phone) < 11)
        return SignInProblem{SignInProblem::Phone, QStringLiteral("휴대폰번호를 입력하여 주십시오")};
    return std::nullopt;
}

TfmLogin::TfmLogin(AgentSession& session, QWidget* parent) : QDialog(parent), m_session(session) {
    setObjectName(QStringLiteral("fmLogin"));
    setWindowTitle(QStringLiteral("Quorvel"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(228, 216);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 12, 8, 10);
    layout->setSpacing(8);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    // Each label is the buddy of its edit, so the label's mnemonic moves focus to the edit.
    auto addRow = [&](int row, const QString& caption, const QString& name) {
        auto* label = new QLabel(caption, this);
        label->setFixedWidth(80);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QLineEdit* edit = Widgets::makeEdit(this, name);
        edit->setAlignment(Qt::AlignCenter);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        return edit;
    };
    etId = addRow(0, QStringLiteral("아이디"), QStringLiteral("etId"));
    etPassword = addRow(1, QStringLiteral("패스워드"), QStringLiteral("etPassword"));
    etPassword->setEchoMode(QLineEdit::Password);
    etPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 35;")); // '#'
    etPhone = addRow(2, QStringLiteral("휴대폰번호"), QStringLiteral("etPhone"));
    layout->addLayout(grid);

    cbSaveLogin = new QCheckBox(QStringLiteral("계정정보 저장"), this);
    cbSaveLogin->setObjectName(QStringLiteral("cbSaveLogin"));
    auto* saveRow = new QHBoxLayout;
    // 86 is the 80-pixel label width plus the 6-pixel grid spacing, so the box lines up with the
    // edits.
    saveRow->addSpacing(86);
    saveRow->addWidget(cbSaveLogin);
    layout->addLayout(saveRow);
    layout->addStretch(1);

    m_buttonRow = new QWidget(this);
    m_buttonRow->setObjectName(QStringLiteral("pnButtons"));
    auto* buttons = new QHBoxLayout(m_buttonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(2);
    bnOK = new QPushButton(QStringLiteral("확인"), m_buttonRow);
    bnOK->setObjectName(QStringLiteral("bnOK"));
    bnCancel = new QPushButton(QStringLiteral("취소"), m_buttonRow);
    bnCancel->setObjectName(QStringLiteral("bnCancel"));
    for (QPushButton* b : {bnOK, bnCancel}) {
        b->setFixedWidth(kButtonWidth);
        buttons->addWidget(b);
    }
    // The stretch keeps both buttons at the left, where FormShow's left margin then centres them.
    buttons->addStretch(1);
    // Enter in any field presses 확인.
    bnOK->setDefault(true);
    layout->addWidget(m_buttonRow);

    // Parented to the dialog, so the lookup is destroyed with it.
    m_lookup = new DirectoryLookup(this);
    connect(m_lookup, &DirectoryLookup::answered, this, &TfmLogin::lookupAnswered);

    connect(bnOK, &QPushButton::clicked, this, &TfmLogin::bnOKClick);
    connect(bnCancel, &QPushButton::clicked, this, &TfmLogin::bnCancelClick);
}

void TfmLogin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TfmLogin::FormShow() {
    // Centre the button pair in its row.
    const int left = (m_buttonRow->width() - 2 * (kButtonWidth + 1)) / 2;
    // Example: a row 212 wide (228 less 8 and 8 of margin) holding 142 for the pair gives (212 −
    // 142) / 2 = 35; qMax keeps a narrow row from a negative margin.
    m_buttonRow->layout()->setContentsMargins(qMax(0, left), 0, 0, 0);
}

void TfmLogin::bnOKClick() {
    if (const auto problem = CheckSignInFields(etId->text(), etPassword->text(), etPhone->text())) {
        Platform::instance().showMessage(this, problem->message);
        QLineEdit* field = problem->field == SignInProblem::Id         ? etId
                           : problem->field == SignInProblem::Password ? etPassword
                                                                       : etPhone;
        field->setFocus();
        return;
    }

    // The directory answers beside the dialog; meanwhile OK says that it is
    // checking and 취소 stops the check.
    setChecking(true);
    // The answer comes later through lookupAnswered; until then the fields cannot be edited.
    m_lookup->start(etId->text(), etPassword->text(), etPhone->text());
}

void TfmLogin::setChecking(bool checking) {
    bnOK->setEnabled(!checking);
    bnOK->setText(checking ? QStringLiteral("확인 중…") : QStringLiteral("확인"));
    // Read-only rather than disabled, so the typed values stay readable while they are checked.
    for (QLineEdit* field : {etId, etPassword, etPhone})
        field->setReadOnly(checking);
}

void TfmLogin::lookupAnswered(const DirectoryAnswer& answer) {
    // Every answer first ends the checking state, whatever its outcome.
    setChecking(false);
    switch (answer.outcome) {
    case DirectoryAnswer::Found:
        // Only a Found answer writes to the session.
        m_session.MyHost = answer.ip;
        m_session.MyPhone = etPhone->text();
        accept();
        return;
    case DirectoryAnswer::NotFound:
        Platform::instance().showMessage(
            this, QStringLiteral("아이디 또는 비밀번호 또는 폰번호를 잘못 입력하였습니다."));
        break;
    case DirectoryAnswer::Failed:
        Platform::instance().showMessage(this, answer.shownText);
        break;
    }
    // NotFound and Failed both close the dialog as rejected once the message is shown.
    reject();
}

void TfmLogin::bnCancelClick() {
    // Stopping a running lookup leaves the dialog open with its fields editable again.
    if (m_lookup->isRunning()) {
        m_lookup->cancel();
        setChecking(false);
        return;
    }
    reject();
}
