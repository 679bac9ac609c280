#include "dialogs/ViewPhone_Add.h"

#include "widgets/ErrorReport.h"
#include "platform/Platform.h"
#include "records/Connection.h"
#include "records/ContactRules.h"
#include "records/RecordSet.h"
#include "util/Develop.h"
#include "widgets/InputLineEdit.h"

#include <QComboBox>
#include <QPointer>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLabelWidth = 80;
constexpr int kButtonWidth = 70;

// A small drawn "+" or "−" for the two group buttons, which carry no caption.
QIcon signIcon(bool plus) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(plus ? QColor(0x1E, 0x88, 0x3C) : QColor(0xC6, 0x28, 0x28), 2.5));
    painter.drawLine(3, 8, 13, 8);
    if (plus)
        painter.drawLine(8, 3, 8, 13);
    return QIcon(pixmap);
}

QLabel* rowLabel(const QString& text, QWidget* parent, Qt::Alignment align = Qt::AlignCenter) {
    auto* label = new QLabel(text, parent);
    label->setFixedWidth(kLabelWidth);
    label->setAlignment(align);
    return label;
}

} // namespace

TfmViewPhone_Add::TfmViewPhone_Add(Connection& db, QWidget* parent)
    : QDialog(parent), m_db(&db), m_groups(new RecordSet(db, this)) {
    connect(m_groups, &RecordSet::completed, this, &TfmViewPhone_Add::Listed);
    buildLayout();
    FormCreate();
}

TfmViewPhone_Add::~TfmViewPhone_Add() = default;

