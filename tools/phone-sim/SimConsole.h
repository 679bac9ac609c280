#pragma once

class QCoreApplication;
class SimScript;

// How the simulator meets the terminal it runs in; the one part that differs
// between systems (SimConsole_unix.cpp, SimConsole_win.cpp).

// Quits the event loop on SIGTERM and SIGINT (Ctrl+C and Ctrl+Break on Windows).
void quitOnSignals(QCoreApplication& app);
// Feeds standard input to the script line by line as it arrives; at the end
// of input the simulator goes on.
void readStdin(SimScript& script, QCoreApplication& app);
