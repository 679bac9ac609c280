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

bool holdsToday(QDate from, QDate to) {
    const QDate today = QDate::currentDate();
    return from <= today && today <= to;
}

const QStringList kNotes = {u""_s, u"부재중. 내일 오전 재통화 예정."_s, u"요금제 변경 문의, 안내 완료."_s,
                            u"관심 없다고 하심."_s, u"가입 완료. 설치일 확인 필요."_s};

// Runs `then` once `count` answers are in.
std::function<void(bool)> afterAll(int count, std::function<void()> then) {
    auto remaining = std::make_shared<int>(count);
    return [remaining, then = std::move(then)](bool) {
        if (--*remaining == 0)
            then();
    };
}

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

SimAgent::SimAgent(const AgentSetup& setup, LoadStats& stats, PhoneSide& phone)
    : m_setup(setup), m_stats(stats), m_phone(phone), m_called(m_c1), m_ring(m_c1), m_sms(m_c1), m_temp(m_c1),
      m_phoneList(m_c1), m_groups(m_c1), m_bookCheck(m_c1), m_past(setup.lookupConnection ? m_c2 : m_c1),
      m_history(setup.lookupConnection ? m_c2 : m_c1), m_tally(setup.lookupConnection ? m_c2 : m_c1),
      m_screen(u"G%1"_s.arg(setup.account, 4, 10, QLatin1Char('0')), QDate::currentDate()), m_rng(setup.seed) {
    connect(&m_lookup, &DirectoryLookup::answered, this, [this](const DirectoryAnswer& answer) {
        // The address comes from the run's server list, not from the directory
        // row, so that one directory serves every layout of servers.
        booked(u"sign-in lookup"_s, m_lookupStarted, answer.outcome == DirectoryAnswer::Found, answer.shownText);
        connectDb();
    });
}

QString SimAgent::agentTag() const {
    // The user code, and which console when two share it, so that every row
    // the run writes has a name of its own.
    return m_setup.account == m_setup.index ? m_screen.ucode : u"%1-%2"_s.arg(m_screen.ucode).arg(m_setup.index);
}

double SimAgent::draw(double mean) {
    std::exponential_distribution<double> d(1.0 / mean);
    return d(m_rng);
}

int SimAgent::percent() {
    std::uniform_int_distribution<int> pick(0, 99);
    return pick(m_rng);
}

QString SimAgent::customerNumber() {
    // Nine in ten are customers of the company's past (the numbers the seed
    // gives its 2,500,000 customers), one in ten a number never seen.
    if (percent() < 90) {
        std::uniform_int_distribution<int> customer(0, 2499999);
        return u"010%1"_s.arg(customer(m_rng) * 39 + 1000000, 8, 10, QLatin1Char('0'));
    }
    std::uniform_int_distribution<int> digits(0, 99999999);
    return u"011%1"_s.arg(digits(m_rng), 8, 10, QLatin1Char('0'));
}

void SimAgent::start(int delayMs, qint64 stopAt) {
    m_idle = false;
    m_stopAt = stopAt;
    if (m_setup.bookEveryMs > 0)
        m_nextBookAt = static_cast<qint64>(draw(m_setup.bookEveryMs));
    QTimer::singleShot(delayMs, this, [this] { signIn(); });
}

void SimAgent::signIn() {
    m_lookupStarted = m_stats.preciseMs();
    const QString number = u"%1"_s.arg(m_setup.account, 4, 10, QLatin1Char('0'));
    m_lookup.start(u"agent"_s + number, u"pw"_s + number, u"0109000"_s + number);
}