void TfmViewPhone_Add::buildLayout() {
    setObjectName(u"fmViewPhone_Add"_s);
    setWindowTitle(u"자료수정"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(540, 316);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->setSpacing(4);

    auto* rows = new QGridLayout;
    rows->setContentsMargins(4, 0, 8, 0);
    rows->setHorizontalSpacing(4);
    rows->setVerticalSpacing(4);

    const auto edit = [this](const QString& name) {
        auto* box = new QLineEdit(this);
        box->setObjectName(name);
        return box;
    };
    // The number box takes what the agent puts in as a number key would,
    // by every way text arrives; the program's own text stays as it is.
    auto* number = new InputLineEdit(this);
    number->setObjectName(u"etNumber"_s);
    number->setInputRule(NumberKeys);
    number->setAttribute(Qt::WA_InputMethodEnabled, false);
    number->setInputMethodHints(Qt::ImhDigitsOnly);
    etNumber = number;
    etNumber->installEventFilter(this);
    etName = edit(u"etName"_s);
    etAddress = edit(u"etAddress"_s);
    etGrName = edit(u"etGrName"_s);

    cbGrName = new QComboBox(this);
    cbGrName->setObjectName(u"cbGrName"_s);
    cbGrName->setEditable(false);
    cbGrName->setFixedWidth(185);
    bnAddGroup = new QPushButton(signIcon(true), QString(), this);
    bnAddGroup->setObjectName(u"bnAddGroup"_s);
    bnDeleteGroup = new QPushButton(signIcon(false), QString(), this);
    bnDeleteGroup->setObjectName(u"bnDeleteGroup"_s);
    for (QPushButton* b : {bnAddGroup, bnDeleteGroup}) {
        b->setFixedSize(28, 24);
        b->setAutoDefault(false);
        b->setEnabled(false);
    }
    auto* groupRow = new QHBoxLayout;
    groupRow->setSpacing(4);
    groupRow->addWidget(cbGrName);
    groupRow->addWidget(etGrName, 1);
    groupRow->addWidget(bnAddGroup);
    groupRow->addWidget(bnDeleteGroup);

    mmNote = new QPlainTextEdit(this);
    mmNote->setObjectName(u"mmNote"_s);

    rows->addWidget(rowLabel(u"전화번호"_s, this), 0, 0);
    rows->addWidget(etNumber, 0, 1);
    rows->addWidget(rowLabel(u"이름"_s, this), 1, 0);
    rows->addWidget(etName, 1, 1);
    rows->addWidget(rowLabel(u"그룹"_s, this), 2, 0);
    rows->addLayout(groupRow, 2, 1);
    rows->addWidget(rowLabel(u"주소"_s, this), 3, 0);
    rows->addWidget(etAddress, 3, 1);
    rows->addWidget(rowLabel(u"노트"_s, this, Qt::AlignHCenter | Qt::AlignTop), 4, 0);
    rows->addWidget(mmNote, 4, 1);
    rows->setRowStretch(4, 1);
    lbHint = new QLabel(this);
    lbHint->setObjectName(u"lbHint"_s);
    lbHint->setTextFormat(Qt::PlainText);
    QPalette grey = lbHint->palette();
    grey.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    lbHint->setPalette(grey);
    lbHint->setFixedHeight(lbHint->fontMetrics().height() + 2);
    rows->addWidget(lbHint, 5, 1);
    layout->addLayout(rows, 1);

    // The bottom bar places its two buttons itself (FormCreate).
    pnMenu = new QFrame(this);
    pnMenu->setObjectName(u"pnMenu"_s);
    pnMenu->setFixedSize(540, 44);
    bnOK = new QPushButton(u"확인"_s, pnMenu);
    bnOK->setObjectName(u"bnOK"_s);
    bnCancel = new QPushButton(u"취소"_s, pnMenu);
    bnCancel->setObjectName(u"bnCancel"_s);
    for (QPushButton* b : {bnOK, bnCancel}) {
        b->setFixedSize(kButtonWidth, 30);
        b->setAutoDefault(false);
    }
    layout->addWidget(pnMenu);
    lbWait = new QLabel(pnMenu);
    lbWait->setObjectName(u"lbWait"_s);
    lbWait->setGeometry(6, 6, 185, 30);
    lbWait->setWordWrap(true);

    connect(etNumber, &QLineEdit::textChanged, this, [this] { inputChange(Number); });
    connect(etName, &QLineEdit::textChanged, this, [this] { inputChange(Name); });
    connect(etAddress, &QLineEdit::textChanged, this, [this] { inputChange(Address); });
    connect(mmNote, &QPlainTextEdit::textChanged, this, [this] { inputChange(Note); });
    // The agent's choice sets the flag; reloading the list does not.
    connect(cbGrName, &QComboBox::activated, this, &TfmViewPhone_Add::cbGrNameChange);
    connect(cbGrName, &QComboBox::currentIndexChanged, this,
            [this](int index) { bnDeleteGroup->setEnabled(index >= 0); });
    connect(etGrName, &QLineEdit::textChanged, this, &TfmViewPhone_Add::etGrNameChange);
    connect(bnAddGroup, &QPushButton::clicked, this, &TfmViewPhone_Add::bnAddGroupClick);
    connect(bnDeleteGroup, &QPushButton::clicked, this, &TfmViewPhone_Add::bnDeleteGroupClick);
    connect(bnOK, &QPushButton::clicked, this, &TfmViewPhone_Add::bnOKClick);
    connect(bnCancel, &QPushButton::clicked, this, &TfmViewPhone_Add::bnCancelClick);
}

void TfmViewPhone_Add::FormCreate() {
    // The pair stands in the middle of the bar: margin = (bar - 2 * (button + 1)) / 2.
    const int left = (pnMenu->width() - 2 * (bnOK->width() + 1)) / 2;
    const int top = (pnMenu->height() - bnOK->height()) / 2;
    bnOK->move(left, top);
    bnCancel->move(left + bnOK->width() + 1, top);
}

bool TfmViewPhone_Add::isEditMode() const {
    return ContactRules::isEditCaption(windowTitle());
}

void TfmViewPhone_Add::setContact(const Statements::Contact& contact) {
    etNumber->setText(contact.number);
    etName->setText(contact.name);
    m_shownGroup = contact.grName;
    showGroup();
    etAddress->setText(contact.address);
    mmNote->setPlainText(ContactRules::toEditedNote(contact.note));
}

Statements::Contact TfmViewPhone_Add::contact() const {
    return {etNumber->text(), cbGrName->currentText(), etName->text(), etAddress->text(),
            ContactRules::toStoredNote(mmNote->toPlainText())};
}

Statements::ContactChanges TfmViewPhone_Add::changes() const {
    const Statements::Contact typed = contact();
    Statements::ContactChanges out;
    if (changed(Number))
        out.number = typed.number;
    if (changed(Name))
        out.name = typed.name;
    if (changed(Group))
        out.grName = typed.grName;
    if (changed(Address))
        out.address = typed.address;
    if (changed(Note))
        out.note = typed.note;
    return out;
}

void TfmViewPhone_Add::showEvent(QShowEvent* event) {
    if (QWidget* over = parentWidget()) {
        const QRect frame = frameGeometry();
        move(over->frameGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2) +
             (pos() - frame.topLeft()));
    }
    QDialog::showEvent(event);
    FormShow();
}

void TfmViewPhone_Add::showGroup() {
    cbGrName->setCurrentIndex(cbGrName->findText(m_shownGroup));
    // A group no longer in the list is still shown as the contact's.
    if (cbGrName->currentIndex() < 0 && !m_shownGroup.isEmpty()) {
        cbGrName->addItem(m_shownGroup);
        cbGrName->setCurrentIndex(cbGrName->count() - 1);
    }
}

