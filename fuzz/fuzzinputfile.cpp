/*
 * Writes each fuzz input afresh under one fixed path and keeps its bytes, so that unchanged can
 * later compare the file with them.
 */
#include "fuzzinputfile.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

FuzzInputFile::FuzzInputFile(const QString &fileName)
    : m_path(m_folder.filePath(fileName))
{
    if (!m_folder.isValid())
        std::abort();
}

QString FuzzInputFile::write(const uint8_t *data, size_t size)
{
    // Removing the whole folder drops any side files an earlier input left beside the database;
    // mkpath then recreates the empty folder.
    QDir(m_folder.path()).removeRecursively();
    QDir().mkpath(m_folder.path());
    m_input = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(m_input) != m_input.size())
        std::abort();
    return m_path;
}

bool FuzzInputFile::unchanged() const
{
    QFile file(m_path);
    return file.open(QIODevice::ReadOnly) && file.readAll() == m_input;
}
