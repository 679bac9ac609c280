// phone-sim: the phone side of the link for the demo and manual tests.
//   phone-sim [--port N] [--ucode X] [--name Y] [--phone-login 0|1]
// Runs until SIGTERM or SIGINT; prints every text it receives and sends.
#include "PhoneSim.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    // Only write() is safe here; the event loop reads the pipe and quits.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

void quitOnSignals(QCoreApplication& app) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("phone-sim"));
    quitOnSignals(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The phone side of the Quorvel link, for tests and the demo."));
    parser.addHelpOption();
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
    parser.addOptions({portOption, ucodeOption, nameOption, phoneLoginOption});
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    const QString phoneLogin = parser.value(phoneLoginOption);
    if (!portOk || port > 65535 || (phoneLogin != QLatin1String("0") && phoneLogin != QLatin1String("1"))) {
        QTextStream(stderr) << "phone-sim: --port takes 0..65535 and --phone-login 0 or 1\n";
        return 2;
    }

    PhoneSim::Options options;
    options.userCode = parser.value(ucodeOption);
    options.userName = parser.value(nameOption);
    options.phoneLogin = phoneLogin == QLatin1String("1");

    PhoneSim sim(options);
    if (!sim.listen(static_cast<quint16>(port))) {
        QTextStream(stderr) << "phone-sim: cannot listen on 127.0.0.1:" << port << ": " << sim.errorString()
                            << '\n';
        return 1;
    }
    QObject::connect(&sim, &PhoneSim::clientConnected, [] { out() << "console connected" << Qt::endl; });
    QObject::connect(&sim, &PhoneSim::clientDisconnected,
                     [] { out() << "console disconnected" << Qt::endl; });
    QObject::connect(&sim, &PhoneSim::textReceived,
                     [](const QString& text) { out() << "<- " << text << Qt::endl; });
    QObject::connect(&sim, &PhoneSim::textSent,
                     [](const QString& text) { out() << "-> " << text << Qt::endl; });

    out() << "phone-sim listening on 127.0.0.1:" << sim.port() << Qt::endl;
    return app.exec();
}
