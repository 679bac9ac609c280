/*
 * Splits a server field into host and port entries and orders them for trying, starting from the
 * address that worked last.
 */
#include "util/ServerAddresses.h"

#include <QStringList>

namespace {

// "host", "host:port", "[v6]:port", or a bare IPv6 address (more than one colon).
ServerAddresses::Address parseEntry(const QString& entry, int defaultPort) {
    int colon = -1;
    QString host = entry;
    if (entry.startsWith(u'[')) {
        const int close = entry.indexOf(u']');
        // Without a closing bracket the whole entry stays the host, with the default port.
        if (close > 0) {
            host = entry.mid(1, close - 1);
            if (close + 1 < entry.size() && entry.at(close + 1) == u':')
                colon = close + 1;
        }
    } else if (entry.count(u':') == 1) {
        colon = static_cast<int>(entry.indexOf(u':'));
        host = entry.left(colon);
    }
    if (colon >= 0) {
        bool ok = false;
        // An empty or non-numeric port, as in "host:" or "host:x", fails here.
        const int port = entry.mid(colon + 1).toInt(&ok);
        if (ok && port > 0 && port <= 65535)
            return {host, port};
        // Not a port: the whole entry goes to the library, which names the fault.
        return {entry, defaultPort};
    }
    return {host, defaultPort};
}

} // namespace

namespace ServerAddresses {

std::vector<Address> parse(const QString& field, int defaultPort) {
    std::vector<Address> addresses;
    if (!field.contains(u',')) {
        addresses.push_back(parseEntry(field, defaultPort));
        return addresses;
    }
    for (const QString& piece : field.split(u',')) {
        const QString entry = piece.trimmed();
        if (!entry.isEmpty())
            addresses.push_back(parseEntry(entry, defaultPort));
    }
    // A field of only commas and blanks still yields one entry with an empty host, so callers such
    // as firstHost can take front().
    if (addresses.empty())
        addresses.push_back({QString(), defaultPort});
    return addresses;
}

std::vector<int> tryOrder(int count, int lastGood) {
    std::vector<int> order;
    if (count <= 0)
        return order;
    // For example, count 3 and lastGood 2 give 2, 0, 1.
    const int start = lastGood >= 0 && lastGood < count ? lastGood : 0;
    for (int i = 0; i < count; ++i)
        order.push_back((start + i) % count);
    return order;
}

QString firstHost(const QString& field) {
    return parse(field, 0).front().host;
}

} // namespace ServerAddresses
