// Any bytes as a settings file (as an editor or an older version may leave
// it): reading must never crash; the file must come back byte for byte when
// nothing changes, also when the program writes values the file already
// holds; and in a file whose bytes all read faithfully, a value written into
// it must read back. (Where stray bytes sit in a section header or key, which
// section a line belongs to can depend on the encoding the file is judged to
// be in, so a written value may land where the next reading does not look.)
#include "util/IniFile.h"
#include "util/TextFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString login = QStringLiteral("login");
    const QString user = QStringLiteral("user");
    const QString rightWin = QStringLiteral("RightWin");
    const QString width = QStringLiteral("width");
    IniFile ini(QString{});
    ini.fromBytes(bytes);
    if (ini.toBytes() != bytes)
        __builtin_trap();
    (void)ini.readInteger(rightWin, width, 0);
    (void)ini.readBool(login, QStringLiteral("save"), false);

    // Writing back what is there changes no byte.
    const QString userBefore = ini.readString(login, user, QStringLiteral("\x01none"));
    if (userBefore != QStringLiteral("\x01none") && !userBefore.contains(u'\r') && !userBefore.contains(u'\n')) {
        ini.writeString(login, user, userBefore);
        if (ini.toBytes() != bytes)
            __builtin_trap();
    }

    const TextFile::Content content = TextFile::decode(bytes);
    const bool faithful = TextFile::encode(content.text, content.encoding) == bytes &&
                          !content.text.contains(QChar::ReplacementCharacter);
    if (!faithful)
        return 0;
    const QString value = QStringLiteral("demo01 값");
    ini.writeString(login, user, value);
    ini.writeInteger(rightWin, width, 321);
    IniFile reread(QString{});
    reread.fromBytes(ini.toBytes());
    if (reread.readString(login, user) != value || reread.readInteger(rightWin, width, 0) != 321)
        __builtin_trap();
    return 0;
}
