/*
 * Appends UTF-8 lines to a file that is opened on first use in append mode, rotating it to
 * "<path>.1" before a line would take it past the bound.
 */
#include "util/RotatingLog.h"

RotatingLog::RotatingLog(QString path, qint64 maxBytes) : m_path(std::move(path)), m_maxBytes(maxBytes) {}

bool RotatingLog::openFile() {
    if (m_file.isOpen())
        return true;
    m_file.setFileName(m_path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append);
}

void RotatingLog::rotate() {
    m_file.close();
    const QString older = m_path + QStringLiteral(".1");
    // QFile::rename will not overwrite, so the older copy goes first; should the rename fail, the
    // next open appends to the same file.
    QFile::remove(older);
    QFile::rename(m_path, older);
}

void RotatingLog::append(const QString& line) {
    QByteArray bytes = line.toUtf8();
    bytes.append('\n');
    if (!openFile())
        return;
    // A single line longer than the bound still goes in, alone in its file.
    if (m_file.size() > 0 && m_file.size() + bytes.size() > m_maxBytes) {
        rotate();
        if (!openFile())
            return;
    }
    m_file.write(bytes);
    m_file.flush();
}
