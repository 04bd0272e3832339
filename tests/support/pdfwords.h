#pragma once

// The words of a PDF and where they stand, as pdftotext -bbox (poppler-utils) reads them.

#include <QList>
#include <QProcess>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QXmlStreamReader>

namespace PdfWords {

// A word, in mm from the sheet's top-left corner.
struct Word
{
    QString text;
    QRectF rect;
};

struct Page
{
    QSizeF size; // mm
    QList<Word> words;
};

// Every page of pdf with its words; empty when pdftotext cannot read it (or is not installed).
inline QList<Page> read(const QString &pdf)
{
    constexpr double pointsPerMm = 72.0 / 25.4;
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    QList<Page> pages;
    QXmlStreamReader xml(process.readAllStandardOutput());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto number = [&xml](const char *name) {
            return xml.attributes().value(QLatin1String(name)).toDouble() / pointsPerMm;
        };
        if (xml.name() == QLatin1String("page")) {
            pages.append({QSizeF(number("width"), number("height")), {}});
        } else if (xml.name() == QLatin1String("word") && !pages.isEmpty()) {
            const QRectF rect(QPointF(number("xMin"), number("yMin")),
                              QPointF(number("xMax"), number("yMax")));
            pages.last().words.append({xml.readElementText(), rect});
        }
    }
    return pages;
}

} // namespace PdfWords
