#pragma once

#include <QChar>
#include <QDate>
#include <QString>

// The rules of the contact book and its editor, free of widgets.
namespace ContactRules {

// The list's sort: a column name and a direction word, empty (ascending) or "desc".
struct Sort {
    QString key = QStringLiteral("Id");
    QString direction;
    bool operator==(const Sort&) const = default;
};

// A click on header `column` whose field is `field`: the row-number column
// (0) returns to ascending by record key; any other column sorts by its field
// and flips the direction, whichever column was sorted before.
Sort afterHeaderClick(const Sort& current, int column, const QString& field);

// "position/total", both with thousands separators: "1/12,345".
QString counterText(int position, int total);

// What a search of the book found: "검색 3건", "검색 1,204건".
QString searchCountText(int found);

// The editor's mode: editing when the caption holds "수정", adding otherwise.
bool isEditCaption(const QString& caption);

// Whether "확인" may be pressed: always when editing; when adding, a number of
// at least 10 characters, a name and a group.
bool okEnabled(bool editMode, const QString& number, const QString& name, const QString& group);

// What keeps "확인" off when adding, said to the agent under the fields:
// the first of a number shorter than 10 characters, no name, no group
// ("그룹을 선택하십시오"); empty when nothing is missing (and always when editing).
QString missingText(bool editMode, const QString& number, const QString& name, const QString& group);

// Characters typed into the number box that are kept: digits, backspace and code 16.
bool numberKeyAccepted(QChar c);

// The name the export proposes for day `day`: "연락처_yyyyMMdd.xlsx".
QString exportFileName(QDate day);

// Memo boxes work with LF; the book stores CR LF between lines, as the console
// stores memos.
QString toStoredNote(const QString& edited);
QString toEditedNote(const QString& stored);

} // namespace ContactRules
