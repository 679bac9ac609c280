// phone-sim: the phone side of the link for the demo and for tests.
//   phone-sim [--port N] [--ucode X] [--name Y] [--phone-login 0|1]
//             [--db-host H] [--db-port N] [--connect-delay MS]
//             [--script FILE|-] [--window] [--tls-cert PEM --tls-key PEM] [--db-ca PEM]
// Headless by default: prints every text it receives and sends, and runs the
// commands of --script (a file, or "-" for standard input; see SimScript.h).
// --window shows a small window of buttons instead. --tls-cert and --tls-key
// serve wss:// with that certificate (chain) and RSA key; --db-ca reaches the
// company database over TLS, verified against that CA. Runs until SIGTERM, SIGINT,
// the window's close or the script's "quit".
#include "PhoneSim.h"
#include "PhoneSimWindow.h"
#include "records/Connection.h"
#include "SimConsole.h"
#include "SimScript.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstring>
#include <memory>

namespace {

// One stream over stdout, made on first use and shared by every printed line; Qt::endl flushes it
// after each line.
QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

// The application object must be created before Qt parses any option, so --window is looked for in
// the raw argv.
bool wantsWindow(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--window") == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char* argv[]) {
    const bool window = wantsWindow(argc, argv);
    // A QApplication is made only for the window, so headless runs need no display; the
    // application is declared first, so it is destroyed after the sim, the script and the window.
    std::unique_ptr<QCoreApplication> app(window ? new QApplication(argc, argv)
                                                 : new QCoreApplication(argc, argv));
    QCoreApplication::setApplicationName(QStringLiteral("phone-sim"));
    // Installed before parsing, so Ctrl+C quits the event loop once it runs.
    quitOnSignals(*app);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The phone side of the Quorvel link, for tests and the demo."));
    parser.addHelpOption();
    // Default options give the help text and the fallbacks the same values as the struct.
    const PhoneSim::Options defaults;
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port on 127.0.0.1 (0: a free one)."),
                                        QStringLiteral("N"), QStringLiteral("5907"));
    const QCommandLineOption ucodeOption(QStringLiteral("ucode"), QStringLiteral("The agent's user code."),
                                         QStringLiteral("X"), defaults.userCode);
    const QCommandLineOption nameOption(QStringLiteral("name"), QStringLiteral("The agent's name."),
                                        QStringLiteral("Y"), defaults.userName);
    const QCommandLineOption phoneLoginOption(QStringLiteral("phone-login"),
                                              QStringLiteral("1 when the phone app is logged in, else 0."),
                                              QStringLiteral("0|1"), QStringLiteral("1"));
    const QCommandLineOption dbHostOption(QStringLiteral("db-host"),
                                          QStringLiteral("The company database's host."), QStringLiteral("H"),
                                          QStringLiteral("127.0.0.1"));
    const QCommandLineOption dbPortOption(
        QStringLiteral("db-port"),
        QStringLiteral("The company database's port (0: none; default QUORVEL_DB_PORT)."),
        QStringLiteral("N"), qEnvironmentVariable("QUORVEL_DB_PORT", QStringLiteral("0")));
    const QCommandLineOption delayOption(
        QStringLiteral("connect-delay"),
        QStringLiteral("Milliseconds from off hook to the customer answering."), QStringLiteral("MS"),
        QString::number(defaults.connectDelayMs));
    const QCommandLineOption scriptOption(
        QStringLiteral("script"), QStringLiteral("Commands to run, from a file or - for standard input."),
        QStringLiteral("FILE"));
    const QCommandLineOption windowOption(QStringLiteral("window"),
                                          QStringLiteral("Show the window of buttons."));
    const QCommandLineOption tlsCertOption(QStringLiteral("tls-cert"),
                                           QStringLiteral("Serve wss:// with this certificate (PEM)."),
                                           QStringLiteral("PEM"));
    const QCommandLineOption tlsKeyOption(QStringLiteral("tls-key"),
                                          QStringLiteral("The private key of --tls-cert (PEM, RSA)."),
                                          QStringLiteral("PEM"));
    const QCommandLineOption dbCaOption(QStringLiteral("db-ca"),
                                        QStringLiteral("Reach the company database over TLS, verified against this CA."),
                                        QStringLiteral("PEM"));
    parser.addOptions({portOption, ucodeOption, nameOption, phoneLoginOption, dbHostOption, dbPortOption,
                       delayOption, scriptOption, windowOption, tlsCertOption, tlsKeyOption, dbCaOption});
    // process() prints help, or an error for an unknown option, and exits.
    parser.process(*app);

