#pragma once

#include <QString>

class IniFile;

// What a site has chosen to encrypt, from the section [security] of the
// settings file. An absent section (or key) leaves everything as it always
// was: the databases and the link in clear. A choice once made is required:
// a connection that cannot be encrypted and verified is refused, never
// opened in clear.
//
//     [security]
//     db_tls=1            TLS to the directory and company databases
//     db_ca=certs\ca.pem  the CA to verify their certificates (else the system's)
//     link_tls=1          wss:// to the relay, same host and port
//     link_ca=certs\ca.pem
//
// A relative file name is taken from the working folder.
struct SiteSecurity {
    bool dbTls = false;
    QString dbCaFile; // absolute, or empty for the system's certificate store
    bool linkTls = false;
    QString linkCaFile;

    static SiteSecurity read(const IniFile& ini, const QString& workingFolder);
};