void TfmViewPhone_Add::FormShow() {
    // A new opening: an answer still owed to an earlier one is dropped.
    m_commit.reset();
    setInputsOpen(true);
    lbWait->clear();
    bnCancel->setEnabled(true);
    ++m_opening;
    m_groupError.clear();
    m_changed.fill(false);
    bnOK->setEnabled(false);
    // A new group typed at an earlier opening is not offered again.
    etGrName->clear();
    m_addedGroup.clear();
    showHint();
    m_showGroupOnList = true;
    // The picker still holds the last opening's groups: it waits for this one's.
    cbGrName->setEnabled(false);
    Query();
}

void TfmViewPhone_Add::Query() {
    // The shown group stays chosen when it is still in the list; the list
    // arrives beside the window (Listed).
    m_keepGroup = cbGrName->currentText();
    m_groupChosen = false;
    m_groups->setSql(Statements::groupList());
    m_groups->load();
}

void TfmViewPhone_Add::Listed(bool ok) {
    cbGrName->clear();
    if (ok) {
        const int column = m_groups->columnIndex(u"grname"_s);
        for (int row = 0; row < m_groups->rowCount(); ++row)
            cbGrName->addItem(m_groups->text(row, column));
    }
    const QString error = m_groups->lastError();
    m_groups->setSql(QString());
    m_groups->close();
    // Nothing chosen stays nothing chosen (a combo box chooses its first item
    // by itself); a group the agent chose while the list was read stays chosen.
    cbGrName->setCurrentIndex(m_keepGroup.isEmpty() ? -1 : cbGrName->findText(m_keepGroup));
    if (m_showGroupOnList && !m_groupChosen)
        showGroup();
    const bool chosenMeanwhile = m_groupChosen;
    m_showGroupOnList = false;
    m_groupChosen = false;
    // While a change waits (or its outcome is not known) the picker and the
    // group buttons stay as they are: read-only.
    const bool held = m_commit.waiting() || m_commit.unresolved();
    if (!held) {
        cbGrName->setEnabled(true);
        bnDeleteGroup->setEnabled(cbGrName->currentIndex() >= 0);
    }
    // What the picker shows may have changed under the agent: in add mode the
    // OK rule looks at it again (edit mode depends on the change flags alone).
    if (!isEditMode() && !held)
        BtnEnabled();
    // A group the agent just added becomes the chosen one, as if picked, and
    // its name leaves the new-group box; a group the agent picked while the
    // list was read again stays chosen instead.
    if (const QString added = std::exchange(m_addedGroup, QString()); !added.isEmpty() && !chosenMeanwhile) {
        const int at = cbGrName->findText(added);
        if (at >= 0) {
            cbGrName->setCurrentIndex(at);
            etGrName->clear();
            cbGrNameChange();
        }
    }
    if (!ok)
        ReportError(this, error);
    if (!m_groupError.isEmpty())
        ReportError(this, std::exchange(m_groupError, QString()));
}

void TfmViewPhone_Add::inputChange(Input input) {
    m_changed.at(input) = true;
    inputRule();
}

void TfmViewPhone_Add::inputRule() {
    if (m_commit.waiting() || m_commit.unresolved())
        return;
    if (isEditMode())
        bnOK->setEnabled(true);
    else
        BtnEnabled();
}

void TfmViewPhone_Add::BtnEnabled() {
    bnOK->setEnabled(
        ContactRules::okEnabled(isEditMode(), etNumber->text(), etName->text(), cbGrName->currentText()));
    showHint();
}

void TfmViewPhone_Add::showHint() {
    const bool off = !bnOK->isEnabled() && !m_commit.waiting();
    lbHint->setText(off ? ContactRules::missingText(isEditMode(), etNumber->text(), etName->text(),
                                                    cbGrName->currentText())
                        : QString());
}

void TfmViewPhone_Add::cbGrNameChange() {
    bnDeleteGroup->setEnabled(cbGrName->currentIndex() >= 0);
    // Chosen while the list is read again: the list, once in, keeps this choice.
    if (m_groups->isLoading()) {
        m_keepGroup = cbGrName->currentText();
        m_groupChosen = true;
    }
    inputChange(Group);
}

void TfmViewPhone_Add::etGrNameChange() {
    bnAddGroup->setEnabled(!etGrName->text().isEmpty());
}

