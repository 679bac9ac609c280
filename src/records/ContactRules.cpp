/*
 * Pure contact-book rules: each function maps its arguments to a sort, a text or a yes/no with no
 * shared state, so they may be called in any order; the note pair converts line ends both ways.
 */
#include "records/ContactRules.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace ContactRules {

Sort afterHeaderClick(const Sort& current, int column, const QString& field) {
    if (column <= 0 || field.isEmpty())
        return Sort{};
    // Only the direction flips, and it flips from whatever was sorted last: from {"Id",""} a click
    // on column 2 with field "name" gives {"name","desc"}, and a second click gives {"name",""}.
    return Sort{field, current.direction.isEmpty() ? u"desc"_s : QString()};
}

QString counterText(int position, int total) {
    // Grouped by thousands with a comma, whatever the desktop's locale.
    const QLocale c(QLocale::English, QLocale::UnitedStates);
    return c.toString(position) + u'/' + c.toString(total);
}

QString searchCountText(int found) {
    return u"검색 %1건"_s.arg(QLocale(QLocale::English, QLocale::UnitedStates).toString(found));
}

bool isEditCaption(const QString& caption) {
    return caption.contains(u"수정"_s);
}

bool okEnabled(bool editMode, const QString& number, const QString& name, const QString& group) {
    if (editMode)
        return true;
    return number.size() >= 10 && !name.isEmpty() && !group.isEmpty();
}

QString missingText(bool editMode, const QString& number, const QString& name, const QString& group) {
    if (editMode)
        return {};
    if (number.size() < 10)
        return u"전화번호를 10자리 이상 넣으십시오"_s;
    if (name.isEmpty())
        return u"이름을 넣으십시오"_s;
    if (group.isEmpty())
        return u"그룹을 선택하십시오"_s;
    return {};
}

bool numberKeyAccepted(QChar c) {
    return (c >= u'0' && c <= u'9') || c.unicode() == 8 || c.unicode() == 16;
}

QString exportFileName(QDate day) {
    return u"연락처_"_s + day.toString(u"yyyyMMdd"_s) + u".xlsx"_s;
}

QString toStoredNote(const QString& edited) {
    QString text = edited;
    // CR LF is collapsed first so that a stored pair does not become CR CR LF below: "a\r\nb\rc"
    // becomes "a\nb\nc", then "a\r\nb\r\nc".
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    return text.replace(u'\n', u"\r\n"_s);
}

QString toEditedNote(const QString& stored) {
    QString text = stored;
    text.replace(u"\r\n"_s, u"\n"_s);
    return text.replace(u'\r', u'\n');
}

} // namespace ContactRules
