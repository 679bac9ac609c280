#pragma once

#include "util/TextCodec.h"

#include <QByteArrayView>
#include <QChar>
#include <QString>

// Code page 949 decoded through a table of its two-byte characters, filled
// once from the system's converter (TextCodec), so that a cell costs a table
// look-up per character instead of a call into the converter. Only text
// made wholly of ASCII and two-byte characters the converter knows is read
// here; anything else (a lone lead byte, bytes outside code page 949) is left
// to the converter, which alone decides how such bytes read.
namespace Cp949Table {

// Writes the text of `bytes` to `out` (room for bytes.size() characters) and
// returns its length, exactly as TextCodec::fromCp949 reads it; -1 when the
// bytes hold anything the table does not know (nothing useful is in `out` then).
// Thread-safe.
qsizetype decode(QByteArrayView bytes, QChar* out);

// The text of `bytes`: through the table where it can, through `converter`
// otherwise. As thread-safe as the converter given.
QString text(QByteArrayView bytes, TextCodec::Cp949Decoder& converter);

} // namespace Cp949Table
