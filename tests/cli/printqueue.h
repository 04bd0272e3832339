#pragma once

// Printing through the virtual CUPS queue "PDF" (scripts/cups-pdf-printer.sh): whether it is
// there, the file a job turned into, and the page sizes of a PDF.

#include "../ui/preview/pdfink.h"

#include <QDir>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QStandardPaths>
#include <QTest>

namespace PrintQueue {

inline constexpr double PointMm = 25.4 / 72;

// Why the queue cannot be used here; empty when it can.
inline QString unavailable()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        return QStringLiteral("poppler-utils is not installed");
    if (!QPrinterInfo::availablePrinterNames().contains(QStringLiteral("PDF")))
        return QStringLiteral("no CUPS queue \"PDF\": run scripts/cups-pdf-printer.sh (as root)");
    const QString out = PdfInk::cupsPdfOutFolder();
    if (out.isEmpty() || !QFileInfo(out).isDir())
        return QStringLiteral("the cups-pdf output folder is not a fixed folder");
    return {};
}

// The complete PDF the queue wrote for a job whose title contains marker; empty after a minute.
inline QString waitForPdf(const QString &marker)
{
    const QDir out(PdfInk::cupsPdfOutFolder());
    QString found;
    // Whether it came in time is told by found being empty or not.
    (void)QTest::qWaitFor([&] {
        for (const QString &name : out.entryList({QStringLiteral("*.pdf")}, QDir::Files)) {
            if (!name.contains(marker))
                continue;
            QFile file(out.filePath(name));
            if (file.open(QIODevice::ReadOnly) && file.size() > 0) {
                file.seek(file.size() - qMin<qint64>(file.size(), 32));
                if (file.readAll().contains("%%EOF")) {
                    found = file.fileName();
                    return true;
                }
            }
        }
        return false;
    }, 60000);
    return found;
}

// Each page's size in mm as pdfinfo reports it, turned as the page's rotation says.
inline QList<QSizeF> pageSizes(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                              QStringLiteral("-l"), QStringLiteral("999"), pdf});
    if (!process.waitForFinished(30000))
        return {};
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    QList<QSizeF> sizes;
    static const QRegularExpression size(QStringLiteral("Page +\\d+ size: +([\\d.]+) x ([\\d.]+) pts"));
    static const QRegularExpression rotation(QStringLiteral("Page +\\d+ rot: +(\\d+)"));
    auto sizeMatch = size.globalMatch(text);
    auto rotationMatch = rotation.globalMatch(text);
    while (sizeMatch.hasNext()) {
        const auto m = sizeMatch.next();
        QSizeF page(m.captured(1).toDouble() * PointMm, m.captured(2).toDouble() * PointMm);
        if (rotationMatch.hasNext() && rotationMatch.next().captured(1).toInt() % 180 == 90)
            page.transpose();
        sizes.append(page);
    }
    return sizes;
}

} // namespace PrintQueue
