// Saves two big versions of a template to the path given, in turn, until it is killed. It says
// "saved" on standard output after each save, so the test knows a save has finished.

#include "bigtemplate.h"

#include "report/templatewriter.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const report::Report versions[] = {Faults::bigTemplate(1), Faults::bigTemplate(2)};
    for (int i = 0;; i = 1 - i) {
        report::TemplateWriter::writeFile(versions[i], path);
        std::fputs("saved\n", stdout);
        std::fflush(stdout);
    }
}
