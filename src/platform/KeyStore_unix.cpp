// The Secret Service through QtKeychain. Its jobs answer through the session
// bus, asynchronously; they never fall back to a plain file.
#include "platform/KeyStore.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QPointer>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

const QString kService = QStringLiteral("Quorvel");

// Maps the job's error to an outcome; only errors other than a missing entry carry the job's
// message as the reason.
KeyStore::Answer answerOf(const QKeychain::Job& job) {
    KeyStore::Answer answer;
    switch (job.error()) {
    case QKeychain::NoError:
        answer.outcome = KeyStore::Answer::Done;
        break;
    case QKeychain::EntryNotFound:
        answer.outcome = KeyStore::Answer::NotFound;
        break;
    default:
        answer.outcome = KeyStore::Answer::Unavailable;
        answer.reason = job.errorString();
    }
    return answer;
}

// Runs a job, or answers Unavailable at once (queued) when no bus is there.
void start(QKeychain::Job* job, QObject* context, KeyStore::Done done,
           std::function<void(const QKeychain::Job&, KeyStore::Answer&)> take = {}) {
    QPointer<QObject> guard(context);
    if (!KeyStore::mayExist()) {
        // The job never started, so it is freed here rather than by auto-delete.
        delete job;
        // Queued on context, so the answer never comes inside the call, and it does not come at
        // all if context is destroyed first.
        QTimer::singleShot(0, context, [done] {
            KeyStore::Answer answer;
            answer.reason = KeyStore::absentReason();
            done(answer);
        });
        return;
    }
    // From here on, the job deletes itself after it emits finished.
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    // Connected with context as the receiver, so the answer is dropped if context is destroyed
    // before the job finishes.
    QObject::connect(job, &QKeychain::Job::finished, context, [done, take](QKeychain::Job* finished) {
        KeyStore::Answer answer = answerOf(*finished);
        // take copies a job's own results, such as the secret that was read, and only when the job
        // succeeded.
        if (take && answer.outcome == KeyStore::Answer::Done)
            take(*finished, answer);
        done(answer);
    });
    job->start();
}

} // namespace

namespace KeyStore {

bool mayExist() {
    // Only checks that a session bus connection exists; no store is contacted.
    return QDBusConnection::sessionBus().isConnected();
}

QString absentReason() {
    const QString error = QDBusConnection::sessionBus().lastError().message();
    // The bus's last error message is appended when there is one.
    return error.isEmpty() ? QStringLiteral("no D-Bus session bus") : QStringLiteral("no D-Bus session bus: ") + error;
}

void read(const QString& account, QObject* context, Done done) {
    auto* job = new QKeychain::ReadPasswordJob(kService);
    job->setKey(account);
    start(job, context, std::move(done), [](const QKeychain::Job& finished, Answer& answer) {
        answer.secret = static_cast<const QKeychain::ReadPasswordJob&>(finished).textData();
    });
}

void write(const QString& account, const QString& secret, QObject* context, Done done) {
    auto* job = new QKeychain::WritePasswordJob(kService);
    job->setKey(account);
    job->setTextData(secret);
    start(job, context, std::move(done));
}

void remove(const QString& account, QObject* context, Done done) {
    auto* job = new QKeychain::DeletePasswordJob(kService);
    job->setKey(account);
    // Wraps done so that a missing entry is reported as Done, as the rule for remove requires.
    start(job, context, [done](const Answer& answer) {
        if (answer.outcome == Answer::NotFound) {
            Answer removed;
            removed.outcome = Answer::Done;
            return done(removed);
        }
        done(answer);
    });
}

} // namespace KeyStore
