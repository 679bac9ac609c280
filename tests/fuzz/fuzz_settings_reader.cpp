// Any bytes as a settings file (as an editor or an older version may leave
// it): reading must never crash, and a value written into it must read back.
#include "util/IniFile.h"
#include "util/TextFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    IniFile ini(QString{});
    ini.fromText(TextFile::decode(bytes).text);
    (void)ini.readString(QStringLiteral("login"), QStringLiteral("user"));
    (void)ini.readInteger(QStringLiteral("RightWin"), QStringLiteral("width"), 0);
    (void)ini.readBool(QStringLiteral("login"), QStringLiteral("save"), false);

    const QString value = QStringLiteral("demo01 값");
    ini.writeString(QStringLiteral("login"), QStringLiteral("user"), value);
    ini.writeInteger(QStringLiteral("RightWin"), QStringLiteral("width"), 321);
    IniFile reread(QString{});
    reread.fromText(ini.toText());
    if (reread.readString(QStringLiteral("login"), QStringLiteral("user")) != value ||
        reread.readInteger(QStringLiteral("RightWin"), QStringLiteral("width"), 0) != 321)
        __builtin_trap();
    return 0;
}
