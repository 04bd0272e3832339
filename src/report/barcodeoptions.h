#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

namespace report {

// How a barcode object encodes its content: the symbology as the template file names it and the
// options that go with it. The symbology stays as written, known or not: a name no encoder knows
// is refused by name when the template prints, never dropped while reading.
struct BarcodeOptions
{
    QString symbology = QStringLiteral("qr");
    QChar errorCorrection = u'M'; // QR only: L, M, Q or H
    bool humanReadable = false;   // linear codes: the content printed under the bars
    bool quietZone = true;        // the blank margin scanners need, inside the object's box

    // The symbologies the encoder knows, in the order the designer lists them.
    static QStringList symbologies();
    static QString displayName(const QString &symbology); // "QR 码", "Code 128" ...
    static bool isKnown(const QString &symbology);
    // Linear codes stretch their bars to the box's height; the others keep their aspect.
    static bool isLinear(const QString &symbology);
    static bool isErrorCorrectionLevel(QChar level);

    friend bool operator==(const BarcodeOptions &, const BarcodeOptions &) = default;
};

} // namespace report

Q_DECLARE_METATYPE(report::BarcodeOptions)
