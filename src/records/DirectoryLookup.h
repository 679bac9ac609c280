#pragma once

#include <QString>

// The outcome of looking an agent up in the directory database.
struct DirectoryAnswer {
    enum Outcome { Found, NotFound, Failed } outcome = Failed;
    QString ip;        // the company server's address, when found
    QString shownText; // what to show on failure: the statement with the password masked
};

// Connects to the directory database, looks the ID and password up (both
// escaped, compared exactly as typed) and disconnects in every case. The phone
// number is not part of the lookup, but like the ID and password it is refused
// (NotFound, before connecting) when code page 949 cannot carry it.
DirectoryAnswer LookUpAgent(const QString& id, const QString& password, const QString& phone);
