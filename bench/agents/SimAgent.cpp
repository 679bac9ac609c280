#include "SimAgent.h"

#include "LoadStats.h"
#include "records/Statements.h"

#include <QDateTime>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

QString quoted(const Connection& c, const QString& text) {
    return u'\'' + c.escape(text) + u'\'';
}

bool hasId(const RecordSet& rs, qint64 id) {
    const int column = rs.columnIndex(QStringLiteral("Id"));
    for (int row = rs.rowCount() - 1; row >= 0; --row) {
        if (rs.intValue(row, column) == id)
            return true;
    }
    return false;
}

const QStringList kNotes = {u""_s, u"부재중. 내일 오전 재통화 예정."_s, u"요금제 변경 문의, 안내 완료."_s,
                            u"관심 없다고 하심."_s, u"가입 완료. 설치일 확인 필요."_s};

} // namespace

PhoneSide::PhoneSide(const QStringList& serverLists, int connections, LoadStats& stats)
    : m_serverLists(serverLists), m_stats(stats) {
    for (int i = 0; i < connections; ++i)
        m_connections.push_back(std::make_unique<Connection>());
}

void PhoneSide::openAll(std::function<void(bool)> done) {
    auto remaining = std::make_shared<int>(static_cast<int>(m_connections.size()));
    auto allOk = std::make_shared<bool>(true);
    for (std::size_t i = 0; i < m_connections.size(); ++i) {
        Connection::Settings settings =
            Connection::companySettings(m_serverLists.at(static_cast<int>(i) % m_serverLists.size()));
        m_connections[i]->openAsync(settings, Statements::sessionStatements(), this,
                                    [this, i, remaining, allOk, done](bool ok) {
                                        if (!ok) {
                                            *allOk = false;
                                            m_stats.failed(u"phone side connect"_s, m_connections[i]->lastError());
                                        }
                                        if (--*remaining == 0)
                                            done(*allOk);
                                    });
    }
}

void BookGate::enter(std::function<void()> go) {
    if (m_free > 0) {
        --m_free;
        go();
        return;
    }
    m_waiting.push_back(std::move(go));
}

void BookGate::leave() {
    if (m_waiting.empty()) {
        ++m_free;
        return;
    }
    auto go = std::move(m_waiting.front());
    m_waiting.pop_front();
    QTimer::singleShot(0, [go = std::move(go)] { go(); });
}

SimAgent::SimAgent(const AgentSetup& setup, LoadStats& stats, PhoneSide& phone, BookGate& books)
    : m_setup(setup), m_stats(stats), m_phone(phone), m_books(books), m_called(m_c1), m_ring(m_c1), m_sms(m_c1),
      m_temp(m_c1), m_phoneList(m_c1), m_groups(m_c1), m_rng(setup.seed) {
    connect(&m_lookup, &DirectoryLookup::answered, this, [this](const DirectoryAnswer& answer) {
        // The address comes from the run's server list, not from the directory
        // row, so that one directory serves every layout of servers.
        booked(u"sign-in lookup"_s, m_lookupStarted, answer.outcome == DirectoryAnswer::Found, answer.shownText);
        connectDb();
    });
}

QString SimAgent::ucode() const {
    return u"G%1"_s.arg(m_setup.index, 4, 10, QLatin1Char('0'));
}

double SimAgent::draw(double mean) {
    std::exponential_distribution<double> d(1.0 / mean);
    return d(m_rng);
}

void SimAgent::start(int delayMs) {
    m_idle = false;
    if (m_setup.bookEveryMs > 0)
        m_nextBookAt = static_cast<qint64>(draw(m_setup.bookEveryMs));
    QTimer::singleShot(delayMs, this, [this] { signIn(); });
}

void SimAgent::signIn() {
    m_lookupStarted = m_stats.preciseMs();
    const QString number = u"%1"_s.arg(m_setup.index, 4, 10, QLatin1Char('0'));
    m_lookup.start(u"agent"_s + number, u"pw"_s + number, u"0109000"_s + number);
}

void SimAgent::connectDb() {
    const double started = m_stats.preciseMs();
    connectCompanyAsync(m_c1, m_setup.servers, this, [this, started](bool ok) {
        booked(u"connect + session"_s, started, ok, m_c1.lastError());
        if (!ok) {
            m_idle = true;
            return;
        }
        queryAll();
    });
}

void SimAgent::booked(const QString& kind, double startedAt, bool ok, const QString& error) {
    const double now = m_stats.preciseMs();
    if (ok) {
        m_stats.succeeded(kind, now - startedAt);
        m_stats.mark(static_cast<qint64>(now));
        if (m_failingSince >= 0) {
            m_stats.cutOff(now - m_failingSince);
            m_failingSince = -1;
        }
        return;
    }
    m_stats.failed(kind, error);
    if (m_failingSince < 0)
        m_failingSince = startedAt;
}

