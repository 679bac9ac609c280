#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class Connection;

// A customer the phone pushes to the console: the number and four texts.
struct SimCustomer {
    QString number;
    QStringList info; // four texts
};

// One call as the phone side records it in the company database.
struct SimCallRow {
    QString ucode;
    QDateTime startedAt; // when the phone went off hook
    QString number;      // digits only
    int talkSeconds = 0;
    int result = 0;
    QString note;
};

// The company database as the phone side uses it: customers to push, and the
// rows it writes for calls, incoming calls and incoming messages. Without a
// database (port 0, or the server unreachable) it pushes a built-in list and
// writes nothing.
class SimStore {
public:
    SimStore();
    ~SimStore();
    SimStore(const SimStore&) = delete;
    SimStore& operator=(const SimStore&) = delete;

    // Opens the company database (account of the console); false when it is
    // unreachable, with lastError() telling why.
    bool open(const QString& host, int port);
    bool isOpen() const;
    QString lastError() const { return m_lastError; }

    // The next customer, cycling through the contact book (or the built-in list).
    SimCustomer nextCustomer();
    static QList<SimCustomer> builtInCustomers();

    // Each returns false (and sets lastError) when nothing was written.
    bool writeCall(const SimCallRow& row);
    bool writeRing(const QString& ucode, const QDateTime& at, const QString& number);
    bool writeSms(const QString& ucode, const QDateTime& at, const QString& number, const QString& content);

    // The recording's file name the phone gives a talked call.
    static QString recordingName(const SimCallRow& row);

private:
    bool run(const QString& sql, const QStringList& typedTexts);
    void loadCustomers();

    std::unique_ptr<Connection> m_db;
    QList<SimCustomer> m_customers;
    int m_next = 0;
    QString m_lastError;
};
