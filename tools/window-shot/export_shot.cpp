// A screenshot of a history view's export under way ("엑셀 저장 중… 45%" with
// 취소 in the filter bar), for looking at the layout: run under a virtual
// screen with the sandbox's env sourced, e.g.
//   xvfb-run -s "-screen 0 1366x768x24" build/tools/window-shot/export-shot OUT.png
// The history area stands alone at the width the console gives it; the
// outgoing calls of a stand-in agent are made large enough (300,000 rows of
// today) for the export to take a while, and the export is stopped after the shot.
#include "link/CallState.h"
#include "panels/HistoryArea.h"
#include "records/Connection.h"
#include "records/RecordSet.h"
#include "support/TestPlatform.h"
#include "util/AgentSession.h"
#include "widgets/ExportProgress.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::StringLiterals;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"export.png"_s;
    Connection db;
    Connection::Settings settings =
        Connection::companySettings(qEnvironmentVariable("QUORVEL_DIRECTORY_HOST", u"127.0.0.1"_s));
    settings.port = qEnvironmentVariableIntValue("QUORVEL_DB_PORT");
    if (!db.open(settings))
        qFatal("sandbox: %s", qPrintable(db.lastError()));
    const QString agent = u"S9shot"_s;
    RecordSet count(db);
    count.setSql(u"SELECT COUNT(*) FROM called WHERE ucode='S9shot' AND date=CURDATE();"_s);
    if (!count.open())
        qFatal("sandbox: %s", qPrintable(count.lastError()));
    if (count.intValue(0, 0) < 300000) {
        const QString digit = u"(SELECT 0 d UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL "
                              "SELECT 4 UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL "
                              "SELECT 8 UNION ALL SELECT 9)"_s;
        if (!db.execute(u"INSERT INTO called (ucode,date,time,number,calltime,recfile,result,note) "
                        "SELECT 'S9shot',CURDATE(),SEC_TO_TIME(32400+a.d*3000+b.d*300+c.d*30),"
                        "CONCAT('010',a.d,b.d,c.d,e.d,f.d,'12'),a.d*10+b.d,'rec.mp3',1+f.d%6,'상담 메모 웻지감자' "
                        "FROM %1 a,%1 b,%1 c,%1 e,%1 f,(SELECT 0 d UNION ALL SELECT 1 UNION ALL SELECT 2) g;"_s.arg(digit)))
            qFatal("sandbox: %s", qPrintable(db.lastError()));
    }

    TestPlatform platform;
    QTemporaryDir work;
    platform.nextSaveFileName = work.filePath(u"통화내역.xlsx"_s);
    AgentSession session;
    session.MyUCode = agent;
    session.CurDir = work.path();
    CallState state;
    // The left part of the console: about two thirds of the screen.
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget main;
    main.setWindowTitle(u"Quorvel"_s);
    main.setGeometry(room.x(), room.y(), room.width() * 2 / 3, room.height() * 2 / 3);
    HistoryArea history(db, session, state, &main);
    history.setGeometry(main.rect());
    history.resetPeriods();
    history.PageControl->setCurrentIndex(1);
    main.show();
    QObject::connect(history.Q1_Called, &RecordSet::completed, &app, [&](bool ok) {
        if (!ok)
            qFatal("view: %s", qPrintable(history.Q1_Called->lastError()));
        history.excelButton(HistoryView::Called)->click();
        auto* poll = new QTimer(&app);
        QObject::connect(poll, &QTimer::timeout, &app, [&, poll] {
            const QString text = history.exportProgress(HistoryView::Called)->label()->text();
            if (text.endsWith(u"%"_s) && text.section(u' ', -1).chopped(1).toInt() >= 40) {
                poll->stop();
                QGuiApplication::primaryScreen()->grabWindow(0).save(out);
                history.exportProgress(HistoryView::Called)->cancel();
                QTimer::singleShot(500, &app, &QCoreApplication::quit);
            }
        });
        poll->start(20);
    });
    history.QueryCalled();
    return app.exec();
}
