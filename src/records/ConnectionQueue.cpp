// The queue of a Connection: each statement runs through the client library's
// non-blocking calls, one after another in the order asked for, driven by the
// event loop through MysqlWait. No function here waits for the server.
#include "records/Connection.h"

#include "records/DbErrorText.h"
#include "records/MysqlWait.h"
#include "records/RecordSet.h"
#include "util/ServerAddresses.h"
#include "util/TextCodec.h"

#include <QElapsedTimer>
#include <QPointer>

#include <errmsg.h>
#include <mysql.h>

namespace {

// Rows already at hand are taken for at most this long before the window gets
// its turn again.
constexpr qint64 kSliceMs = 4;
// The KILL QUERY connection waits no longer than this for its server.
constexpr int kKillTimeoutSeconds = 5;
int g_idleBeforePingMs = 1000;

} // namespace

struct Connection::Job {
    enum class Kind { Open, Change, Rows };
    Kind kind = Kind::Change;
    QString sql;
    QByteArray bytes;
    QByteArray sessionBytes; // the session statement being sent
    Settings settings;             // Open
    QStringList sessionStatements; // Open
    bool hasContext = false;
    QPointer<QObject> context;
    Done done;
    QPointer<RecordSet> records;      // Rows; null once it no longer wants them
    const RecordSet* owner = nullptr; // Rows: the record set that asked
    MYSQL_RES* result = nullptr;
    bool sent = false;
    bool retried = false;
    // A change of the agent's (change()): built when sent, never sent twice.
    bool agentChange = false;
    Build build;
    quint64 id = 0;
    std::function<void()> sending;
    bool withdrawn = false;
    // Stands before the views in the queue (a change, or its read-back).
    bool first = false;
    QElapsedTimer clock;
    std::unique_ptr<StatementScope> busy;
    // What the library reads while connecting; kept alive until it is done.
    QByteArray host, user, password, database;
};

Connection::Connection() : m_wait(std::make_unique<MysqlWait>()) {}

Connection::~Connection() {
    // Nobody is told: whoever waited goes with the window that closes. The
    // record sets still on this connection stop loading and forget it, so
    // one that outlives it never reaches back into freed memory.
    m_destroying = true;
    abandonAll(false);
    closeHandle();
    const std::vector<RecordSet*> records = std::move(m_recordSets);
    m_recordSets.clear();
    for (RecordSet* set : records)
        set->connectionGone();
}

void Connection::attach(RecordSet* records) {
    m_recordSets.push_back(records);
}

void Connection::detach(RecordSet* records) {
    std::erase(m_recordSets, records);
}

void Connection::openAsync(const Settings& settings, const QStringList& sessionStatements, QObject* context,
                           Done done) {
    auto job = std::make_unique<Job>();
    job->kind = Job::Kind::Open;
    job->settings = settings;
    job->sessionStatements = sessionStatements;
    job->hasContext = context != nullptr;
    job->context = context;
    job->done = std::move(done);
    enqueue(std::move(job));
}

void Connection::run(const QString& sql, QObject* context, Done done) {
    auto job = std::make_unique<Job>();
    job->kind = Job::Kind::Change;
    job->sql = sql;
    job->hasContext = context != nullptr;
    job->context = context;
    job->done = std::move(done);
    enqueue(std::move(job));
}

void Connection::setIdleBeforePing(int milliseconds) {
    g_idleBeforePingMs = milliseconds;
}

quint64 Connection::change(Build build, QObject* context, Done done, std::function<void()> sending) {
    auto job = std::make_unique<Job>();
    job->kind = Job::Kind::Change;
    job->agentChange = true;
    job->build = std::move(build);
    job->id = ++m_nextChangeId;
    job->sending = std::move(sending);
    job->hasContext = context != nullptr;
    job->context = context;
    job->done = std::move(done);
    const quint64 id = job->id;
    enqueueFirst(std::move(job));
    yieldRunningView();
    return id;
}

bool Connection::withdrawChange(quint64 id) {
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if ((*it)->agentChange && (*it)->id == id) {
            m_queue.erase(it);
            if (!changesPending())
                emit changesSettled();
            return true;
        }
    }
    if (m_job && m_job->agentChange && m_job->id == id && !m_job->sent) {
        // It waits for the session (a connect or a ping); it ends there.
        m_job->withdrawn = true;
        if (!changesPending())
            emit changesSettled();
        return true;
    }
    return false;
}

