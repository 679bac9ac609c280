/*
 * Builds statement texts by joining fixed SQL with values. Every typed text goes through quoted(),
 * which wraps the Escape's result in single quotes; sort names and directions pass whitelists, and
 * numbers go through QString::number. Contact statements consult a ContactBook, whose pre-quoted
 * agent code adds a ucode filter or value. Optional edits gather ",column=value" pieces that
 * setList turns into a SET list, or into no statement when nothing was set. Each change has a
 * ReadBack that pairs a SELECT by Id with a test over the returned RecordSet.
 */
#include "records/Statements.h"

#include "records/RecordSet.h"

#include "records/Connection.h"
#include "util/TextCodec.h"

using namespace Qt::StringLiterals;

namespace {

// The result always has at least two characters: an empty text gives '', which ContactBook::isOwn
// relies on being non-empty.
QString quoted(const Statements::Escape& escape, const QString& text) {
    return u'\'' + escape(text) + u'\'';
}

// An invalid QDate gives an empty string, so its clause would read BETWEEN '' AND ''.
QString day(QDate date) {
    return date.toString(Qt::ISODate);
}

// A column name from the grid's fixed list; anything else sorts by the key.
QString sortColumn(const QString& name) {
    // An empty name falls back to the key as well.
    if (name.isEmpty())
        return u"Id"_s;
    for (QChar c : name) {
        // Only ASCII letters, digits and underscores pass, because the name goes into ORDER BY
        // unquoted: note passes, while "note desc", a quote or a non-ASCII letter sorts by Id.
        if (!(c.isDigit() || c == u'_' || (c.unicode() < 0x80 && c.isLetter())))
            return u"Id"_s;
    }
    return name;
}

// "asc", "desc" in any case, or nothing.
QString sortDirection(const QString& word) {
    // The word comes back as given, so DESC stays DESC; any other word, such as "descending",
    // becomes empty and the server's default ascending order applies.
    if (word.compare(u"asc"_s, Qt::CaseInsensitive) == 0 || word.compare(u"desc"_s, Qt::CaseInsensitive) == 0)
        return word;
    return {};
}

// A SET list from pieces that each begin with a comma: the first comma goes,
// and the statement runs only when more than three characters remain.
std::optional<QString> setList(const QString& pieces) {
    // mid(1) drops the leading comma: ",result=3,note='x'" becomes "result=3,note='x'"; an empty
    // pieces string gives an empty list and so no statement.
    const QString list = pieces.mid(1);
    if (list.size() > 3)
        return list;
    return std::nullopt;
}

// Tail of a correlated subquery: %1 is the outer alias, and the caller writes the opening
// parenthesis and selected column. It picks the call with the highest Id to the same number,
// whatever its agent or date.
const QString kLatestCall = u"FROM called C WHERE C.number=%1.number ORDER BY Id DESC LIMIT 0,1)"_s;

} // namespace

