#include "records/LookupConnection.h"

#include <QTimer>

LookupConnection::LookupConnection(Connection& records, QObject* parent)
    : QObject(parent), m_records(records), m_idle(new QTimer(this)) {
    m_idle->setSingleShot(true);
    m_idle->setInterval(kIdleMs);
    connect(m_idle, &QTimer::timeout, this, &LookupConnection::idle);
}

LookupConnection::~LookupConnection() = default;

void LookupConnection::setIdleInterval(int ms) {
    m_idle->setInterval(ms);
}

Connection& LookupConnection::use() {
    m_idle->start();
    if (!m_opened) {
        m_opened = true;
        const quint64 generation = ++m_generation;
        m_db.setPreferredAddress(m_records.lastGoodAddress());
        m_db.openAsync(m_records.settings(), m_records.sessionStatements(), this, [this, generation](bool ok) {
            // A failed open is tried again by the next lookup.
            if (!ok && generation == m_generation)
                m_opened = false;
        });
    }
    return m_db;
}

void LookupConnection::idle() {
    if (m_db.busy()) {
        m_idle->start(); // a lookup still runs or waits: unused only once it is done
        return;
    }
    if (!m_opened)
        return;
    m_opened = false;
    ++m_generation;
    m_db.close();
}
