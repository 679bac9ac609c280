/*
 * Checks three things: how a comma-separated server field is parsed into host and port pairs with
 * a default port of 3306, the order in which parsed addresses are tried after one has worked, and
 * how the first host is taken from a field. Each check is data-driven: a _data slot fills named
 * columns row by row, and its partner slot fetches each row and compares it with the
 * ServerAddresses result. The QTest::toString specializations make failed comparisons of address
 * and index vectors print readable values.
 */
#include "util/ServerAddresses.h"

#include <QTest>

using namespace Qt::StringLiterals;
using ServerAddresses::Address;

// Registering both vector types lets them be data-table columns and be read back with QFETCH.
Q_DECLARE_METATYPE(std::vector<Address>)
Q_DECLARE_METATYPE(std::vector<int>)

namespace QTest {
// QTest calls this to print a vector when a QCOMPARE fails, and it frees the qstrdup copy itself,
// so returning it from the local QString is enough.
template <> char* toString(const std::vector<Address>& addresses) {
    QString text;
    for (const Address& a : addresses)
        text += u'<' + a.host + u">:"_s + QString::number(a.port) + u' ';
    return qstrdup(text.toUtf8().constData());
}
template <> char* toString(const std::vector<int>& order) {
    QString text;
    for (int i : order)
        text += QString::number(i) + u' ';
    return qstrdup(text.toUtf8().constData());
}
} // namespace QTest

class TestServerAddresses : public QObject {
    Q_OBJECT

private slots:
    void parse_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<std::vector<Address>>("addresses");
        QTest::newRow("one address, as today") << u"10.0.0.5"_s << std::vector<Address>{{u"10.0.0.5"_s, 3306}};
        QTest::newRow("one name, blanks kept as written")
            << u" db.example "_s << std::vector<Address>{{u" db.example "_s, 3306}};
        // An empty field still gives one address, with an empty host and the default port; so does
        // a field of only commas and blanks.
        QTest::newRow("empty, as today") << QString() << std::vector<Address>{{QString(), 3306}};
        QTest::newRow("one address with a port")
            << u"127.0.0.1:3307"_s << std::vector<Address>{{u"127.0.0.1"_s, 3307}};
        QTest::newRow("three, in written order")
            << u"10.0.0.5, 10.0.0.6 ,10.0.0.7"_s
            << std::vector<Address>{{u"10.0.0.5"_s, 3306}, {u"10.0.0.6"_s, 3306}, {u"10.0.0.7"_s, 3306}};
        QTest::newRow("ports per entry")
            << u"127.0.0.1:3307,127.0.0.1,127.0.0.1:3309"_s
            << std::vector<Address>{{u"127.0.0.1"_s, 3307}, {u"127.0.0.1"_s, 3306}, {u"127.0.0.1"_s, 3309}};
        QTest::newRow("empty entries skipped")
            << u",a,,b,"_s << std::vector<Address>{{u"a"_s, 3306}, {u"b"_s, 3306}};
        QTest::newRow("only commas") << u" , ,"_s << std::vector<Address>{{QString(), 3306}};
        QTest::newRow("IPv6 bare and bracketed")
            << u"fe80::1,[fe80::2]:3307,[::1]"_s
            << std::vector<Address>{{u"fe80::1"_s, 3306}, {u"fe80::2"_s, 3307}, {u"::1"_s, 3306}};
        // A non-numeric port, port 0 and 70000 all leave the entry whole as the host, with the
        // default port.
        QTest::newRow("not a port: left to the library")
            << u"a:x,b:0,c:70000"_s
            << std::vector<Address>{{u"a:x"_s, 3306}, {u"b:0"_s, 3306}, {u"c:70000"_s, 3306}};
    }
    void parse() {
        QFETCH(QString, field);
        QFETCH(std::vector<Address>, addresses);
        QCOMPARE(ServerAddresses::parse(field, 3306), addresses);
    }

    void tryOrder_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("lastGood");
        QTest::addColumn<std::vector<int>>("order");
        // The order starts at lastGood and wraps round, so 3 addresses with lastGood 1 give 1, 2,
        // 0. A lastGood of -1, or one past the end such as 5 of 2, gives plain order.
        QTest::newRow("none worked yet") << 3 << -1 << std::vector<int>{0, 1, 2};
        QTest::newRow("the first worked") << 3 << 0 << std::vector<int>{0, 1, 2};
        QTest::newRow("the second worked") << 3 << 1 << std::vector<int>{1, 2, 0};
        QTest::newRow("the last worked") << 3 << 2 << std::vector<int>{2, 0, 1};
        QTest::newRow("stale position") << 2 << 5 << std::vector<int>{0, 1};
        QTest::newRow("one address") << 1 << 0 << std::vector<int>{0};
        QTest::newRow("no address") << 0 << 0 << std::vector<int>{};
    }
    void tryOrder() {
        QFETCH(int, count);
        QFETCH(int, lastGood);
        QFETCH(std::vector<int>, order);
        QCOMPARE(ServerAddresses::tryOrder(count, lastGood), order);
    }

    void firstHost_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("host");
        QTest::newRow("one") << u"10.0.0.5"_s << u"10.0.0.5"_s;
        QTest::newRow("list") << u"10.0.0.5:3307, 10.0.0.6"_s << u"10.0.0.5"_s;
        QTest::newRow("IPv6 with port") << u"[fe80::2]:3307,b"_s << u"fe80::2"_s;
    }
    void firstHost() {
        QFETCH(QString, field);
        QFETCH(QString, host);
        QCOMPARE(ServerAddresses::firstHost(field), host);
    }
};

QTEST_MAIN(TestServerAddresses)
#include "test_server_addresses.moc"
