#pragma once

#include <QDialog>
#include <QString>

class QTextBrowser;

// 帮助 (F1): the main window's keys, the program's version, and where its files live: the
// receipt database printdb.mdb, the template, the journal and the settings.
class HelpDialog : public QDialog
{
    Q_OBJECT

public:
    struct Places
    {
        QString database;     // printdb.mdb
        QString templateFile; // printpf.fr3
        QString journal;      // the journal as the operator knows it (a file or a server)
    };
    // The keys of the main window's commands, as the toolbar's tooltips name them.
    struct Key
    {
        QString command;
        QString key;
    };

    HelpDialog(const Places &places, const QList<Key> &keys, QWidget *parent = nullptr);

    QString text() const;
    // The program's version, as the about line shows it.
    static QString version();
    // The files the settings are kept in (the program's, the designer's).
    static QStringList settingsFiles();

private:
    QTextBrowser *m_text;
};
