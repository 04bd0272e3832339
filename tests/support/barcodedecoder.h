#pragma once

// Reads barcodes back from an image with the outside decoders: zbar (zbarimg) for QR, Code 128,
// EAN-13 and Code 39; zxing-cpp (ZXingReader) for Data Matrix and PDF417, which zbar does not
// read. What they return is what a scanner at the counter would type.

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace BarcodeDecoder {

inline bool usesZxing(const QString &symbology)
{
    return symbology == u"datamatrix" || symbology == u"pdf417";
}

inline QString program(const QString &symbology)
{
    return usesZxing(symbology) ? QStringLiteral("ZXingReader") : QStringLiteral("zbarimg");
}

// Why the decoder of a symbology cannot run here; empty when it can.
inline QString unavailable(const QString &symbology)
{
    if (QStandardPaths::findExecutable(program(symbology)).isEmpty())
        return QStringLiteral("%1 is not installed (zbar-tools, zxing-cpp-tools)").arg(program(symbology));
    return {};
}

// The texts decoded from the image, one per symbol found.
inline QStringList decode(const QString &symbology, const QString &imagePath)
{
    QProcess process;
    if (usesZxing(symbology)) {
        process.start(program(symbology), {QStringLiteral("-format"),
                                           symbology == u"pdf417" ? QStringLiteral("PDF417")
                                                                  : QStringLiteral("DataMatrix"),
                                           imagePath});
    } else {
        process.start(program(symbology), {QStringLiteral("--raw"), QStringLiteral("-q"),
                                           QStringLiteral("-Sbinary"), imagePath});
    }
    if (!process.waitForFinished(60000))
        return {};
    const QByteArray out = process.readAllStandardOutput();
    QStringList texts;
    if (usesZxing(symbology)) {
        // "Text:       \"…\"" per symbol.
        for (const QByteArray &line : out.split('\n')) {
            const QByteArray trimmed = line.trimmed();
            if (trimmed.startsWith("Text:")) {
                QByteArray text = trimmed.mid(5).trimmed();
                if (text.size() >= 2 && text.startsWith('"') && text.endsWith('"'))
                    text = text.mid(1, text.size() - 2);
                texts.append(QString::fromUtf8(text));
            }
        }
    } else if (!out.isEmpty()) {
        // -Sbinary gives the symbol's bytes as they are (UTF-8 under ECI 26); --raw ends each
        // symbol with a line feed.
        QByteArray bytes = out;
        if (bytes.endsWith('\n'))
            bytes.chop(1);
        texts.append(QString::fromUtf8(bytes));
    }
    return texts;
}

} // namespace BarcodeDecoder