void SimAgent::load(RecordSet& rs, const QString& sql, const QString& kind, Then then) {
    const double started = m_stats.preciseMs();
    connect(
        &rs, &RecordSet::completed, this,
        [this, &rs, kind, started, then](bool ok) {
            booked(kind, started, ok, rs.lastError());
            then(ok);
        },
        Qt::SingleShotConnection);
    if (sql.isEmpty()) {
        rs.reload();
        return;
    }
    rs.setSql(sql);
    rs.load();
}

void SimAgent::change(const QString& sql, const QString& kind, Then then) {
    const double started = m_stats.preciseMs();
    m_c1.run(sql, this, [this, kind, started, then](bool ok) {
        booked(kind, started, ok, m_c1.lastError());
        then(ok);
    });
}

void SimAgent::queryAll() {
    // As after the phone's sign-in answer: the three views, yesterday to today.
    const auto escape = Statements::escaperFor(m_c1);
    const QDate today = QDate::currentDate();
    const QDate yesterday = today.addDays(-1);
    auto remaining = std::make_shared<int>(3);
    auto done = [this, remaining](bool) {
        if (--*remaining == 0)
            next();
    };
    load(m_called, Statements::calledView(escape, ucode(), yesterday, today, 0, u"Id"_s, QString()),
         u"view called (login)"_s, done);
    load(m_ring, Statements::ringView(escape, ucode(), yesterday, today), u"view ring (login)"_s, done);
    load(m_sms, Statements::smsView(escape, ucode(), yesterday, today), u"view sms (login)"_s, done);
}

void SimAgent::next() {
    const auto think = static_cast<qint64>(draw(m_setup.thinkMeanMs));
    // The day is over when the next action would start after its end.
    if (m_stats.now() + think >= m_setup.stopAt) {
        m_idle = true;
        return;
    }
    QTimer::singleShot(static_cast<int>(think), this, [this] { act(); });
}

void SimAgent::act() {
    if (m_stats.now() >= m_setup.stopAt) {
        m_idle = true;
        return;
    }
    if (m_nextBookAt > 0 && m_stats.now() >= m_nextBookAt) {
        m_nextBookAt = m_stats.now() + static_cast<qint64>(draw(m_setup.bookEveryMs));
        return contactBook();
    }
    // Most of the day is calls; now and then a correction, an incoming call or
    // message, or a look at another period.
    std::uniform_int_distribution<int> pick(0, 99);
    const int p = pick(m_rng);
    if (p < 65)
        return call();
    if (p < 75)
        return editResult();
    if (p < 85)
        return incoming(false);
    if (p < 95)
        return incoming(true);
    otherPeriod();
}

void SimAgent::call() {
    // The phone side writes the finished call as the relay does, then the
    // console re-runs the outgoing view for today (its "updateresult").
    Connection& relay = m_phone.connectionFor(m_setup.index);
    const QDateTime at = QDateTime::currentDateTime();
    std::uniform_int_distribution<int> digits(0, 99999999);
    std::uniform_int_distribution<int> seconds(0, 600);
    std::uniform_int_distribution<int> result(1, 6);
    const QString note = kNotes.at(static_cast<int>(m_rng() % static_cast<unsigned>(kNotes.size())));
    const QString sql =
        u"INSERT INTO called (ucode, date, time, number, calltime, recfile, result, note) "
        "VALUES (%1, '%2', '%3', %4, %5, %6, %7, %8)"_s.arg(
            quoted(relay, ucode()), at.date().toString(Qt::ISODate), at.time().toString(u"HH:mm:ss"_s),
            quoted(relay, u"010%1"_s.arg(digits(m_rng), 8, 10, QLatin1Char('0'))), QString::number(seconds(m_rng)),
            quoted(relay, u"%1_%2_%3.wav"_s.arg(m_setup.runTag, ucode()).arg(++m_calls)),
            QString::number(result(m_rng)), quoted(relay, note));
    const double started = m_stats.preciseMs();
    relay.run(sql, this, [this, &relay, started](bool ok) {
        booked(u"phone: insert called"_s, started, ok, relay.lastError());
        m_phone.counted(u"called"_s, ok);
        const auto id = static_cast<qint64>(ok ? relay.lastInsertId() : 0);
        const QDate today = QDate::currentDate();
        load(m_called,
             Statements::calledView(Statements::escaperFor(m_c1), ucode(), today, today, 0, u"Id"_s, QString()),
             u"view called (today)"_s, [this, id](bool shown) {
                 // On a cluster the agent's server may not have applied the
                 // phone side's row yet when the view runs.
                 if (shown && id > 0)
                     m_stats.counted(hasId(m_called, id) ? u"new call shown by the view after it"_s
                                                         : u"new call missing from the view after it"_s);
                 next();
             });
    });
}

