#pragma once

// The sandbox's company server as a test can stop and resume it (SIGSTOP and
// SIGCONT), to stand for a server stuck on locks or a dead network path.

#include <QDir>
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

#include <sys/types.h>

// The folder of one of the sandbox's servers: "company" or "directory".
inline QString serverFolder(const QString& server = QStringLiteral("company")) {
    return qEnvironmentVariable("QUORVEL_SANDBOX_DIR") + QLatin1Char('/') + server;
}

inline pid_t serverPid(const QString& server) {
    QFile file(serverFolder(server) + QStringLiteral("/mariadbd.pid"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return static_cast<pid_t>(file.readAll().trimmed().toLongLong());
}

inline pid_t companyPid() {
    return serverPid(QStringLiteral("company"));
}

inline bool alive(pid_t pid) {
    return pid > 0 && ::kill(pid, 0) == 0;
}

// Keeps the company server stopped (SIGSTOP) while it lives. It always lets
// the server go on again: when destroyed, and at the latest after a minute,
// so that code without a time limit comes back (and its test fails) instead
// of hanging.
class PausedServer {
public:
    explicit PausedServer(pid_t pid) : m_pid(pid) {
        ::kill(m_pid, SIGSTOP);
        waitUntilStopped();
        m_watchdog = std::thread([this] {
            std::unique_lock lock(m_mutex);
            if (!m_wake.wait_for(lock, std::chrono::seconds(60), [this] { return m_done; }))
                m_letGoByWatchdog = true;
            ::kill(m_pid, SIGCONT);
        });
    }
    ~PausedServer() {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_one();
        m_watchdog.join();
    }

    // True until the watchdog had to let the server go on: whatever ran
    // meanwhile did not wait for the server.
    bool stillHeld() const { return !m_letGoByWatchdog; }

private:
    // SIGSTOP reaches the server's threads asynchronously; on a busy machine a
    // statement sent at once could still be answered. Wait until every thread
    // of the server reports itself stopped (a few seconds at most).
    void waitUntilStopped() const {
        const QString tasks = QStringLiteral("/proc/%1/task").arg(m_pid);
        for (int i = 0; i < 500; ++i) {
            bool allStopped = true;
            const QStringList ids = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            for (const QString& id : ids) {
                QFile stat(tasks + QLatin1Char('/') + id + QStringLiteral("/stat"));
                if (!stat.open(QIODevice::ReadOnly))
                    continue;
                const QByteArray text = stat.readAll();
                const qsizetype end = text.lastIndexOf(')');
                const char state = end >= 0 && end + 2 < text.size() ? text.at(end + 2) : '?';
                if (state != 'T' && state != 't')
                    allStopped = false;
            }
            if (allStopped && !ids.isEmpty())
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    pid_t m_pid;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::atomic<bool> m_letGoByWatchdog = false;
    std::thread m_watchdog;
};

