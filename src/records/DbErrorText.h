#pragma once

#include <QString>

// The Korean texts the agent sees when a database step fails. A server error
// keeps its number and the server's own words in brackets after a Korean
// sentence, for whoever looks after the server.
namespace DbErrorText {

QString notConnected();
QString outOfMemory();
QString fromServer(unsigned int code, const QString& serverText);

} // namespace DbErrorText
