#include "panels/NumberPastLine.h"

#include "records/LookupConnection.h"
#include "records/PastStatements.h"
#include "records/PastText.h"
#include "records/RecordSet.h"
#include "util/Develop.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

using namespace Qt::StringLiterals;

NumberPastLine::NumberPastLine(LookupConnection& db, QLineEdit* numberField, QWidget* parent)
    : ElidedLabel(parent), m_db(db), m_field(numberField), m_records(new RecordSet(db.connection(), this)),
      m_typing(new QTimer(this)) {
    setObjectName(u"lbNumberPast"_s);
    setTextFormat(Qt::PlainText); // a memo is shown as written, never as markup
    setWordWrap(false);
    setMinimumWidth(0);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setContentsMargins(6, 2, 6, 2);
    setCursor(Qt::PointingHandCursor);
    m_typing->setObjectName(u"tmNumberPast"_s);
    m_typing->setSingleShot(true);
    m_typing->setInterval(kTypingPauseMs);

    // The agent's edits (keys, paste, cut) come as textEdited before the
    // textChanged that every change, the program's too, brings.
    connect(m_field, &QLineEdit::textEdited, this, &NumberPastLine::fieldEdited);
    connect(m_field, &QLineEdit::textChanged, this, &NumberPastLine::fieldChanged);
    connect(m_typing, &QTimer::timeout, this, [this] {
        if (TransNumber(m_field->text()).size() >= kTypedDigits)
            lookUp(m_field->text());
    });
    connect(m_records, &RecordSet::completed, this, &NumberPastLine::answered);
}

NumberPastLine::~NumberPastLine() = default;

void NumberPastLine::setDatabaseReady(bool ready) {
    m_ready = ready;
    if (ready && !m_field->text().isEmpty())
        lookUp(m_field->text());
}

void NumberPastLine::setUserCode(const QString& ucode) {
    if (ucode == m_ucode)
        return;
    m_ucode = ucode;
    ++m_asked; // an answer for the other agent is not shown
    m_number.clear();
    show(QString());
    if (!m_field->text().isEmpty())
        lookUp(m_field->text());
}

void NumberPastLine::fieldEdited(const QString& text) {
    m_edited = text;
}

void NumberPastLine::fieldChanged(const QString& text) {
    // Whatever the line said, or is about to hear, belongs to the number
    // that was there.
    ++m_asked;
    m_number.clear();
    show(QString());
    m_typing->stop();
    if (text.isEmpty())
        return;
    if (text == m_edited) {
        m_edited.clear();
        m_typing->start(); // typed: once the agent pauses
        return;
    }
    lookUp(text); // set by the program: a pushed customer or a chosen contact
}

void NumberPastLine::lookUp(const QString& number) {
    if (!m_ready || m_ucode.isEmpty())
        return;
    const QStringList forms = PastStatements::storedForms(number);
    if (forms.isEmpty())
        return;
    m_number = number;
    ++m_asked;
    m_current = m_asked;
    // A lookup still under way is replaced: its answer never comes.
    m_records->setSql(PastStatements::pastLine(Statements::escaperFor(m_db.use()), m_ucode, forms));
    m_records->load();
}

void NumberPastLine::answered(bool ok) {
    if (m_current != m_asked || m_number.isEmpty())
        return; // the field moved on since this lookup was asked for
    if (!ok) {
        if (!m_records->wasCancelled())
            show(PastText::failedLine());
        return;
    }
    show(PastText::pastLine(latestOf(*m_records)));
    m_records->close(); // the few bytes of the answer are not kept
}

std::optional<PastText::Latest> NumberPastLine::latestOf(const RecordSet& rows) {
    if (rows.rowCount() == 0)
        return std::nullopt;
    return PastText::Latest{rows.intValue(0, 0), rows.value(u"date"_s), rows.value(u"time"_s),
                            rows.value(u"resultStr"_s), rows.value(u"note"_s)};
}

void NumberPastLine::show(const QString& text) {
    if (text == this->text())
        return;
    setText(text);
    emit lineShown(text);
    setToolTip(text.isEmpty() ? QString() : text + u"\n(누르면 번호 이력, Ctrl+H)"_s);
}

void NumberPastLine::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !m_number.isEmpty())
        emit historyAsked(m_number);
    ElidedLabel::mousePressEvent(event);
}
