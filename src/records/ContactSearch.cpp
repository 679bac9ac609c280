/*
 * Decides whether one contact survives the search box: the trimmed query is looked for
 * case-insensitively in five fields, then, when it holds only digits and separators, in the number
 * after both pass through TransNumber.
 */
#include "records/ContactSearch.h"

#include "util/Develop.h"

namespace {

// A query the agent typed as a number: digits with separators only.
bool looksLikeNumber(const QString& query) {
    bool digit = false;
    for (QChar c : query) {
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (c != u'-' && c != u' ' && c != u'+' && c != u'(' && c != u')' && c != u'.')
            return false;
    }
    // A query of separators alone, such as "--", is not taken as a number.
    return digit;
}

} // namespace

namespace ContactSearch {

bool matches(const Fields& contact, const QString& query) {
    const QString q = query.trimmed();
    if (q.isEmpty())
        return true;
    for (const QString* field : {&contact.number, &contact.name, &contact.group, &contact.address, &contact.note}) {
        if (field->contains(q, Qt::CaseInsensitive))
            return true;
    }
    return looksLikeNumber(q) && TransNumber(contact.number).contains(TransNumber(q));
}

} // namespace ContactSearch
