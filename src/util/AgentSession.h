#pragma once

#include "util/SiteSecurity.h"

#include <QString>

#include <initializer_list>

// The signed-in agent and the working folder: one value owned by the program
// and handed by reference to the windows and services that need it.
struct AgentSession {
    QString CurDir;  // the process's current folder at start; all local files live under it
    QString MyHost;  // the company server's address from the sign-in
    QString MyPhone; // the handset's number as typed at sign-in
    QString MyUCode; // the agent's user code, from the phone side's accepted login answer
    QString MyName;  // the agent's name, from the same answer
    SiteSecurity security; // the site's encryption choices, read at start

    // CurDir joined with the given relative parts, using the platform's separator.
    QString LocalPath(std::initializer_list<QString> parts = {}) const;
    // The settings file: CurDir and the executable's name with ".ini".
    QString settingsFile() const;
};