void SimAgent::connectDb() {
    const double started = m_stats.preciseMs();
    const auto connected = [this, started](bool ok) {
        booked(u"connect + session"_s, started, ok, m_c1.lastError());
        if (!ok) {
            m_idle = true;
            return;
        }
        queryAll();
    };
    if (!m_setup.lookupConnection)
        return connectCompanyAsync(m_c1, m_setup.servers, this, connected);
    auto both = std::make_shared<int>(2);
    auto allOk = std::make_shared<bool>(true);
    const auto one = [both, allOk, connected](bool ok) {
        *allOk = *allOk && ok;
        if (--*both == 0)
            connected(*allOk);
    };
    connectCompanyAsync(m_c1, m_setup.servers, this, one);
    connectCompanyAsync(m_c2, m_setup.servers, this, one);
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
    // As after the phone's sign-in answer: the three views, yesterday to
    // today, and the tally.
    const auto done = afterAll(4, [this] { next(); });
    load(m_called, ConsoleStatements::calledView(escape(), m_screen), u"view called (login)"_s, done);
    load(m_ring, ConsoleStatements::ringView(escape(), m_screen), u"view ring (login)"_s, done);
    load(m_sms, ConsoleStatements::smsView(escape(), m_screen), u"view sms (login)"_s, done);
    load(m_tally, ConsoleStatements::todayTally(escape(), m_screen), u"tally (login)"_s, done);
}

void SimAgent::next() {
    const auto think = static_cast<qint64>(draw(m_setup.thinkMeanMs));
    // The day is over when the next action would start after its end.
    if (m_stats.now() + think >= m_stopAt) {
        m_idle = true;
        return;
    }
    QTimer::singleShot(static_cast<int>(think), this, [this] { act(); });
}

void SimAgent::act() {
    if (m_stats.now() >= m_stopAt) {
        m_idle = true;
        return;
    }
    if (m_nextBookAt > 0 && m_stats.now() >= m_nextBookAt) {
        m_nextBookAt = m_stats.now() + static_cast<qint64>(draw(m_setup.bookEveryMs));
        return contactBook();
    }
    // Most of the day is calls; now and then a correction, an incoming call or
    // message, another period, a sort, a number typed by hand.
    const int p = percent();
    if (p < 60)
        return call();
    if (p < 70)
        return editResult();
    if (p < 78)
        return incoming(false);
    if (p < 85)
        return incoming(true);
    if (p < 90)
        return otherPeriod();
    if (p < 95)
        return headerSort();
    typedNumber();
}

void SimAgent::lookUpNumber(const QString& number, int historyPercent, const QString& how, Then then) {
    // The line under the customer fields; a click on it opens the number's history.
    load(m_past, ConsoleStatements::pastLine(escape(), m_screen, number), u"past line ("_s + how + u')',
         [this, number, historyPercent, then](bool ok) {
             m_past.close();
             if (!ok || percent() >= historyPercent)
                 return then(ok);
             load(m_history, ConsoleStatements::numberHistory(escape(), m_screen, number), u"number history"_s,
                  [this, then](bool shown) {
                      m_history.close();
                      then(shown);
                  });
         });
}

void SimAgent::call() {
    // The phone pushes the customer: the console looks the number up. The
    // call is made; the phone side writes its row as the relay does and
    // reports "updateresult": the console reads the outgoing view on screen
    // again and its tally.
    const QString number = customerNumber();
    lookUpNumber(number, 10, u"pushed customer"_s, [this, number](bool) {
        Connection& relay = m_phone.connectionFor(m_setup.index);
        const QDateTime at = QDateTime::currentDateTime();
        std::uniform_int_distribution<int> seconds(0, 600);
        std::uniform_int_distribution<int> result(1, 6);
        const QString note = kNotes.at(static_cast<int>(m_rng() % static_cast<unsigned>(kNotes.size())));
        const QString sql =
            u"INSERT INTO called (ucode, date, time, number, calltime, recfile, result, note) "
            "VALUES (%1, '%2', '%3', %4, %5, %6, %7, %8)"_s.arg(
                quoted(relay, m_screen.ucode), at.date().toString(Qt::ISODate), at.time().toString(u"HH:mm:ss"_s),
                quoted(relay, number), QString::number(seconds(m_rng)),
                quoted(relay, u"%1_%2_%3.wav"_s.arg(m_setup.runTag, agentTag()).arg(++m_calls)),
                QString::number(result(m_rng)), quoted(relay, note));
        const double started = m_stats.preciseMs();
        relay.run(sql, this, [this, &relay, started](bool ok) {
            booked(u"phone: insert called"_s, started, ok, relay.lastError());
            m_phone.counted(u"called"_s, ok);
            afterCall(static_cast<qint64>(ok ? relay.lastInsertId() : 0));
        });
    });
}

