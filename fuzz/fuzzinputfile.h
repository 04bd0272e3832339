#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

// The fuzz input as a database file: each input written afresh, under the name the program
// gives the file, into a folder emptied first, so that no journal or WAL file of an earlier
// input lies beside it. Made once in LLVMFuzzerInitialize, after the QCoreApplication (the SQL
// driver is a plugin).
class FuzzInputFile
{
public:
    explicit FuzzInputFile(const QString &fileName);

    // Writes the input to the file and returns its path; aborts when it cannot be written.
    QString write(const uint8_t *data, size_t size);
    // Whether the file still holds the input byte for byte.
    bool unchanged() const;

private:
    QTemporaryDir m_folder;
    QString m_path;
    QByteArray m_input;
};
