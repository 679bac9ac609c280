#pragma once

#include <QObject>
#include <QString>

#include <memory>

class Connection;
class RecordSet;

// The outcome of looking an agent up in the directory database.
struct DirectoryAnswer {
    enum Outcome { Found, NotFound, Failed } outcome = Failed;
    QString ip;        // the company server's address, when found
    QString shownText; // what to show on failure: the statement with the password masked
};

// Looks an agent up in the directory database beside the window: connects,
// looks the ID and password up (both escaped, compared exactly as typed) and
// disconnects in every case. The phone number is not part of the lookup, but
// like the ID and password it is refused (NotFound, before connecting) when
// code page 949 cannot carry it.
class DirectoryLookup : public QObject {
    Q_OBJECT
public:
    explicit DirectoryLookup(QObject* parent = nullptr);
    ~DirectoryLookup() override;

    // Starts a lookup; answered() follows once, never inside this call. A
    // lookup still under way is dropped first.
    void start(const QString& id, const QString& password, const QString& phone);
    // Drops the lookup under way: its connection closes at once and no answer follows.
    void cancel();
    bool isRunning() const { return m_running; }

signals:
    void answered(const DirectoryAnswer& answer);

private:
    void finish(const DirectoryAnswer& answer);

    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<RecordSet> m_lookup;
    QString m_masked;
    bool m_running = false;
    int m_attempt = 0; // answers of dropped attempts are ignored
};