void SimAgent::afterCall(qint64 id) {
    const bool onScreen = holdsToday(m_screen.calledFrom, m_screen.calledTo);
    const auto done = afterAll(onScreen ? 2 : 1, [this] { next(); });
    load(m_tally, ConsoleStatements::todayTally(escape(), m_screen), u"tally (after a call)"_s, done);
    if (!onScreen)
        return;
    load(m_called, ConsoleStatements::calledView(escape(), m_screen), u"view called (on screen, after a call)"_s,
         [this, id, done](bool shown) {
             // On a cluster the agent's server may not have applied the
             // phone side's row yet when the view runs.
             if (shown && id > 0)
                 m_stats.counted(hasId(m_called, id) ? u"new call shown by the view after it"_s
                                                     : u"new call missing from the view after it"_s);
             done(shown);
         });
}

void SimAgent::editResult() {
    // The result edit of a row of the outgoing view, then the view read again.
    if (m_called.rowCount() == 0)
        return call();
    std::uniform_int_distribution<int> row(0, m_called.rowCount() - 1);
    const int id = static_cast<int>(m_called.intValue(row(m_rng), m_called.columnIndex(u"Id"_s)));
    std::uniform_int_distribution<int> result(1, 6);
    const auto sql = Statements::updateCalled(escape(), id, result(m_rng),
                                              u"결과 수정: 재통화 약속 %1"_s.arg(m_rng() % 1000));
    change(*sql, u"update called"_s, [this](bool) {
        load(m_called, QString(), u"view called (after an edit)"_s, [this](bool) { next(); });
    });
}

void SimAgent::incoming(bool message) {
    // The phone side writes the row and reports it; the console reads that
    // view again when its period on screen holds today (the tab's badge).
    Connection& relay = m_phone.connectionFor(m_setup.index);
    const QDateTime at = QDateTime::currentDateTime();
    // A number of its own per row, so that the row check can find doubles.
    const QString number =
        quoted(relay, u"070%1%2"_s.arg(m_setup.index, 4, 10, QLatin1Char('0')).arg(++m_incoming, 4, 10, QLatin1Char('0')));
    const QString table = message ? u"sms"_s : u"ring"_s;
    const QString sql =
        message ? u"INSERT INTO sms (ucode, date, time, number, content, done) VALUES (%1, '%2', '%3', %4, %5, 0)"_s.arg(
                      quoted(relay, m_screen.ucode), at.date().toString(Qt::ISODate),
                      at.time().toString(u"HH:mm:ss"_s), number,
                      quoted(relay, u"%1 통화 가능하신 시간 알려주세요."_s.arg(m_setup.runTag)))
                : u"INSERT INTO ring (ucode, date, time, number) VALUES (%1, '%2', '%3', %4)"_s.arg(
                      quoted(relay, m_screen.ucode), at.date().toString(Qt::ISODate),
                      at.time().toString(u"HH:mm:ss"_s), number);
    const double started = m_stats.preciseMs();
    relay.run(sql, this, [this, &relay, started, table, message](bool ok) {
        booked(u"phone: insert "_s + table, started, ok, relay.lastError());
        m_phone.counted(table, ok);
        if (message && holdsToday(m_screen.smsFrom, m_screen.smsTo))
            return load(m_sms, ConsoleStatements::smsView(escape(), m_screen), u"view sms (badge)"_s,
                        [this](bool) { next(); });
        if (!message && holdsToday(m_screen.ringFrom, m_screen.ringTo))
            return load(m_ring, ConsoleStatements::ringView(escape(), m_screen), u"view ring (badge)"_s,
                        [this](bool) { next(); });
        next();
    });
}