namespace Statements {

Escape escaperFor(const Connection& connection) {
    return [&connection](const QString& text) { return connection.escape(text); };
}

QStringList sessionStatements() {
    return {u"set session wait_timeout=829440;"_s, u"set session interactive_timeout=829440;"_s};
}

QString calledView(const Escape& escape, const QString& ucode, QDate from, QDate to, int resultIndex,
                   const QString& sortKey, const QString& sortDirection) {
    // The condition ends in a space, so the optional result filter and ORDER BY never run into it.
    QString condition = u"C.ucode="_s + quoted(escape, ucode) + u" AND date BETWEEN '"_s + day(from) +
                        u"' AND '"_s + day(to) + u"' "_s;
    // A resultIndex of 0 or below lists calls of every result.
    if (resultIndex > 0)
        condition += u" AND C.result="_s + QString::number(resultIndex);
    // resultStr looks up the item text of the call's stored result Id in the result table.
    return u"SELECT *,"_s +
           u"(SELECT item FROM result R WHERE R.Id=C.result) resultStr FROM called C WHERE "_s + condition +
           u" ORDER BY "_s + sortColumn(sortKey) + u' ' + ::sortDirection(sortDirection) + u';';
}

namespace {
// "X.ucode='..' AND X.date BETWEEN '..' AND '..' " for an incoming table's alias X.
QString incomingCondition(const QString& alias, const Escape& escape, const QString& ucode, QDate from,
                          QDate to) {
    return alias + u".ucode="_s + quoted(escape, ucode) + u" AND "_s + alias + u".date BETWEEN '"_s +
           day(from) + u"' AND '"_s + day(to) + u"' "_s;
}
} // namespace

QString ringView(const Escape& escape, const QString& ucode, QDate from, QDate to) {
    // latest is used three times, each as its own correlated subquery on R.number.
    const QString latest = kLatestCall.arg(u"R"_s);
    const QString condition = incomingCondition(u"R"_s, escape, ucode, from, to);
    // For resultStr, kLatestCall's parenthesis closes the inner subquery and the extra ")" closes
    // the outer one. A number never called gives NULL for datetime1, callnote and resultStr.
    return u"SELECT R.Id,R.date,R.time,R.number,(SELECT CONCAT(date,' ',time) "_s + latest +
           u" datetime1,(SELECT note "_s + latest +
           u" callnote,(SELECT item FROM result T WHERE T.Id=(SELECT result "_s + latest + u") resultStr "_s +
           u"FROM ring R WHERE "_s + condition + u';';
}

QString smsView(const Escape& escape, const QString& ucode, QDate from, QDate to) {
    const QString latest = kLatestCall.arg(u"S"_s);
    const QString condition = incomingCondition(u"S"_s, escape, ucode, from, to);
    // Same shape as ringView, with content and done and without a call note.
    return u"SELECT S.Id,S.date,S.time,S.number,S.content,S.done,(SELECT CONCAT(date,' ',time) "_s + latest +
           u" datetime1,(SELECT item FROM result T WHERE T.Id=(SELECT result "_s + latest +
           u") resultStr "_s + u"FROM sms S WHERE "_s + condition + u';';
}

QString periodPreset(int index) {
    static const char* const presets[] = {
        "SELECT CURDATE() begindate,CURDATE() enddate;",
        "SELECT DATE_ADD(CURDATE(),INTERVAL -1 DAY) begindate,DATE_ADD(CURDATE(),INTERVAL -1 DAY) enddate;",
        "SELECT DATE_ADD(CURDATE(),INTERVAL -2 DAY) begindate,DATE_ADD(CURDATE(),INTERVAL -2 DAY) enddate;",
        "SELECT DATE_SUB(NOW(),INTERVAL WEEKDAY(NOW()) DAY) begindate,CURDATE() enddate;",
        "SELECT DATE_SUB(NOW(),INTERVAL WEEKDAY(NOW())+7 DAY) begindate,"
        "DATE_SUB(NOW(),INTERVAL WEEKDAY(NOW())+1 DAY) enddate;",
        "SELECT LAST_DAY(NOW()-INTERVAL 1 MONTH)+INTERVAL 1 DAY begindate,CURDATE() enddate;",
        "SELECT LAST_DAY(NOW()-INTERVAL 2 MONTH)+INTERVAL 1 DAY begindate,LAST_DAY(NOW()-INTERVAL 1 MONTH) "
        "enddate;",
    };
    // An index outside the table, such as -1 or 7, gives an empty text instead of reading past the
    // array.
    if (index < 0 || index >= static_cast<int>(std::size(presets)))
        return {};
    return QString::fromLatin1(presets[index]);
}

std::optional<QString> updateCalled(const Escape& escape, int id, int chosenResult,
                                    const std::optional<QString>& note) {
    QString pieces;
    // A result of 0 or below means none was chosen and is left out; a note that is set is written
    // even when empty, which clears the memo.
    if (chosenResult > 0)
        pieces += u",result="_s + QString::number(chosenResult);
    if (note)
        pieces += u",note="_s + quoted(escape, *note);
    // Example: result 3 and no note give "UPDATE called SET result=3 WHERE Id=…;"; no result and
    // no note give no value.
    const std::optional<QString> list = setList(pieces);
    if (!list)
        return std::nullopt;
    return u"UPDATE called SET "_s + *list + u" WHERE Id="_s + QString::number(id) + u';';
}

ContactBook ContactBook::own(const Escape& escape, const QString& ucode) {
    // The code is quoted once here; since quoted() never returns an empty text, own() makes an own
    // book even for an empty ucode.
    ContactBook book;
    book.m_quotedUCode = quoted(escape, ucode);
    return book;
}

QString phoneList(const QString& sortKey, const QString& sortDirection, const ContactBook& book) {
    // The shared book is never filtered; an own book keeps the agent's rows.
    const QString filter = book.isOwn() ? u"WHERE ucode="_s + book.quotedUCode() + u' ' : QString();
    // The filter ends in a space so ORDER BY follows it; the sort inputs pass the same whitelists
    // as calledView.
    return u"SELECT * FROM phone "_s + filter + u"ORDER BY "_s + sortColumn(sortKey) + u' ' +
           ::sortDirection(sortDirection) + u';';
}

QString insertPhone(const Escape& escape, const Contact& contact, const ContactBook& book) {
    // Values follow the column order number, grName, name, address, note of both INSERT lists, so
    // changing one order without the other would store fields in the wrong columns.
    const QString values = quoted(escape, contact.number) + u',' + quoted(escape, contact.grName) + u',' +
                           quoted(escape, contact.name) + u',' + quoted(escape, contact.address) + u',' +
                           quoted(escape, contact.note);
    // An own book adds the quoted agent code as the ucode value.
    if (book.isOwn())
        return u"INSERT INTO phone (number,grName,name,address,note,ucode) VALUES ("_s + values + u',' +
               book.quotedUCode() + u");"_s;
    return u"INSERT INTO phone (number,grName,name,address,note) VALUES ("_s + values + u");"_s;
}

namespace {
// "Id=N", and in an own book only the agent's row of that key.
QString contactKey(int id, const ContactBook& book) {
    // In an own book, another agent's row with this Id matches nothing, so the statement changes
    // zero rows.
    QString key = u"Id="_s + QString::number(id);
    if (book.isOwn())
        key += u" AND ucode="_s + book.quotedUCode();
    return key;
}
} // namespace

std::optional<QString> updatePhone(const Escape& escape, int id, const ContactChanges& changes,
                                   const ContactBook& book) {
    QString pieces;
    // Adds ",column=value" only for set fields, so an unset field keeps its stored value while a
    // set empty string clears it.
    const auto add = [&](const char* column, const std::optional<QString>& value) {
        if (value)
            pieces += u',' + QLatin1String(column) + u'=' + quoted(escape, *value);
    };
    add("number", changes.number);
    add("name", changes.name);
    add("grName", changes.grName);
    add("address", changes.address);
    add("note", changes.note);
    const std::optional<QString> list = setList(pieces);
    if (!list)
        return std::nullopt;
    // The key comes from contactKey, as in deletePhone, so an edit and a delete reach the same
    // rows.
    return u"UPDATE phone SET "_s + *list + u" WHERE "_s + contactKey(id, book) + u';';
}

QString deletePhone(int id, const ContactBook& book) {
    return u"DELETE FROM phone WHERE "_s + contactKey(id, book) + u';';
}

QString phoneOwnerColumn() {
    return u"SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA=DATABASE() "
           u"AND TABLE_NAME='phone' AND COLUMN_NAME='ucode';"_s;
}

QString groupList() {
    return u"SELECT * FROM grPhone ORDER BY grname;"_s;
}

QString insertGroup(const Escape& escape, const QString& name) {
    return u"INSERT INTO grPhone (grname) VALUES ("_s + quoted(escape, name) + u");"_s;
}

QString deleteGroup(const Escape& escape, const QString& name) {
    return u"DELETE FROM grPhone WHERE grname="_s + quoted(escape, name) + u';';
}

namespace {
QString lookup(const QString& quotedUser, const QString& quotedPassword) {
    // The LEFT OUTER JOIN keeps a manager with no matching server, giving NULL ip and company;
    // user and password arrive already quoted.
    return u"SELECT ip, M.scode, company FROM manager M LEFT OUTER JOIN server S ON S.scode=M.scode "
           u"WHERE user="_s +
           quotedUser + u" AND password="_s + quotedPassword;
}
} // namespace

QString directoryLookup(const Escape& escape, const QString& user, const QString& password) {
    return lookup(quoted(escape, user), quoted(escape, password));
}

QString directoryLookupMasked(const Escape& escape, const QString& user) {
    // The password is replaced by the literal '****' and never included, so the text can be shown
    // in a failure message.
    return lookup(quoted(escape, user), u"'****'"_s);
}

QString refusal(const QStringList& typedTexts) {
    // Stops at the first text that does not fit, so one message comes back even when several texts
    // fail.
    for (const QString& text : typedTexts) {
        if (!TextCodec::fitsCp949(text))
            return TextCodec::unencodableMessage(text);
    }
    return {};
}

QStringList storedTexts(const Contact& contact) {
    return {contact.number, contact.name, contact.grName, contact.address, contact.note};
}

QStringList storedTexts(const ContactChanges& changes) {
    QStringList texts;
    // The order matches the SET order of updatePhone; only set fields are listed.
    for (const std::optional<QString>* value :
         {&changes.number, &changes.name, &changes.grName, &changes.address, &changes.note}) {
        if (*value)
            texts.append(**value);
    }
    return texts;
}

ChangeRun::ReadBack calledReadBack(int id, int chosenResult, const std::optional<QString>& note) {
    // The lambda copies chosenResult and note, so the ReadBack outlives the caller's values.
    return {u"SELECT Id,result,note FROM called WHERE Id=%1;"_s.arg(id), [chosenResult, note](const RecordSet& rows) {
                // Anything but exactly one row, a vanished call included, counts as not applied.
                if (rows.rowCount() != 1)
                    return false;
                // The result is checked only when one was chosen, as updateCalled writes it only
                // then.
                if (chosenResult > 0 && rows.intValue(0, rows.columnIndex(u"result"_s)) != chosenResult)
                    return false;
                // An unset note passes; a set note must equal the stored text exactly.
                return !note || rows.text(0, rows.columnIndex(u"note"_s)) == *note;
            }};
}

namespace {

// True when row `row` holds every set field exactly.
bool holds(const RecordSet& rows, int row, const ContactChanges& fields) {
    // An unset field always passes; a set one is compared as text with the column found by name.
    const auto same = [&](const char16_t* column, const std::optional<QString>& value) {
        return !value || rows.text(row, rows.columnIndex(QString::fromUtf16(column))) == *value;
    };
    return same(u"number", fields.number) && same(u"name", fields.name) && same(u"grName", fields.grName) &&
           same(u"address", fields.address) && same(u"note", fields.note);
}

} // namespace

ChangeRun::ReadBack phoneUpdateReadBack(int id, const ContactChanges& changes) {
    // True only when exactly one row has the Id and it holds every changed field.
    return {u"SELECT * FROM phone WHERE Id=%1;"_s.arg(id),
            [changes](const RecordSet& rows) { return rows.rowCount() == 1 && holds(rows, 0, changes); }};
}

ChangeRun::ReadBack phoneInsertReadBack(qint64 newestIdBefore, const Contact& contact) {
    // Every field of the new contact is set, so holds compares all five.
    const ContactChanges all{contact.number, contact.name, contact.grName, contact.address, contact.note};
    // Only rows added after newestIdBefore are read, newest first.
    return {u"SELECT * FROM phone WHERE Id>%1 ORDER BY Id DESC;"_s.arg(newestIdBefore),
            [all](const RecordSet& rows) {
                // Any matching row counts; since rows come newest first, the first match is the
                // newest one.
                for (int row = 0; row < rows.rowCount(); ++row) {
                    if (holds(rows, row, all))
                        return true;
                }
                return false;
            }};
}

ChangeRun::ReadBack phoneDeleteReadBack(int id) {
    // No row left with the Id means the delete took effect.
    return {u"SELECT Id FROM phone WHERE Id=%1;"_s.arg(id), [](const RecordSet& rows) { return rows.rowCount() == 0; }};
}

} // namespace Statements