bool Connection::changesPending() const {
    // A change's read-back counts too: the agent is still to be told.
    if (m_job && ((m_job->agentChange && !m_job->withdrawn) || m_job->first))
        return true;
    for (const auto& job : m_queue) {
        if (job->agentChange || job->first)
            return true;
    }
    return false;
}

void Connection::queueRows(RecordSet* records, bool first) {
    auto job = std::make_unique<Job>();
    job->kind = Job::Kind::Rows;
    job->sql = records->sql();
    job->records = records;
    job->owner = records;
    job->first = first;
    if (first)
        enqueueFirst(std::move(job));
    else
        enqueue(std::move(job));
}

void Connection::enqueueFirst(std::unique_ptr<Job> job) {
    // Before the first view waiting, after the changes and read-backs already
    // ahead of it: changes keep the order they were asked in.
    auto at = m_queue.begin();
    while (at != m_queue.end() && ((*at)->first || (*at)->kind != Job::Kind::Rows))
        ++at;
    m_queue.insert(at, std::move(job));
    schedulePump();
}

void Connection::yieldRunningView() {
    if (!m_job || m_job->kind != Job::Kind::Rows || m_job->first || !m_job->sent || !m_job->records ||
        !m_mysql || !isQuery(m_job->sql))
        return;
    // The view's rows so far are dropped and its statement ended on the
    // server; the queue waits for that KILL, runs the change, then the view
    // again from the start. The record set stays loading all along.
    RecordSet* records = m_job->records;
    auto again = std::make_unique<Job>();
    again->kind = Job::Kind::Rows;
    again->sql = m_job->sql;
    again->records = records;
    again->owner = records;
    m_job->records = nullptr;
    m_job->owner = nullptr;
    records->streamRestart();
    killQuery(mysql_thread_id(m_mysql));
    enqueueFirst(std::move(again)); // a view: it goes after the changes
}

void Connection::enqueue(std::unique_ptr<Job> job) {
    m_queue.push_back(std::move(job));
    schedulePump();
}

void Connection::schedulePump() {
    // From the event loop, never from inside the caller: an answer's callback
    // that queues the next statement must return before that one starts.
    QMetaObject::invokeMethod(this, &Connection::pump, Qt::QueuedConnection);
}

void Connection::pump() {
    if (m_job || m_queue.empty() || m_killsPending > 0 || m_destroying)
        return;
    m_job = std::move(m_queue.front());
    m_queue.pop_front();
    if (!m_quiet)
        m_job->busy = std::make_unique<StatementScope>();
    m_job->clock.start();
    begin();
}

void Connection::begin() {
    Job& job = *m_job;
    if (job.kind == Job::Kind::Open) {
        closeHandle();
        m_reconnectable = false;
        m_settings = job.settings;
        m_sessionStatements = job.sessionStatements;
        connectAsync([this](bool connected) {
            if (!connected)
                return finish(false);
            sessionAsync(0, [this](bool ok) {
                if (!ok) {
                    closeHandle();
                    return finish(false);
                }
                m_reconnectable = true;
                finish(true);
            });
        });
        return;
    }
    m_affectedRows = 0;
    // A character code page 949 cannot carry would reach the server as "?".
    if (!job.build && !TextCodec::fitsCp949(job.sql)) {
        m_lastError = TextCodec::unencodableMessage(job.sql);
        m_lastErrno = 0;
        return finish(false);
    }
    ensureOpenAsync([this](bool open) {
        if (!open)
            return finish(false);
        // A server restarted (or a node failed over) while the session was
        // idle is found here, before the change leaves, not by the change.
        if (m_job->agentChange && (!m_sinceAnswer.isValid() || m_sinceAnswer.elapsed() >= g_idleBeforePingMs))
            return pingAsync([this](bool alive) {
                if (!alive)
                    return finish(false);
                sendJob();
            });
        sendJob();
    });
}

void Connection::pingAsync(Done then) {
    const int status = mysql_ping_start(&m_intRet, m_mysql);
    m_wait->wait(
        m_mysql, status, [this](int ready) { return mysql_ping_cont(&m_intRet, m_mysql, ready); },
        [this, then] {
            if (m_intRet == 0) {
                m_sinceAnswer.restart();
                return then(true);
            }
            takeError();
            if (!isConnectionLost(m_lastErrno))
                return then(false);
            // Dead: a new session, set up as the first, carries the change.
            closeHandle();
            ensureOpenAsync(then);
        });
}

