#include "util/TextFile.h"

#include "platform/FileAccess.h"
#include "util/TextCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

const QString kCannotRead = QStringLiteral("파일을 읽을 수 없습니다.");
const QString kCannotWrite = QStringLiteral("파일을 저장할 수 없습니다.");

// Valid UTF-8 that is not plain ASCII (plain ASCII reads the same either way
// and stays code page 949, the system's default).
bool isNonAsciiUtf8(const QByteArray& bytes) {
    bool ascii = true;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

// The Korean text the agent sees when a local file cannot be read or written:
// what failed, the file, and the reason (the system's own words stay in
// brackets after it).
QString fileError(const QString& what, const QString& path, const QFileDevice& file) {
    QString reason;
    switch (file.error()) {
    case QFileDevice::PermissionsError:
        reason = QStringLiteral("권한이 없습니다.");
        break;
    case QFileDevice::ResourceError:
        reason = QStringLiteral("디스크 공간이 부족하거나 자원이 모자랍니다.");
        break;
    case QFileDevice::OpenError:
        reason = QStringLiteral("파일을 열 수 없습니다.");
        break;
    case QFileDevice::ReadError:
        reason = QStringLiteral("파일을 읽는 중에 오류가 났습니다.");
        break;
    case QFileDevice::WriteError:
        reason = QStringLiteral("파일을 쓰는 중에 오류가 났습니다.");
        break;
    case QFileDevice::RenameError:
        reason = QStringLiteral("새 파일로 바꾸지 못했습니다.");
        break;
    default:
        reason = QStringLiteral("파일 오류가 났습니다.");
        break;
    }
    return QStringLiteral("%1\n%2\n%3 (%4)")
        .arg(what, QDir::toNativeSeparators(path), reason, file.errorString());
}

} // namespace

namespace TextFile {

Content decode(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return {QString::fromUtf8(bytes.mid(3)), Encoding::Utf8Bom};
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringDecoder::Utf16LE);
        return {d.decode(bytes.mid(2)), Encoding::Utf16LeBom};
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringDecoder::Utf16BE);
        return {d.decode(bytes.mid(2)), Encoding::Utf16BeBom};
    }
    if (isNonAsciiUtf8(bytes))
        return {QString::fromUtf8(bytes), Encoding::Utf8};
    return {TextCodec::fromCp949(bytes), Encoding::Cp949};
}

QByteArray encode(const QString& text, Encoding encoding) {
    if (encoding == Encoding::Cp949 && !TextCodec::fitsCp949(text))
        encoding = Encoding::Utf8Bom;
    switch (encoding) {
    case Encoding::Utf8:
        return text.toUtf8();
    case Encoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case Encoding::Utf16LeBom: {
        QStringEncoder e(QStringEncoder::Utf16LE);
        return QByteArray("\xFF\xFE") + QByteArray(e.encode(text));
    }
    case Encoding::Utf16BeBom: {
        QStringEncoder e(QStringEncoder::Utf16BE);
        return QByteArray("\xFE\xFF") + QByteArray(e.encode(text));
    }
    case Encoding::Cp949:
        break;
    }
    return TextCodec::toCp949(text);
}

std::optional<Content> read(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = fileError(kCannotRead, path, file);
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = fileError(kCannotRead, path, file);
        return std::nullopt;
    }
    return decode(bytes);
}

bool write(const QString& path, const QString& text, Encoding encoding, QString* error) {
    return writeBytes(path, encode(text, encoding), error);
}

bool writeBytes(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = fileError(kCannotWrite, path, file);
        return false;
    }
    // Every write is checked, and the buffer is flushed before the commit: a
    // buffered write that fails (a full disk) would otherwise only show at a
    // point the commit does not look at, and the cut file would replace the
    // old one. On any failure the temporary file goes and the old one stays.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        if (error)
            *error = fileError(kCannotWrite, path, file);
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = fileError(kCannotWrite, path, file);
        return false;
    }
    return true;
}

bool writeBytesOwnerOnly(const QString& path, const QByteArray& bytes, QString* error) {
    const QFileInfo target(path);
    QString reason;
    QString temporary;
    // A fresh name in the same folder (a rename never crosses a disk).
    for (int attempt = 0; attempt < 16 && temporary.isEmpty(); ++attempt) {
        const QString name = target.dir().filePath(
            QStringLiteral(".%1.%2.tmp").arg(target.fileName(), QString::number(QRandomGenerator::global()->generate(), 36)));
        if (FileAccess::createOwnerOnly(name, &reason))
            temporary = name;
        else if (QFileInfo::exists(name))
            continue;
        else
            break;
    }
    if (temporary.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1\n%2\n%3").arg(kCannotWrite, QDir::toNativeSeparators(path), reason);
        return false;
    }
    QFile file(temporary);
    // Every write checked and flushed before the rename, as writeBytes does.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::ExistingOnly) &&
                         file.write(bytes) == bytes.size() && file.flush();
    if (!written) {
        if (error)
            *error = fileError(kCannotWrite, path, file);
        file.close();
        QFile::remove(temporary);
        return false;
    }
    file.close();
    if (file.error() != QFileDevice::NoError || !FileAccess::replaceFile(temporary, path, &reason)) {
        if (error)
            *error = file.error() != QFileDevice::NoError
                         ? fileError(kCannotWrite, path, file)
                         : QStringLiteral("%1\n%2\n%3").arg(kCannotWrite, QDir::toNativeSeparators(path), reason);
        QFile::remove(temporary);
        return false;
    }
    return true;
}

} // namespace TextFile