void SimAgent::otherPeriod() {
    // A preset chosen in one of the three period boxes (mostly the outgoing
    // calls'); the view runs for it, and the period stays on screen.
    static const int presets[] = {0, 0, 1, 3, 5};
    const int preset = presets[m_rng() % std::size(presets)];
    const int p = percent();
    const int view = p < 60 ? 0 : p < 80 ? 1 : 2;
    load(m_temp, Statements::periodPreset(preset), u"period preset"_s, [this, view](bool ok) {
        if (!ok || m_temp.rowCount() == 0)
            return next();
        const QDate from = m_temp.dateValue(0, m_temp.columnIndex(u"begindate"_s));
        const QDate to = m_temp.dateValue(0, m_temp.columnIndex(u"enddate"_s));
        m_temp.close();
        if (view == 0) {
            m_screen.calledFrom = from;
            m_screen.calledTo = to;
            return load(m_called, ConsoleStatements::calledView(escape(), m_screen), u"view called (new period)"_s,
                        [this](bool) { next(); });
        }
        if (view == 1) {
            m_screen.ringFrom = from;
            m_screen.ringTo = to;
            return load(m_ring, ConsoleStatements::ringView(escape(), m_screen), u"view ring (new period)"_s,
                        [this](bool) { next(); });
        }
        m_screen.smsFrom = from;
        m_screen.smsTo = to;
        load(m_sms, ConsoleStatements::smsView(escape(), m_screen), u"view sms (new period)"_s,
             [this](bool) { next(); });
    });
}

void SimAgent::headerSort() {
    // A click on a header of the outgoing view: sorted on the server.
    const int columns = static_cast<int>(ConsoleStatements::calledColumnFields().size());
    ConsoleStatements::calledHeaderClick(m_screen, static_cast<int>(m_rng() % static_cast<unsigned>(columns)));
    load(m_called, ConsoleStatements::calledView(escape(), m_screen), u"view called (header sort)"_s,
         [this](bool) { next(); });
}

void SimAgent::typedNumber() {
    lookUpNumber(customerNumber(), 30, u"typed number"_s, [this](bool) { next(); });
}

void SimAgent::contactBook() {
    // The window opens sorted by Id; whose book it is was asked once per session.
    m_screen.bookSort = {};
    if (m_checkedSession != 0 && m_checkedSession == m_c1.sessionNumber()) {
        load(m_phoneList, ConsoleStatements::bookList(escape(), m_screen), u"contact book (opening)"_s,
             [this](bool ok) { ok ? bookListed() : closeBook(); });
        return;
    }
    load(m_bookCheck, ConsoleStatements::bookCheck(), u"contact book: ucode column"_s, [this](bool ok) {
        if (!ok)
            return closeBook();
        m_screen.ownBooks = m_bookCheck.rowCount() == 1 && m_bookCheck.intValue(0, 0) > 0;
        m_checkedSession = m_c1.sessionNumber();
        m_bookCheck.close();
        contactBook();
    });
}

void SimAgent::bookListed() {
    // The driver lets the rows go at once (the console keeps them while the
    // window is open); what the server does is the same.
    m_phoneList.close();
    const int p = percent();
    if (p < 30) {
        const int columns = static_cast<int>(ConsoleStatements::bookColumnFields().size());
        ConsoleStatements::bookHeaderClick(m_screen, 1 + static_cast<int>(m_rng() % static_cast<unsigned>(columns - 1)));
        load(m_phoneList, ConsoleStatements::bookList(escape(), m_screen), u"contact book (header sort)"_s,
             [this](bool) { closeBook(); });
        return;
    }
    if (p >= 60)
        return closeBook();
    // The editor: groups read, a contact added, the book read again.
    load(m_groups, Statements::groupList(), u"group list"_s, [this](bool) {
        m_groups.close();
        Statements::Contact contact;
        contact.number = u"0107777%1"_s.arg(m_setup.index, 4, 10, QLatin1Char('0'));
        contact.name = u"신규 고객"_s;
        contact.grName = u"신규상담"_s;
        contact.address = u"서울 중구 세종대로 110"_s;
        contact.note = u"%1_%2_%3"_s.arg(m_setup.runTag, agentTag()).arg(m_bookInserts + m_bookInsertsFailed);
        change(Statements::insertPhone(escape(), contact, ConsoleStatements::book(escape(), m_screen)),
               u"insert contact"_s, [this](bool added) {
                   ++(added ? m_bookInserts : m_bookInsertsFailed);
                   load(m_phoneList, ConsoleStatements::bookList(escape(), m_screen),
                        u"contact book (after an add)"_s, [this](bool) { closeBook(); });
               });
    });
}

void SimAgent::closeBook() {
    m_phoneList.close();
    next();
}
