#include "widgets/StatementCursor.h"

#include "records/Connection.h"

#include <QApplication>

namespace StatementCursor {

void install() {
    Connection::setBusyHook([](bool running) {
        if (running)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
}

} // namespace StatementCursor
