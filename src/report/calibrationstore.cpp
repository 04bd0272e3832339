/*
 * Keeps one calibration per printer in settings: the user's default store, or an INI file named to
 * the constructor. The settings are opened afresh on each load and save. Each printer has its own
 * group, keyed by its percent-encoded name. An empty printer name is never read or written and
 * loads as the default Calibration.
 */
#include "report/calibrationstore.h"

#include <QSettings>
#include <QUrl>

#include <memory>

namespace report {

namespace {

std::unique_ptr<QSettings> openSettings(const QString &fileName)
{
    if (fileName.isEmpty())
        return std::make_unique<QSettings>(QSettings::UserScope, QStringLiteral("piaoju"),
                                           QStringLiteral("printer-calibration"));
    return std::make_unique<QSettings>(fileName, QSettings::IniFormat);
}

// Printer names may hold "/" and "\", which settings take as group separators.
QString groupOf(const QString &printerName)
{
    // Percent encoding turns both separators into escapes, so "A/B" becomes the single group
    // "printers/A%2FB".
    return QStringLiteral("printers/")
        + QString::fromLatin1(QUrl::toPercentEncoding(printerName));
}

} // namespace

CalibrationStore::CalibrationStore() = default;

CalibrationStore::CalibrationStore(const QString &fileName)
    : m_fileName(fileName)
{
}

Calibration CalibrationStore::load(const QString &printerName) const
{
    Calibration calibration;
    if (printerName.isEmpty())
        return calibration;
    const auto settings = openSettings(m_fileName);
    settings->beginGroup(groupOf(printerName));
    // Missing keys fall back to zero offsets and 100 %. Any scale outside 50–150 % discards the
    // whole entry, offsets included.
    calibration.offsetXMm = settings->value(QStringLiteral("offsetX"), 0.0).toDouble();
    calibration.offsetYMm = settings->value(QStringLiteral("offsetY"), 0.0).toDouble();
    calibration.scaleXPercent = settings->value(QStringLiteral("scaleX"), 100.0).toDouble();
    calibration.scaleYPercent = settings->value(QStringLiteral("scaleY"), 100.0).toDouble();
    // A damaged entry must not shrink the print to nothing.
    if (calibration.scaleXPercent < 50 || calibration.scaleXPercent > 150
        || calibration.scaleYPercent < 50 || calibration.scaleYPercent > 150)
        return Calibration();
    return calibration;
}

void CalibrationStore::save(const QString &printerName, const Calibration &calibration)
{
    if (printerName.isEmpty())
        return;
    const auto settings = openSettings(m_fileName);
    // An identity correction removes the group instead of storing it, and load() then returns the
    // same defaults.
    if (calibration.isIdentity()) {
        settings->remove(groupOf(printerName));
        return;
    }
    settings->beginGroup(groupOf(printerName));
    // The plain name is written beside the values; load() does not read it.
    settings->setValue(QStringLiteral("name"), printerName);
    settings->setValue(QStringLiteral("offsetX"), calibration.offsetXMm);
    settings->setValue(QStringLiteral("offsetY"), calibration.offsetYMm);
    settings->setValue(QStringLiteral("scaleX"), calibration.scaleXPercent);
    settings->setValue(QStringLiteral("scaleY"), calibration.scaleYPercent);
}

} // namespace report
