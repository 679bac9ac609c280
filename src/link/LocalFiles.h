#pragma once

#include "util/TextFile.h"

#include <QString>
#include <QStringList>

// The two local text files under the working folder's "db" folder: the memo
// phrases (note.txt) and the message box's text (send.txt). Read once when the
// main window is first shown, written when it closes.

// One local file and what its read found.
struct LocalTextFile {
    QString path;
    // The encoding found by the last read, used by the next write.
    TextFile::Encoding encoding = TextFile::Encoding::Cp949;
    // The start-up read has run and left the file safe to replace (read, found
    // missing, or moved aside). A file that was never loaded is never written,
    // so content the program never showed is never replaced by an empty list.
    bool loaded = false;
};

// What a read found.
struct LocalFileRead {
    enum Outcome {
        Missing,    // no file: empty text
        Read,       // text holds the file's text
        MovedAside, // unreadable: renamed to asidePath, empty text
        LeftAlone,  // unreadable and could not be moved aside: empty text, not loaded
    };
    Outcome outcome = Missing;
    QString text;
    QString error; // why the file could not be read (MovedAside, LeftAlone)
    QString asidePath; // where the unreadable file now is (MovedAside)
};

namespace LocalFiles {

// "<workDir>/db/note.txt" and "<workDir>/db/send.txt" with the platform's separator.
QString phraseFilePath(const QString& workDir);
QString messageFilePath(const QString& workDir);

// Reads file.path and remembers its encoding. A file that cannot be read, or
// whose bytes would not come back unchanged from the decoded text (a broken
// or truncated encoding), is renamed to the same name with ".unreadable"
// added (".unreadable.2", ".3" ... when an older copy stands there, which is
// kept), and the caller starts empty.
LocalFileRead load(LocalTextFile& file);

// Writes text atomically in the encoding last read when the file was loaded,
// and does nothing otherwise (text code page 949 cannot carry goes out as
// UTF-8 with the mark). False with error set when the write failed; the old
// file then stays.
bool save(const LocalTextFile& file, const QString& text, QString* error);

} // namespace LocalFiles

// Both files as the main window uses them: phrases as a list, the message in
// the edit box's form (one LF per line break).
struct LocalLists {
    LocalTextFile phrases;
    LocalTextFile message;

    explicit LocalLists(const QString& workDir = QString());

    struct Loaded {
        QStringList phrases;
        QString message;
        // The message file was there and read (the box then takes its text).
        bool messageFound = false;
        // A line per file that was moved aside or left alone, for the agent.
        QStringList notices;
    };
    Loaded load();

    // Writes the phrase file, then the message file; a failure of the first
    // does not keep the second from being written. The errors, one a line.
    QStringList save(const QStringList& phraseList, const QString& messageText);
};