void Connection::sendJob() {
    Job& job = *m_job;
    if (job.withdrawn) {
        // Taken back before it left: nobody waits for an answer.
        m_job.reset();
        schedulePump();
        return;
    }
    if (job.build) {
        // Escaped for the session that sends it, as it is now.
        job.sql = job.build([this](const QString& text) { return escape(text); });
        if (!TextCodec::fitsCp949(job.sql)) {
            m_lastError = TextCodec::unencodableMessage(job.sql);
            m_lastErrno = 0;
            return finish(false);
        }
    }
    job.bytes = TextCodec::toCp949(job.sql);
    job.sent = true;
    if (job.sending && (!job.hasContext || job.context))
        job.sending();
    sendAsync(m_job->bytes, [this](bool sent) {
        if (!sent)
            return finish(false);
        if (m_job->kind == Job::Kind::Change)
            storeResultsAsync([this](bool ok) { finish(ok); });
        else
            readRows();
    });
}

void Connection::finish(bool ok) {
    Job& job = *m_job;
    if (!ok && job.kind != Job::Kind::Open && isConnectionLost(m_lastErrno)) {
        closeHandle();
        // A query that found the session lost runs once more on a new one. One
        // that used up its time limit does not: the agent never waits twice.
        // A change is never sent again.
        const qint64 limit = qint64{m_settings.readTimeoutSeconds} * 1000;
        if (job.kind == Job::Kind::Rows && !job.retried && isQuery(job.sql) &&
            job.clock.elapsed() < limit * 9 / 10) {
            job.retried = true;
            job.sent = false;
            job.result = nullptr;
            if (job.records)
                job.records->streamRestart();
            begin();
            return;
        }
    }
    if (ok) {
        m_lastError.clear();
        m_lastErrno = 0;
    }
    if (m_mysql && !isConnectionLost(m_lastErrno))
        m_sinceAnswer.restart();
    std::unique_ptr<Job> done = std::move(m_job);
    schedulePump();
    deliver(std::move(done), ok);
}

void Connection::deliver(std::unique_ptr<Job> job, bool ok) {
    job->busy.reset();
    if (job->kind == Job::Kind::Rows) {
        if (job->records)
            job->records->streamEnd(ok, m_lastError);
        if (job->first && !m_destroying && !changesPending())
            emit changesSettled();
        return;
    }
    m_lastStatement = job->sent ? job->sql : QString();
    // The statement left, then the session went: the server may have applied it.
    m_lastOutcomeUnknown = !ok && job->sent && isConnectionLost(m_lastErrno);
    // A change taken back before it left has nobody waiting for it.
    if (job->done && !job->withdrawn && (!job->hasContext || job->context))
        job->done(ok);
    if (job->agentChange && !m_destroying && !changesPending())
        emit changesSettled();
}

void Connection::connectAsync(Done then) {
    const int count = static_cast<int>(ServerAddresses::parse(m_settings.host, m_settings.port).size());
    connectAttempt(ServerAddresses::tryOrder(count, m_lastGoodAddress), 0, std::move(then));
}

void Connection::connectAttempt(std::vector<int> order, std::size_t at, Done then) {
    MYSQL* mysql = newHandle();
    if (!mysql)
        return then(false);
    const ServerAddresses::Address address =
        ServerAddresses::parse(m_settings.host, m_settings.port).at(static_cast<std::size_t>(order.at(at)));
    Job& job = *m_job;
    job.host = address.host.toUtf8();
    job.user = m_settings.user.toUtf8();
    job.password = m_settings.password.toUtf8();
    job.database = m_settings.database.toUtf8();
    m_connecting = mysql;
    m_connectRet = nullptr;
    const int status = mysql_real_connect_start(
        &m_connectRet, mysql, job.host.constData(), job.user.constData(), job.password.constData(),
        job.database.isEmpty() ? nullptr : job.database.constData(), static_cast<unsigned int>(address.port),
        nullptr, 0);
    m_wait->wait(
        mysql, status, [this, mysql](int ready) { return mysql_real_connect_cont(&m_connectRet, mysql, ready); },
        [this, mysql, order = std::move(order), at, address, then = std::move(then)]() mutable {
            m_connecting = nullptr;
            if (!m_connectRet) {
                m_lastErrno = mysql_errno(mysql);
                m_lastError = DbErrorText::fromServer(m_lastErrno, TextCodec::fromCp949(QByteArray(mysql_error(mysql))));
                mysql_close(mysql);
                // The next server of the list, if any; the last one's error is the one told.
                if (at + 1 < order.size())
                    return connectAttempt(std::move(order), at + 1, std::move(then));
                return then(false);
            }
            if (!sessionEncryptedAsRequired(mysql)) {
                mysql_close(mysql);
                if (at + 1 < order.size())
                    return connectAttempt(std::move(order), at + 1, std::move(then));
                return then(false);
            }
            m_sinceAnswer.restart();
            m_lastGoodAddress = order.at(at);
            m_sessionHost = address.host;
            m_sessionPort = address.port;
            m_mysql = mysql;
            ++m_sessionNumber;
            then(true);
        });
}

