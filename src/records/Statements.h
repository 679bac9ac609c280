#pragma once

#include "records/ChangeRun.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Connection;

// The text of every statement the console runs on the company database, and
// the sign-in lookup on the directory database.
//
// Text values always stand between single quotes, and every builder that puts
// a text there takes the text as typed together with an Escape: callers never
// quote or escape by hand, so a quote, backslash or line break is stored as
// typed and never changes what a statement does. Sort columns and directions
// are names from fixed lists, not typed text; anything else in their place is
// replaced by the default. Dates are written as YYYY-MM-DD.
namespace Statements {

// Turns a text into what goes between single quotes.
using Escape = std::function<QString(const QString&)>;
// Escapes with the connection (which must outlive the returned function).
Escape escaperFor(const Connection& connection);

// "set session wait_timeout=829440;" then "set session interactive_timeout=829440;".
QStringList sessionStatements();

// Outgoing calls of `ucode` in [from, to]; `resultIndex` > 0 keeps only that result.
QString calledView(const Escape& escape, const QString& ucode, QDate from, QDate to, int resultIndex,
                   const QString& sortKey, const QString& sortDirection);
// Incoming calls and incoming messages, each with the latest outgoing call to the number.
QString ringView(const Escape& escape, const QString& ucode, QDate from, QDate to);
QString smsView(const Escape& escape, const QString& ucode, QDate from, QDate to);
// Period preset 0 (today) to 6 (last month), one row with begindate and enddate;
// empty for any other index.
QString periodPreset(int index);

// Result edit of call `id`: the chosen result when above 0, the memo when it
// was changed (result first). No value when there is nothing to write.
std::optional<QString> updateCalled(const Escape& escape, int id, int chosenResult,
                                    const std::optional<QString>& note);

// What the result edit was to produce, read back by Id after a lost answer.
ChangeRun::ReadBack calledReadBack(int id, int chosenResult, const std::optional<QString>& note);

struct Contact {
    QString number;
    QString grName;
    QString name;
    QString address;
    QString note;
};
// The inputs the agent changed; unset ones are not written.
struct ContactChanges {
    std::optional<QString> number;
    std::optional<QString> name;
    std::optional<QString> grName;
    std::optional<QString> address;
    std::optional<QString> note;
};

// Whose contacts the contact statements read and write. The shared book is
// the whole phone table, one book for the company. Where the site gave phone
// a ucode column, each agent has a book of their own: the list keeps the
// agent's rows, a new contact carries the agent's code, and an edit or delete
// touches only the agent's rows.
class ContactBook {
public:
    ContactBook() = default; // the shared book
    static ContactBook own(const Escape& escape, const QString& ucode);
    bool isOwn() const { return !m_quotedUCode.isEmpty(); }
    // The agent's code between single quotes; empty for the shared book.
    const QString& quotedUCode() const { return m_quotedUCode; }

private:
    QString m_quotedUCode;
};

QString phoneList(const QString& sortKey, const QString& sortDirection, const ContactBook& book = {});
QString insertPhone(const Escape& escape, const Contact& contact, const ContactBook& book = {});
std::optional<QString> updatePhone(const Escape& escape, int id, const ContactChanges& changes,
                                   const ContactBook& book = {});
QString deletePhone(int id, const ContactBook& book = {});
// One row with the number of ucode columns of the current database's phone
// table: 1 where agents keep books of their own, 0 where the book is shared.
QString phoneOwnerColumn();
// Read-backs of the contact changes: the row by Id holds the changed fields
// (an edit) or is gone (a delete); an added contact is the newest row above
// `newestIdBefore` with exactly its fields.
ChangeRun::ReadBack phoneUpdateReadBack(int id, const ContactChanges& changes);
ChangeRun::ReadBack phoneInsertReadBack(qint64 newestIdBefore, const Contact& contact);
ChangeRun::ReadBack phoneDeleteReadBack(int id);
QString groupList();
QString insertGroup(const Escape& escape, const QString& name);
QString deleteGroup(const Escape& escape, const QString& name);

// Sign-in lookup of the company server for an ID and password, and the same
// text with the password hidden, for the failure message.
QString directoryLookup(const Escape& escape, const QString& user, const QString& password);
QString directoryLookupMasked(const Escape& escape, const QString& user);

// The Korean refusal to show, before any statement runs, when one of the texts
// to be stored holds a character code page 949 cannot carry; empty when all fit.
QString refusal(const QStringList& typedTexts);

// The texts a contact statement stores: every field of a new contact; of an
// edit only the changed ones, so that a field the agent left alone is never
// checked (a stored name with a byte the book cannot show stays editable).
QStringList storedTexts(const Contact& contact);
QStringList storedTexts(const ContactChanges& changes);

} // namespace Statements
