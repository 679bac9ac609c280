#pragma once

#include <QString>

// The agent's identity and working folder, shared by the whole program.
extern QString CurDir;  // the process's current folder at start; all local files live under it
extern QString MyHost;  // the company server's address from the sign-in
extern QString MyPhone; // the handset's number as typed at sign-in
extern QString MyUCode; // the agent's user code, from the phone side's accepted login answer
extern QString MyName;  // the agent's name, from the same answer

// CurDir joined with the given relative parts, using the platform's separator.
QString LocalPath(std::initializer_list<QString> parts = {});