void Connection::ensureOpenAsync(Done then) {
    if (m_mysql)
        return then(true);
    if (!m_reconnectable) {
        m_lastError = DbErrorText::notConnected();
        m_lastErrno = CR_SERVER_GONE_ERROR;
        return then(false);
    }
    // The same settings and session statements as the first time. A failed
    // attempt leaves the connection closed, to be tried again by the next
    // statement.
    connectAsync([this, then](bool connected) {
        if (!connected)
            return then(false);
        sessionAsync(0, [this, then](bool ok) {
            if (!ok) {
                const QString error = m_lastError;
                const unsigned int number = m_lastErrno;
                closeHandle();
                m_lastError = error;
                m_lastErrno = number;
            }
            then(ok);
        });
    });
}

void Connection::sessionAsync(int index, Done then) {
    if (index >= m_sessionStatements.size())
        return then(true);
    const QString& statement = m_sessionStatements.at(index);
    if (!TextCodec::fitsCp949(statement)) {
        m_lastError = TextCodec::unencodableMessage(statement);
        m_lastErrno = 0;
        return then(false);
    }
    // Kept by the job while the library sends it.
    m_job->sessionBytes = TextCodec::toCp949(statement);
    sendAsync(m_job->sessionBytes, [this, index, then](bool sent) {
        if (!sent)
            return then(false);
        storeResultsAsync([this, index, then](bool read) {
            if (!read)
                return then(false);
            sessionAsync(index + 1, then);
        });
    });
}

void Connection::sendAsync(const QByteArray& bytes, Done then) {
    const int status =
        mysql_real_query_start(&m_intRet, m_mysql, bytes.constData(), static_cast<unsigned long>(bytes.size()));
    m_wait->wait(
        m_mysql, status, [this](int ready) { return mysql_real_query_cont(&m_intRet, m_mysql, ready); },
        [this, then] {
            if (m_intRet != 0) {
                takeError();
                return then(false);
            }
            then(true);
        });
}

void Connection::storeResultsAsync(Done then) {
    // Every result is read (and rows dropped) so that the connection is ready
    // for the next statement.
    const int status = mysql_store_result_start(&m_resultRet, m_mysql);
    m_wait->wait(
        m_mysql, status, [this](int ready) { return mysql_store_result_cont(&m_resultRet, m_mysql, ready); },
        [this, then] {
            if (m_resultRet)
                mysql_free_result(m_resultRet); // all rows are in; no round trip
            else if (mysql_field_count(m_mysql) != 0 || mysql_errno(m_mysql) != 0) {
                takeError();
                return then(false);
            } else
                m_affectedRows = mysql_affected_rows(m_mysql);
            if (!mysql_more_results(m_mysql))
                return then(true);
            const int next = mysql_next_result_start(&m_intRet, m_mysql);
            m_wait->wait(
                m_mysql, next, [this](int ready) { return mysql_next_result_cont(&m_intRet, m_mysql, ready); },
                [this, then] {
                    if (m_intRet > 0) {
                        takeError();
                        return then(false);
                    }
                    storeResultsAsync(then);
                });
        });
}

void Connection::readRows() {
    // Rows are streamed from the server straight into the record set; the
    // library keeps no copy of its own.
    MYSQL_RES* result = mysql_use_result(m_mysql);
    if (!result && mysql_field_count(m_mysql) != 0) {
        takeError();
        return finish(false);
    }
    m_job->result = result;
    if (m_job->records)
        m_job->records->streamBegin(result);
    if (!result)
        return skipResults();
    fetchRows();
}

