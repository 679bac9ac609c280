/*
 * Finds, reads and writes the note and send files under the working folder's db folder. load reads
 * the bytes, decodes them, and accepts the text only if encoding it again gives the same bytes. An
 * unreadable file is renamed aside, and the file is marked loaded only when it is safe to replace.
 * save skips files that were never loaded, and LocalLists runs both files in turn, turning failed
 * reads into notices.
 */
#include "link/LocalFiles.h"

#include "link/PhraseList.h"
#include "util/LineBreaks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString dbFile(const QString& workDir, const QString& name) {
    // For example, workDir "C:/work" and "note.txt" give "C:\work\db\note.txt" on Windows.
    return QDir::toNativeSeparators(QDir(workDir).filePath(QStringLiteral("db/") + name));
}

// The file's bytes, or nothing with error set.
std::optional<QByteArray> readBytes(const QString& path, QString* error) {
    QFile file(path);
    // A folder is checked first so that the message can say it is a folder rather than give the
    // open error.
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, QFileInfo(path).isDir() ? QStringLiteral("폴더입니다")
                                                                            : file.errorString());
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    // readAll can stop short on a read error, so the device error is checked before the bytes are
    // trusted.
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return bytes;
}

// The first name free for a file set aside: "<path>.unreadable", then
// "<path>.unreadable.2", ".3" and so on, so that an older copy set aside is
// never replaced. Empty when none of the names is free.
QString freeAsideName(const QString& path) {
    const QString base = path + QStringLiteral(".unreadable");
    // Tries up to 999 names; when all are taken the result is empty and load leaves the file
    // alone.
    for (int n = 1; n <= 999; ++n) {
        const QString name = n == 1 ? base : base + u'.' + QString::number(n);
        const QFileInfo info(name);
        // A dangling symbolic link reports exists() as false, so isSymLink keeps such a name from
        // counting as free.
        if (!info.exists() && !info.isSymLink())
            return name;
    }
    return {};
}

} // namespace

namespace LocalFiles {

QString phraseFilePath(const QString& workDir) {
    return dbFile(workDir, QStringLiteral("note.txt"));
}

QString messageFilePath(const QString& workDir) {
    return dbFile(workDir, QStringLiteral("send.txt"));
}

LocalFileRead load(LocalTextFile& file) {
    LocalFileRead result;
    const QFileInfo info(file.path);
    // A missing file counts as loaded: the outcome stays Missing, the default encoding is kept,
    // and the file may be created on save.
    if (!info.exists() && !info.isSymLink()) {
        file.loaded = true;
        return result;
    }
    QString error;
    if (const std::optional<QByteArray> bytes = readBytes(file.path, &error)) {
        TextFile::Content content = TextFile::decode(*bytes);
        // Round trip: if decoding and encoding again does not give the exact bytes, the text would
        // not survive a save.
        if (TextFile::encode(content.text, content.encoding) == *bytes) {
            file.encoding = content.encoding;
            file.loaded = true;
            result.outcome = LocalFileRead::Read;
            result.text = std::move(content.text);
            return result;
        }
        error = QStringLiteral("%1: 글자를 읽을 수 없는 내용이 들어 있습니다").arg(file.path);
    }
    result.error = error;
    const QString aside = freeAsideName(file.path);
    // If the rename fails, loaded stays false, so save() later leaves the unreadable file
    // untouched.
    if (!aside.isEmpty() && QDir().rename(file.path, aside)) {
        file.loaded = true;
        result.outcome = LocalFileRead::MovedAside;
        result.asidePath = aside;
    } else {
        result.outcome = LocalFileRead::LeftAlone;
    }
    return result;
}

bool save(const LocalTextFile& file, const QString& text, QString* error) {
    // Nothing to write is not a failure.
    if (!file.loaded)
        return true;
    return TextFile::write(file.path, text, file.encoding, error);
}

} // namespace LocalFiles

LocalLists::LocalLists(const QString& workDir) {
    phrases.path = LocalFiles::phraseFilePath(workDir);
    message.path = LocalFiles::messageFilePath(workDir);
}

LocalLists::Loaded LocalLists::load() {
    Loaded out;
    // Missing and Read outcomes add no notice.
    const auto notice = [&out](const LocalFileRead& read) {
        if (read.outcome == LocalFileRead::MovedAside)
            out.notices.append(QStringLiteral("%1\n읽을 수 없어 %2 파일로 옮겨 두고 비어 있는 채로 "
                                              "시작합니다.")
                                   .arg(read.error, QFileInfo(read.asidePath).fileName()));
        else if (read.outcome == LocalFileRead::LeftAlone)
            out.notices.append(QStringLiteral("%1\n읽을 수 없어 비어 있는 채로 시작합니다. 이 파일은 "
                                              "종료할 때 덮어쓰지 않습니다.")
                                   .arg(read.error));
    };
    const LocalFileRead phraseRead = LocalFiles::load(phrases);
    notice(phraseRead);
    // Every outcome other than Read has empty text, so the list then starts empty.
    out.phrases = PhraseList::fromFileText(phraseRead.text);
    const LocalFileRead messageRead = LocalFiles::load(message);
    notice(messageRead);
    out.message = LineBreaks::normalized(messageRead.text, LineBreaks::Lf);
    // Only a file actually read counts, so a missing or moved-aside file leaves the message box's
    // text as it is.
    out.messageFound = messageRead.outcome == LocalFileRead::Read;
    return out;
}

QStringList LocalLists::save(const QStringList& phraseList, const QString& messageText) {
    QStringList errors;
    // Reused: each failing save sets it before it is appended.
    QString error;
    if (!LocalFiles::save(phrases, PhraseList::toFileText(phraseList), &error))
        errors.append(error);
    // Line breaks on disk are CRLF; load turns them back into LF.
    if (!LocalFiles::save(message, LineBreaks::normalized(messageText, LineBreaks::CrLf), &error))
        errors.append(error);
    return errors;
}
