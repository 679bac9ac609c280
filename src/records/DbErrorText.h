#pragma once

#include <QString>

// The Korean texts the agent sees when a database step fails. A server error
// keeps its number and the server's own words in brackets after a Korean
// sentence, for whoever looks after the server.
namespace DbErrorText {

QString notConnected();
QString outOfMemory();
QString fromServer(unsigned int code, const QString& serverText);
// The CA file named for TLS cannot be read.
QString unreadableCa(const QString& path);
// True for an error that means an encrypted session could not be had: the
// server offers no TLS, its certificate or name does not verify, or it takes
// only TLS sessions and was asked for a clear one.
bool isTlsRefusal(unsigned int code);

} // namespace DbErrorText
