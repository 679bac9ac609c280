#include "widgets/StatementCursor.h"

#include "records/Connection.h"

#include <QApplication>

namespace StatementCursor {

void install() {
    Connection::setBusyHook([](bool running) {
        // The arrow with the busy mark: statements run beside the window, so
        // the agent can still click and type while one waits.
        if (running)
            QApplication::setOverrideCursor(Qt::BusyCursor);
        else
            QApplication::restoreOverrideCursor();
    });
}

} // namespace StatementCursor
