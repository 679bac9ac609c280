#pragma once

#include <QString>

// The contact book's search box: which contacts a typed text keeps.
namespace ContactSearch {

struct Fields {
    QString number; // as stored, digits
    QString name;
    QString group;
    QString address;
    QString note;
};

// True when `query` (trimmed) is empty, or is found in the name, group,
// address, note or number without regard to case; a query of digits (with
// hyphens, blanks or a leading "+") is also found in the number's digits, so
// "1234-56" finds 010-1234-5678.
bool matches(const Fields& contact, const QString& query);

} // namespace ContactSearch
