#include "dialogs/EditCalledData.h"

#include "platform/Platform.h"
#include "util/Develop.h"
#include "util/TextCodec.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int kLabelWidth = 70;
constexpr int kRowHeight = 34;

QLabel* rowLabel(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setFixedWidth(kLabelWidth);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

TfmEditCalledData::TfmEditCalledData(QWidget* parent) : QDialog(parent) {
    buildLayout();
    FormCreate();
}

TfmEditCalledData::~TfmEditCalledData() = default;

void TfmEditCalledData::buildLayout() {
    setObjectName(QStringLiteral("fmEditCalledData"));
    setWindowTitle(QStringLiteral("결과수정"));
    // A fixed frame with only the close icon.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(540, 271);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);
    layout->setSpacing(4);

    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(rowLabel(this, QStringLiteral("전화번호")));
    lbNumber = new QLabel(QStringLiteral("-"), this);
    lbNumber->setObjectName(QStringLiteral("lbNumber"));
    lbNumber->setAlignment(Qt::AlignCenter);
    lbNumber->setAutoFillBackground(true);
    QPalette white = lbNumber->palette();
    white.setColor(QPalette::Window, Qt::white);
    lbNumber->setPalette(white);
    lbNumber->setFrameShape(QFrame::StyledPanel);
    lbNumber->setFixedHeight(kRowHeight - 4);
    QFont numberFont = lbNumber->font();
    numberFont.setBold(true);
    numberFont.setPointSize(numberFont.pointSize() + 2);
    lbNumber->setFont(numberFont);
    numberRow->addWidget(lbNumber, 1);
    layout->addLayout(numberRow);

    auto* resultRow = new QHBoxLayout;
    resultRow->setSpacing(2);
    lbResult = rowLabel(this, QStringLiteral("콜결과"));
    lbResult->setObjectName(QStringLiteral("lbResult"));
    lbResult->setProperty("tag", 0);
    resultRow->addWidget(lbResult);
    static const char16_t* const captions[6] = {u"-", u"-", u"-", u"-", u"결번", u"부재"};
    static const char16_t* const buttonNames[6] = {u"bn1", u"bn2", u"bn3", u"bn4", u"bn5", u"bn6"};
    for (int i = 0; i < 6; ++i) {
        auto* b = new QPushButton(QString::fromUtf16(captions[i]), this);
        b->setObjectName(QString::fromUtf16(buttonNames[i]));
        b->setProperty("tag", i + 1);
        b->setFixedHeight(kRowHeight - 4);
        // Equal shares of the row whatever the caption or face: the chosen
        // (green) button must not shrink to its text.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        b->setFocusPolicy(Qt::TabFocus);
        connect(b, &QPushButton::clicked, this, [this, i] { bnClick(i + 1); });
        bn[static_cast<std::size_t>(i)] = b;
        resultRow->addWidget(b, 1);
    }
    layout->addLayout(resultRow);

    auto* memoRow = new QHBoxLayout;
    auto* memoLabel = rowLabel(this, QStringLiteral("콜메모"));
    memoLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    memoRow->addWidget(memoLabel);
    mmNote = new QPlainTextEdit(this);
    mmNote->setObjectName(QStringLiteral("mmNote"));
    mmNote->setProperty("tag", 0);
    connect(mmNote, &QPlainTextEdit::textChanged, this, &TfmEditCalledData::mmNoteChange);
    memoRow->addWidget(mmNote, 1);
    layout->addLayout(memoRow, 1);

    pnMenu = new QFrame(this);
    pnMenu->setObjectName(QStringLiteral("pnMenu"));
    pnMenu->setFixedHeight(44);
    auto* menu = new QHBoxLayout(pnMenu);
    menu->setContentsMargins(0, 6, 0, 8);
    menu->setSpacing(2);
    bnOK = new QPushButton(QStringLiteral("확인"), pnMenu);
    bnOK->setObjectName(QStringLiteral("bnOK"));
    bnCancel = new QPushButton(QStringLiteral("취소"), pnMenu);
    bnCancel->setObjectName(QStringLiteral("bnCancel"));
    for (QPushButton* b : {bnOK, bnCancel}) {
        b->setFixedSize(100, 30);
        b->setAutoDefault(false);
    }
    lbWait = new QLabel(pnMenu);
    lbWait->setObjectName(QStringLiteral("lbWait"));
    lbWait->setGeometry(6, 6, 150, 30);
    lbWait->setWordWrap(true);
    connect(bnOK, &QPushButton::clicked, this, &TfmEditCalledData::bnOKClick);
    connect(bnCancel, &QPushButton::clicked, this, &TfmEditCalledData::bnCancelClick);
    // Stretches on both sides keep the pair centred at any width.
    menu->addStretch(1);
    menu->addWidget(bnOK);
    menu->addWidget(bnCancel);
    menu->addStretch(1);
    layout->addWidget(pnMenu);
}

void TfmEditCalledData::FormCreate() {
    SetResultBtn(0);
}

void TfmEditCalledData::load(const QString& number, int result, const QString& note) {
    lbNumber->setText(AddToHiphone(number));
    // Memos keep CR LF between lines, as the console sends them; the editor
    // works with LF.
    mmNote->setPlainText(QString(note).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    SetResultBtn(result);
}

void TfmEditCalledData::setResultCaptions(const QStringList& captions) {
    // A caption longer than its share of the row keeps its whole text in the tooltip.
    for (int i = 0; i < 4 && i < captions.size(); ++i) {
        bn[static_cast<std::size_t>(i)]->setText(captions.at(i));
        bn[static_cast<std::size_t>(i)]->setToolTip(captions.at(i));
    }
}

void TfmEditCalledData::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TfmEditCalledData::FormShow() {
    // A new opening: an answer still owed to an earlier one is dropped.
    m_commit.reset();
    setInputsOpen(true);
    lbWait->clear();
    bnCancel->setEnabled(true);
    lbResult->setProperty("tag", 0);
    mmNote->setProperty("tag", 0);
    bnOK->setEnabled(false);
}

void TfmEditCalledData::SetResultBtn(int n) {
    for (int i = 0; i < 6; ++i) {
        QPushButton* b = bn[static_cast<std::size_t>(i)];
        const bool chosen = i + 1 == n;
        b->setProperty("faceColor", chosen ? QVariant(green()) : QVariant());
        b->setStyleSheet(
            chosen ? QStringLiteral("QPushButton { background-color: #00ff00; border: 1px solid #808080; "
                                    "min-height: 24px; }")
                   : QString());
    }
}

int TfmEditCalledData::chosenResult() const {
    return lbResult->property("tag").toInt();
}

bool TfmEditCalledData::memoChanged() const {
    return mmNote->property("tag").toInt() > 0;
}

void TfmEditCalledData::bnClick(int number) {
    SetResultBtn(number);
    lbResult->setProperty("tag", number);
    bnOK->setEnabled(true);
}

void TfmEditCalledData::mmNoteChange() {
    mmNote->setProperty("tag", 1);
    bnOK->setEnabled(true);
}

void TfmEditCalledData::bnOKClick() {
    if (m_commit.waiting())
        return;
    // A memo the database cannot carry is refused here, so the agent can
    // correct it without losing what was typed.
    if (memoChanged() && !m_commit.unresolved()) {
        const QString text = mmNote->toPlainText();
        if (!TextCodec::fitsCp949(text)) {
            Platform::instance().showMessage(this, TextCodec::unencodableMessage(text));
            mmNote->setFocus();
            return;
        }
    }
    if (!commit) {
        done(QDialog::Accepted);
        return;
    }
    const int generation = m_commit.begin();
    setInputsOpen(false);
    bnOK->setEnabled(false);
    bnCancel->setEnabled(true);
    lbWait->setText(ChangeCommit::State::savingText());
    m_commit.setWithdraw(generation, commit(ChangeCommit::handlersFor(this, generation, &TfmEditCalledData::changeSent,
                                                                      &TfmEditCalledData::changeAnswered)));
}

void TfmEditCalledData::setInputsOpen(bool open) {
    // While a change waits (or its outcome is not known) the inputs show what
    // was sent and take nothing; the buttons stay readable, not pressable.
    mmNote->setReadOnly(!open);
    for (QPushButton* b : bn)
        b->setEnabled(open);
}

void TfmEditCalledData::changeSent() {
    m_commit.markSent();
    bnCancel->setEnabled(false);
}

void TfmEditCalledData::changeAnswered(ChangeCommit::Verdict verdict, const QString& statement) {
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
    if (closeAsked)
        QDialog::done(QDialog::Rejected);
    else
        mmNote->setFocus();
}

void TfmEditCalledData::reject() {
    done(QDialog::Rejected);
}

void TfmEditCalledData::done(int result) {
    // A change not yet sent is taken back and the dialog closes; a sent one
    // may already be in the database, so the dialog closes once it is answered.
    if (result == QDialog::Accepted || m_commit.mayClose()) {
        lbWait->clear();
        QDialog::done(result);
        return;
    }
    lbWait->setText(ChangeCommit::State::closingText());
}

void TfmEditCalledData::bnCancelClick() {
    reject();
}
