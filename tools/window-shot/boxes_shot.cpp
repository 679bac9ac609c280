// Screenshots of the boxes and file dialogs the agent meets, as the console
// shows them (Qt's Korean translation loaded, the real boxes), for checking
// that none speaks English: run under a virtual screen, e.g.
//   xvfb-run -s "-screen 0 1366x768x24" build/tools/window-shot/boxes-shot OUT-PREFIX
// with the sandbox's env sourced. Writes OUT-PREFIX-export.png (the export's
// question over the contact book), -delete.png, -save.png (the save dialog),
// -open.png ("파일선택"), -message.png (a plain box), -help.png (the manual
// without a browser), -list.png (the contact list that could not be read) and
// -calendar.png (a date box's calendar).
#include "app/Program.h"
#include "app/Translations.h"
#include "dialogs/ViewPhone.h"
#include "dialogs/ViewPhone_Add.h"
#include "panels/CallPanel.h"
#include "platform/Platform.h"
#include "records/Connection.h"
#include "widgets/Widgets.h"
#include "records/DbFailure.h"
#include "records/Statements.h"
#include "util/ConsoleNotices.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Shoots the screen once the next modal window is up, then closes it as
// Cancel would.
void shootModal(const QString& path) {
    QTimer::singleShot(800, [path] {
        QApplication::processEvents();
        QGuiApplication::primaryScreen()->grabWindow(0).save(path);
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(u"Quorvel"_s);
    ApplyConsoleFont(app);
    UseKoreanLocale();
    if (!LoadQtKorean(app))
        qWarning("qtbase_ko.qm not found");
    const QString prefix = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"boxes"_s;
    Connection db;
    Connection::Settings settings =
        Connection::companySettings(qEnvironmentVariable("QUORVEL_DIRECTORY_HOST", u"127.0.0.1"_s));
    settings.port = qEnvironmentVariableIntValue("QUORVEL_DB_PORT");
    if (!db.open(settings))
        qFatal("sandbox: %s", qPrintable(db.lastError()));

    QWidget main;
    main.setWindowTitle(u"Quorvel"_s);
    const QRect room = main.screen()->availableGeometry();
    main.setGeometry(room.adjusted(40, 40, -40, -40));
    main.show();
    TfmViewPhone book(db, QDir::currentPath(), &main);
    TfmViewPhone_Add editor(db, &main);
    book.setEditor(&editor);

    QTimer::singleShot(300, [&] {
        shootModal(prefix + u"-export.png"_s);
        book.pnSaveToExcelClick();
        shootModal(prefix + u"-delete.png"_s);
        book.bnDeleteClick();
        shootModal(prefix + u"-save.png"_s);
        Platform::instance().saveFileName(&book, QDir::current().filePath(u"연락처_20261213.xlsx"_s),
                                          u"Excel 통합 문서 (*.xlsx)"_s);
        book.reject();
        shootModal(prefix + u"-open.png"_s);
        Platform::instance().openFileName(&main, QDir::currentPath(), u"텍스트 파일(*.txt)"_s);
        shootModal(prefix + u"-message.png"_s);
        Platform::instance().showMessage(&main, CallPanel::linkDownText());
        shootModal(prefix + u"-help.png"_s);
        Platform::instance().showMessage(
            &main, ConsoleNotices::helpNotOpened(u"http://help.quorvel.co.kr/help/zarn/manual/r8/quorvel"_s));
        shootModal(prefix + u"-list.png"_s);
        Platform::instance().showMessage(&main, DbFailure::contactListFailed(Statements::phoneList(u"Id"_s, u"ASC"_s)));
        auto* date = Widgets::makeDateBox(&main, u"dpShot"_s);
        date->setDate(QDate(2026, 12, 13));
        date->move(60, 60);
        date->show();
        QTimer::singleShot(300, [date, prefix] {
            date->setFocus();
            QKeyEvent f4(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
            QApplication::sendEvent(date, &f4); // the calendar drops down
            QTimer::singleShot(500, [prefix] {
                QGuiApplication::primaryScreen()->grabWindow(0).save(prefix + u"-calendar.png"_s);
                QCoreApplication::quit();
            });
        });
    });
    book.exec();
    return 0;
}
