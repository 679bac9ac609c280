// Screenshots of the contact book and the contact editor on the sandbox's
// sample data, for looking at the layout: run under a virtual screen, e.g.
//   xvfb-run -s "-screen 0 1366x768x24" build/tools/window-shot/contacts-shot OUT-PREFIX
// with the sandbox's env sourced. Writes OUT-PREFIX-book.png, OUT-PREFIX-search.png
// (a search typed: its count beside the box), OUT-PREFIX-editor.png (내역수정) and
// OUT-PREFIX-add.png (번호추가 with its hint under the fields).
#include "support/TestPlatform.h"
#include "records/Connection.h"
#include "widgets/HistoryModel.h"
#include "dialogs/ViewPhone.h"
#include "dialogs/ViewPhone_Add.h"
#include "app/Program.h"
#include "app/Translations.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTableView>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
void shoot(const QString& path) {
    QApplication::processEvents();
    QGuiApplication::primaryScreen()->grabWindow(0).save(path);
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(u"Quorvel"_s);
    ApplyConsoleFont(app);
    UseKoreanLocale();
    LoadQtKorean(app);
    const QString prefix = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"contacts"_s;
    Connection db;
    Connection::Settings settings =
        Connection::companySettings(qEnvironmentVariable("QUORVEL_DIRECTORY_HOST", u"127.0.0.1"_s));
    settings.port = qEnvironmentVariableIntValue("QUORVEL_DB_PORT");
    if (!db.open(settings))
        qFatal("sandbox: %s", qPrintable(db.lastError()));

    // A stand-in for the main window, the size the console opens at.
    QWidget main;
    main.setWindowTitle(u"Quorvel"_s);
    main.resize(1100, 700);
    main.move((main.screen()->availableGeometry().width() - 1100) / 2,
              (main.screen()->availableGeometry().height() - 700) / 2);
    main.show();
    TfmViewPhone book(db, QDir::currentPath(), &main);
    TfmViewPhone_Add editor(db, &main);
    book.setEditor(&editor);

    QTimer::singleShot(300, [&] {
        book.G2->setCurrentIndex(book.model()->index(4, 0));
        shoot(prefix + u"-book.png"_s);
        book.etSearch->setText(u"010"_s);
        shoot(prefix + u"-search.png"_s);
        book.etSearch->clear();
        QTimer::singleShot(300, [&] {
            shoot(prefix + u"-editor.png"_s);
            editor.reject();
            QTimer::singleShot(300, [&] {
                editor.etName->setText(u"웻지감자"_s);
                shoot(prefix + u"-add.png"_s);
                editor.reject();
                book.reject();
            });
            book.bnAddClick();
        });
        book.bnEditClick();
    });
    book.exec();
    return 0;
}