void Connection::fetchRows() {
    QElapsedTimer slice;
    slice.start();
    for (int n = 1;; ++n) {
        const int status = mysql_fetch_row_start(&m_rowRet, m_job->result);
        if (status != 0) {
            flushRows();
            m_wait->wait(
                m_mysql, status,
                [this](int ready) { return mysql_fetch_row_cont(&m_rowRet, m_job->result, ready); },
                [this] {
                    if (!m_rowRet)
                        return endRows();
                    takeRow(m_rowRet);
                    fetchRows();
                });
            return;
        }
        if (!m_rowRet)
            return endRows();
        takeRow(m_rowRet);
        if (n % 256 == 0 && slice.elapsed() >= kSliceMs) {
            flushRows();
            m_wait->later([this] { fetchRows(); });
            return;
        }
    }
}

void Connection::takeRow(char** row) {
    if (m_job->records)
        m_job->records->streamRow(row, mysql_fetch_lengths(m_job->result));
}

void Connection::flushRows() {
    if (m_job->records)
        m_job->records->streamFlush();
}

void Connection::endRows() {
    flushRows();
    const bool ok = mysql_errno(m_mysql) == 0;
    if (!ok)
        takeError();
    MYSQL_RES* result = m_job->result;
    m_job->result = nullptr;
    freeResultAsync(result, [this, ok] {
        if (!ok)
            return finish(false);
        skipResults();
    });
}

void Connection::skipResults() {
    // A statement with more than one result keeps only the first; the rest is
    // read and dropped so that the connection is ready for the next statement.
    if (!mysql_more_results(m_mysql))
        return finish(mysql_errno(m_mysql) == 0);
    const int status = mysql_next_result_start(&m_intRet, m_mysql);
    m_wait->wait(
        m_mysql, status, [this](int ready) { return mysql_next_result_cont(&m_intRet, m_mysql, ready); },
        [this] {
            if (m_intRet > 0) {
                takeError();
                return finish(false);
            }
            MYSQL_RES* extra = mysql_use_result(m_mysql);
            if (!extra)
                return skipResults();
            freeResultAsync(extra, [this] { skipResults(); });
        });
}

void Connection::freeResultAsync(MYSQL_RES* result, std::function<void()> then) {
    if (!result)
        return then();
    // Freeing reads whatever rows are still on their way.
    const int status = mysql_free_result_start(result);
    m_wait->wait(
        m_mysql, status, [result](int ready) { return mysql_free_result_cont(result, ready); },
        [then] { then(); });
}

void Connection::withdraw(const RecordSet* records) {
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if ((*it)->owner == records) {
            m_queue.erase(it);
            return;
        }
    }
    if (!m_job || m_job->owner != records)
        return;
    m_job->records = nullptr;
    m_job->owner = nullptr;
    // Its rows are no longer wanted; the server stops sending them.
    if (m_job->sent && m_mysql)
        killQuery(mysql_thread_id(m_mysql));
}

void Connection::killQuery(unsigned long threadId) {
    auto* killer = new Connection();
    killer->setParent(this);
    killer->m_quiet = true;
    Settings settings = m_settings;
    // A thread id means something only on the server that gave it.
    settings.host = m_sessionHost;
    settings.port = m_sessionPort;
    settings.connectTimeoutSeconds = kKillTimeoutSeconds;
    settings.readTimeoutSeconds = kKillTimeoutSeconds;
    settings.writeTimeoutSeconds = kKillTimeoutSeconds;
    ++m_killsPending;
    auto over = [this, killer] {
        killer->deleteLater();
        --m_killsPending;
        schedulePump();
    };
    killer->openAsync(settings, {}, this, [killer, threadId, over](bool ok) {
        if (!ok)
            return over();
        killer->run(QStringLiteral("KILL QUERY %1").arg(threadId), killer, [over](bool) { over(); });
    });
}

void Connection::abandonAll(bool tellWaiting) {
    m_wait->stop();
    if (m_connecting) {
        mysql_close(m_connecting);
        m_connecting = nullptr;
    }
    std::unique_ptr<Job> current = std::move(m_job);
    if (current && current->result) {
        // The rows still on their way are not read: the session ends here.
        if (m_mysql)
            m_mysql->status = MYSQL_STATUS_READY;
        mysql_free_result(current->result);
        current->result = nullptr;
    }
    if (current && current->sent)
        closeHandle(); // the session is mid-statement; it cannot take another
    std::deque<std::unique_ptr<Job>> queued = std::move(m_queue);
    m_queue.clear();
    if (!tellWaiting)
        return;
    m_lastError = DbErrorText::notConnected();
    m_lastErrno = CR_SERVER_GONE_ERROR;
    if (current)
        deliver(std::move(current), false);
    for (auto& job : queued)
        deliver(std::move(job), false);
}
