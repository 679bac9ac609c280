#pragma once

#include "records/PastText.h"
#include "widgets/ElidedLabel.h"

#include <QString>

class LookupConnection;
class QLineEdit;
class QTimer;
class RecordSet;

// The line under the customer fields that tells the number's past: how often
// it was called, when last, with what result and memo. It follows the number
// field: a number the program sets is looked up at once, a number the agent
// types or pastes once it has at least 9 digits and the typing paused. The
// lookup runs beside the window; an answer for a number that is no longer in
// the field is dropped. A click asks for the number's whole history. A line
// longer than the panel ends in "…"; its tooltip holds it whole.
class NumberPastLine : public ElidedLabel {
    Q_OBJECT

public:
    NumberPastLine(LookupConnection& db, QLineEdit* numberField, QWidget* parent = nullptr);
    ~NumberPastLine() override;

    // Lookups run only while the company database is there; turning it on
    // looks up the number already in the field.
    void setDatabaseReady(bool ready);
    // The agent whose calls the line tells (empty until the phone's sign-in):
    // a change looks the number in the field up again for that agent.
    void setUserCode(const QString& ucode);
    // The number the line speaks of (as the field held it), empty for none.
    QString number() const { return m_number; }

    // The pause after the agent's last key before a typed number is looked up.
    static constexpr int kTypingPauseMs = 300;
    // Digits a typed number needs before it is looked up.
    static constexpr int kTypedDigits = 9;

    // The latest call of a past-line lookup's answer; none for no row.
    static std::optional<PastText::Latest> latestOf(const RecordSet& rows);

signals:
    // The agent clicked the line: the history of this number.
    void historyAsked(const QString& number);
    // The line now reads `text` (empty: no line).
    void lineShown(const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void fieldChanged(const QString& text);
    void fieldEdited(const QString& text);
    void lookUp(const QString& number);
    void answered(bool ok);
    void show(const QString& text);

    LookupConnection& m_db;
    QLineEdit* m_field;
    RecordSet* m_records;
    QTimer* m_typing;
    bool m_ready = false;
    QString m_ucode;
    QString m_number;      // the number whose line is shown or asked for
    quint64 m_asked = 0;   // changes of the field and lookups, counted
    quint64 m_current = 0; // the count when the running lookup was asked for
    QString m_edited;      // the field's text as the agent's last edit left it
};
