#pragma once

#include <QHostAddress>
#include <QTcpServer>

// A port on 127.0.0.1 that nothing listens on, for servers that must be unreachable.
inline int closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}