void SimAgent::editResult() {
    // The result edit of a row of the outgoing view, then the view refreshed.
    if (m_called.rowCount() == 0)
        return call();
    std::uniform_int_distribution<int> row(0, m_called.rowCount() - 1);
    const int id = static_cast<int>(m_called.intValue(row(m_rng), m_called.columnIndex(u"Id"_s)));
    std::uniform_int_distribution<int> result(1, 6);
    const auto sql = Statements::updateCalled(Statements::escaperFor(m_c1), id, result(m_rng),
                                              u"결과 수정: 재통화 약속 %1"_s.arg(m_rng() % 1000));
    change(*sql, u"update called"_s, [this](bool) {
        load(m_called, QString(), u"view called (refresh)"_s, [this](bool) { next(); });
    });
}

void SimAgent::incoming(bool message) {
    Connection& relay = m_phone.connectionFor(m_setup.index);
    const QDateTime at = QDateTime::currentDateTime();
    std::uniform_int_distribution<int> digits(0, 99999999);
    const QString number = quoted(relay, u"010%1"_s.arg(digits(m_rng), 8, 10, QLatin1Char('0')));
    const QString table = message ? u"sms"_s : u"ring"_s;
    const QString sql =
        message ? u"INSERT INTO sms (ucode, date, time, number, content, done) VALUES (%1, '%2', '%3', %4, %5, 0)"_s.arg(
                      quoted(relay, ucode()), at.date().toString(Qt::ISODate), at.time().toString(u"HH:mm:ss"_s),
                      number, quoted(relay, u"통화 가능하신 시간 알려주세요."_s))
                : u"INSERT INTO ring (ucode, date, time, number) VALUES (%1, '%2', '%3', %4)"_s.arg(
                      quoted(relay, ucode()), at.date().toString(Qt::ISODate), at.time().toString(u"HH:mm:ss"_s),
                      number);
    const double started = m_stats.preciseMs();
    relay.run(sql, this, [this, &relay, started, table, message](bool ok) {
        booked(u"phone: insert "_s + table, started, ok, relay.lastError());
        m_phone.counted(table, ok);
        const QDate today = QDate::currentDate();
        const auto escape = Statements::escaperFor(m_c1);
        if (message)
            load(m_sms, Statements::smsView(escape, ucode(), today, today), u"view sms (today)"_s,
                 [this](bool) { next(); });
        else
            load(m_ring, Statements::ringView(escape, ucode(), today, today), u"view ring (today)"_s,
                 [this](bool) { next(); });
    });
}

void SimAgent::otherPeriod() {
    // A period preset (this week or this month) and the outgoing view for it.
    const int preset = (m_rng() % 2) == 0 ? 3 : 5;
    load(m_temp, Statements::periodPreset(preset), u"period preset"_s, [this, preset](bool ok) {
        if (!ok || m_temp.rowCount() == 0)
            return next();
        const QDate from = m_temp.dateValue(0, m_temp.columnIndex(u"begindate"_s));
        const QDate to = m_temp.dateValue(0, m_temp.columnIndex(u"enddate"_s));
        load(m_called,
             Statements::calledView(Statements::escaperFor(m_c1), ucode(), from, to, 0, u"Id"_s, QString()),
             preset == 3 ? u"view called (this week)"_s : u"view called (this month)"_s, [this](bool) { next(); });
    });
}

void SimAgent::contactBook() {
    const double asked = m_stats.preciseMs();
    m_books.enter([this, asked] {
        const double started = m_stats.preciseMs();
        connect(
            &m_phoneList, &RecordSet::completed, this,
            [this, asked, started](bool ok) {
                booked(u"contact book (after the wait for a slot)"_s, started, ok, m_phoneList.lastError());
                booked(u"contact book"_s, asked, ok, m_phoneList.lastError());
                if (!ok || (m_rng() % 2) == 0)
                    return closeBook();
                // The editor: groups read, a contact added, the book read again.
                load(m_groups, Statements::groupList(), u"group list"_s, [this](bool) {
                    const auto escape = Statements::escaperFor(m_c1);
                    Statements::Contact contact;
                    contact.number = u"0107777%1"_s.arg(m_setup.index, 4, 10, QLatin1Char('0'));
                    contact.name = u"신규 고객"_s;
                    contact.grName = u"신규상담"_s;
                    contact.address = u"서울 중구 세종대로 110"_s;
                    contact.note = u"%1_%2_%3"_s.arg(m_setup.runTag, ucode()).arg(m_bookInserts + m_bookInsertsFailed);
                    change(Statements::insertPhone(escape, contact), u"insert contact"_s, [this](bool added) {
                        ++(added ? m_bookInserts : m_bookInsertsFailed);
                        load(m_phoneList, QString(), u"contact book (read again)"_s, [this](bool) { closeBook(); });
                    });
                });
            },
            Qt::SingleShotConnection);
        m_phoneList.setSql(Statements::phoneList(u"Id"_s, QString()));
        m_phoneList.load();
    });
}

void SimAgent::closeBook() {
    // The window closes: its rows go.
    m_phoneList.close();
    m_groups.close();
    m_books.leave();
    next();
}
