/*
 * Gives the simulator its terminal hooks on Unix. The signal handler only writes one byte to a
 * socket pair, and a notifier on the other end quits the event loop. The stdin reader reads
 * whatever is available, cuts it into lines and hands each batch to the script.
 */
#include "SimConsole.h"

#include "SimScript.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStringList>

#include <csignal>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Both ends stay -1 until quitOnSignals() creates the pair; the handler writes to index 1 and the
// notifier watches index 0.
int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    // Only write() is safe here; the event loop reads the pipe and quits.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

void quitOnSignals(QCoreApplication& app) {
    // If the pair cannot be made, no handlers are installed and both signals keep their default
    // action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets a system call interrupted by the signal resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void readStdin(SimScript& script, QCoreApplication& app) {
    auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
    // The shared buffer outlives each read and holds a partial line until its newline arrives;
    // text after the last newline stays in the buffer when input ends.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&script, notifier, buffer] {
        char chunk[4096];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        // Zero means end of input and a negative count means a read error; either one stops the
        // watching of stdin while the event loop keeps running.
        if (n <= 0) {
            notifier->setEnabled(false); // end of input: the simulator goes on
            return;
        }
        buffer->append(chunk, n);
        QStringList lines;
        for (qsizetype nl = buffer->indexOf('\n'); nl >= 0; nl = buffer->indexOf('\n')) {
            lines.append(QString::fromUtf8(buffer->left(nl)));
            buffer->remove(0, nl + 1);
        }
        script.run(lines);
    });
}
