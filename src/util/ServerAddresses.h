#pragma once

#include <QString>

#include <vector>

// The company server's address as the directory gives it: one address, or
// several separated by commas for a cluster of database servers holding the
// same company database ("10.0.0.5,10.0.0.6,10.0.0.7"). An entry may name its
// port ("10.0.0.6:3307", "[fe80::1]:3307"); otherwise the default port is used.
namespace ServerAddresses {

struct Address {
    QString host;
    int port = 0;
    bool operator==(const Address&) const = default;
};

// The entries in their written order. Blanks around an entry and empty
// entries are ignored. A text without a comma is one address taken exactly
// as written, as before lists existed (only a trailing ":port" is read).
std::vector<Address> parse(const QString& field, int defaultPort);

// The positions of `count` addresses in the order to try them: the one that
// worked last first, then the ones after it, wrapping round. A `lastGood`
// outside 0..count-1 starts with the first.
std::vector<int> tryOrder(int count, int lastGood);

// The host of the first address: the phone link's relay runs beside the
// first database server.
QString firstHost(const QString& field);

} // namespace ServerAddresses