    bool portOk = false;
    // toUInt() fails on text and on negative numbers; the explicit > 65535 check catches a value
    // such as 70000 that fits a uint but not a port.
    const uint port = parser.value(portOption).toUInt(&portOk);
    bool dbPortOk = false;
    const uint dbPort = parser.value(dbPortOption).toUInt(&dbPortOk);
    bool delayOk = false;
    // A negative delay is accepted; the options read it as answering only through answer().
    const int delay = parser.value(delayOption).toInt(&delayOk);
    const QString phoneLogin = parser.value(phoneLoginOption);
    if (!portOk || port > 65535 || !dbPortOk || dbPort > 65535 || !delayOk ||
        (phoneLogin != QLatin1String("0") && phoneLogin != QLatin1String("1"))) {
        QTextStream(stderr) << "phone-sim: --port and --db-port take 0..65535, --connect-delay a number of "
                               "milliseconds, --phone-login 0 or 1\n";
        // Exit code 2 is for bad arguments, TLS files or a script file; 1 is for a port that
        // cannot be taken.
        return 2;
    }

    PhoneSim::Options options;
    options.userCode = parser.value(ucodeOption);
    options.userName = parser.value(nameOption);
    options.phoneLogin = phoneLogin == QLatin1String("1");
    options.connectDelayMs = delay;

    PhoneSim sim(options);
    // The printers are connected before listen(), so no connection or text after listening goes
    // unprinted.
    QObject::connect(&sim, &PhoneSim::clientConnected, [] { out() << "console connected" << Qt::endl; });
    QObject::connect(&sim, &PhoneSim::clientDisconnected,
                     [] { out() << "console disconnected" << Qt::endl; });
    QObject::connect(&sim, &PhoneSim::textReceived,
                     [](const QString& text) { out() << "<- " << text << Qt::endl; });
    QObject::connect(&sim, &PhoneSim::textSent,
                     [](const QString& text) { out() << "-> " << text << Qt::endl; });
    QObject::connect(&sim, &PhoneSim::note, [](const QString& text) { out() << "** " << text << Qt::endl; });
    if (parser.isSet(tlsCertOption) != parser.isSet(tlsKeyOption)) {
        QTextStream(stderr) << "phone-sim: --tls-cert and --tls-key go together\n";
        return 2;
    }
    // useTls() has to run before listen().
    if (parser.isSet(tlsCertOption) && !sim.useTls(parser.value(tlsCertOption), parser.value(tlsKeyOption))) {
        QTextStream(stderr) << "phone-sim: " << sim.errorString() << '\n';
        return 2;
    }
    // With port 0 the system picks a free port, and sim.port() later reports it.
    if (!sim.listen(static_cast<quint16>(port))) {
        QTextStream(stderr) << "phone-sim: cannot listen on 127.0.0.1:" << port << ": " << sim.errorString()
                            << '\n';
        return 1;
    }
    // Database TLS is set before openDatabase(), so the first connection already uses it.
    if (parser.isSet(dbCaOption))
        Connection::setSiteTls({true, parser.value(dbCaOption)});
    // A failed open prints nothing here.
    if (dbPort != 0 && sim.openDatabase(parser.value(dbHostOption), static_cast<int>(dbPort)))
        out() << "phone-sim: company database " << parser.value(dbHostOption) << ':' << dbPort << Qt::endl;

    SimScript script(sim);
    // Queued, so a 'quit' reached while the script file runs below, before exec(), is delivered
    // once the event loop is running.
    QObject::connect(&script, &SimScript::finished, app.get(), &QCoreApplication::quit, Qt::QueuedConnection);
    QObject::connect(&script, &SimScript::error,
                     [](const QString& text) { QTextStream(stderr) << "phone-sim: " << text << Qt::endl; });

    // Declared after the sim and the script, so it is destroyed first, while the simulator it
    // refers to still exists.
    std::unique_ptr<PhoneSimWindow> simWindow;
    if (window) {
        simWindow = std::make_unique<PhoneSimWindow>(sim);
        simWindow->show();
    }

    // Prints the port actually taken, which differs from --port 0.
    out() << "phone-sim listening on 127.0.0.1:" << sim.port() << Qt::endl;
    if (sim.tls())
        out() << "phone-sim: wss:// (TLS)" << Qt::endl;

    if (parser.isSet(scriptOption)) {
        const QString file = parser.value(scriptOption);
        if (file == QLatin1String("-")) {
            // Standard input is read as it arrives, so commands run interactively alongside the
            // event loop.
            readStdin(script, *app);
        } else {
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
                QTextStream(stderr) << "phone-sim: cannot read " << file << '\n';
                return 2;
            }
            // The whole file is queued at once; a 'wait' in it holds the rest until its timer
            // fires, which happens only after exec() starts.
            script.run(QString::fromUtf8(f.readAll()).split(u'\n'));
        }
    }
    return app->exec();
}