bool TfmViewPhone_Add::eventFilter(QObject* watched, QEvent* event) {
    if (watched == etNumber && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keys without a character (arrows, Home, Delete) move and edit as
        // usual, and Tab, Shift+Tab and Esc do what they do in every box.
        const bool passes = key->text().isEmpty() || key->key() == Qt::Key_Tab ||
                            key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Escape;
        if (!passes && !ContactRules::numberKeyAccepted(key->text().front()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfmViewPhone_Add::runGroupStatement(const Connection::Build& sql) {
    // The change, then the list read again, in that order on the one connection.
    // A failure is reported once the list is read again, as the agent then
    // sees what the list holds.
    const quint64 opening = m_opening;
    m_db->change([sql](const Connection::Escape& escape) { return sql(escape); }, this, [this, opening](bool ok) {
        if (ok)
            return;
        // Told at the opening it was made in: after its list, or at once over
        // the contacts window when the agent has closed the editor meanwhile.
        if (opening == m_opening && isVisible())
            m_groupError = m_db->lastError();
        else
            ReportError(parentWidget() ? parentWidget() : this, m_db->lastError());
    });
    Query();
}

void TfmViewPhone_Add::bnAddGroupClick() {
    const QString name = etGrName->text();
    const QString refused = Statements::refusal({name});
    if (!refused.isEmpty()) {
        Platform::instance().showMessage(this, refused);
        return;
    }
    m_addedGroup = name;
    runGroupStatement([name](const Connection::Escape& escape) { return Statements::insertGroup(escape, name); });
}

void TfmViewPhone_Add::bnDeleteGroupClick() {
    const QString name = cbGrName->currentText();
    runGroupStatement([name](const Connection::Escape& escape) { return Statements::deleteGroup(escape, name); });
}

void TfmViewPhone_Add::bnOKClick() {
    if (m_commit.waiting())
        return;
    // Text the database cannot carry is refused here, so the agent can correct
    // it without losing what was typed; an edit checks only what it writes.
    const QString refused = Statements::refusal(isEditMode() ? Statements::storedTexts(changes())
                                                             : Statements::storedTexts(contact()));
    if (!refused.isEmpty()) {
        Platform::instance().showMessage(this, refused);
        return;
    }
    if (!commit) {
        done(QDialog::Accepted);
        return;
    }
    // The dialog stays open, its inputs read-only, until the change is answered.
    const int generation = m_commit.begin();
    setInputsOpen(false);
    bnOK->setEnabled(false);
    bnCancel->setEnabled(true);
    lbWait->setText(ChangeCommit::State::savingText());
    m_commit.setWithdraw(generation, commit(ChangeCommit::handlersFor(this, generation, &TfmViewPhone_Add::changeSent,
                                                                      &TfmViewPhone_Add::changeAnswered)));
}

void TfmViewPhone_Add::setInputsOpen(bool open) {
    for (QLineEdit* box : {etNumber, etName, etGrName, etAddress})
        box->setReadOnly(!open);
    mmNote->setReadOnly(!open);
    cbGrName->setEnabled(open);
    if (open) {
        etGrNameChange();
        bnDeleteGroup->setEnabled(cbGrName->currentIndex() >= 0);
    } else {
        bnAddGroup->setEnabled(false);
        bnDeleteGroup->setEnabled(false);
    }
}

void TfmViewPhone_Add::changeSent() {
    m_commit.markSent();
    bnCancel->setEnabled(false);
}

void TfmViewPhone_Add::changeAnswered(ChangeCommit::Verdict verdict, const QString& statement) {
    const bool closeAsked = m_commit.finish(verdict, statement);
    lbWait->clear();
    bnCancel->setEnabled(true);
    if (verdict == ChangeCommit::Verdict::Stored) {
        QDialog::done(QDialog::Accepted);
        return;
    }
    // What was sent stays on screen while its outcome is not known.
    setInputsOpen(!m_commit.unresolved());
    bnOK->setEnabled(true);
    showHint();
    if (closeAsked)
        QDialog::done(QDialog::Rejected);
}

void TfmViewPhone_Add::reject() {
    done(QDialog::Rejected);
}

void TfmViewPhone_Add::done(int result) {
    // A change not yet sent is taken back and the dialog closes; a sent one
    // may already be in the database, so the dialog closes once it is answered.
    if (result == QDialog::Accepted || m_commit.mayClose()) {
        lbWait->clear();
        QDialog::done(result);
        return;
    }
    lbWait->setText(ChangeCommit::State::closingText());
}

void TfmViewPhone_Add::bnCancelClick() {
    done(QDialog::Rejected);
}

void TfmViewPhone_Add::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    FormClose();
}

void TfmViewPhone_Add::FormClose() {
    m_groups->setSql(QString());
    m_groups->close();
}
