#pragma once

#include <QString>

// Escaping of a text value that stands between single quotes in a statement.
// It works on the Unicode text, before the statement is encoded for the
// connection: no byte of a multi-byte character is ever looked at, so the
// extension syllables of code page 949 (which the client library's escape does
// not know and would split with a backslash) pass untouched. No trail byte of
// code page 949 is a quote, a backslash or a control character, so escaping the
// characters is enough.
namespace SqlEscape {

// With backslash escapes (the server's default): NUL, LF, CR, backslash, both
// quotes and Ctrl-Z get a backslash form. When the server runs with
// NO_BACKSLASH_ESCAPES, only the single quote is doubled and everything else
// is literal.
QString quoteBody(const QString& text, bool noBackslashEscapes = false);

} // namespace SqlEscape
