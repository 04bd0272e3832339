/*
 * Answers the static questions about symbology names from one fixed table. Each entry pairs the
 * name templates use with the designer's display name and a linear flag. Names must match exactly,
 * so "QR" is not "qr". Unknown names count as unknown and not linear, and displayName returns them
 * unchanged.
 */
#include "report/barcodeoptions.h"

#include <array>

namespace report {

namespace {

struct Symbology
{
    const char16_t *name;
    const char16_t *displayName;
    bool linear;
};

// The order of this table is the order symbologies() returns.
constexpr std::array<Symbology, 6> known{{
    {u"qr", u"QR 码", false},
    {u"code128", u"Code 128", true},
    {u"datamatrix", u"Data Matrix", false},
    {u"pdf417", u"PDF417", false},
    {u"ean13", u"EAN-13", true},
    {u"code39", u"Code 39", true},
}};

const Symbology *find(const QString &name)
{
    for (const Symbology &symbology : known) {
        if (name == QStringView(symbology.name))
            return &symbology;
    }
    return nullptr;
}

} // namespace

QStringList BarcodeOptions::symbologies()
{
    QStringList names;
    for (const Symbology &symbology : known)
        names.append(QString::fromUtf16(symbology.name));
    return names;
}

QString BarcodeOptions::displayName(const QString &symbology)
{
    const Symbology *found = find(symbology);
    return found ? QString::fromUtf16(found->displayName) : symbology;
}

bool BarcodeOptions::isKnown(const QString &symbology)
{
    return find(symbology) != nullptr;
}

bool BarcodeOptions::isLinear(const QString &symbology)
{
    const Symbology *found = find(symbology);
    return found && found->linear;
}

bool BarcodeOptions::isErrorCorrectionLevel(QChar level)
{
    // Only these four capital letters pass; a lower-case m is refused.
    return level == u'L' || level == u'M' || level == u'Q' || level == u'H';
}

} // namespace report
