/*
 * Reads and writes each printer's calibration through QSettings: either the user's settings under
 * fixed organisation and application names, or an INI file given at construction. Each printer has
 * its own group, keyed by its percent-encoded name. load takes defaults for missing keys and turns
 * any bad entry into the identity with a warning; save refuses invalid corrections and removes the
 * group for the identity. Each call opens a fresh QSettings, so nothing stays open between calls.
 */
#include "form/calibrationstore.h"

#include "core/error.h"

#include <QSettings>
#include <QUrl>

#include <memory>

namespace report {

namespace {

// An empty file name selects the user-scope native settings; any other name is an INI file at that
// path.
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
    // Example: "Office/Printer 2" becomes the group printers/Office%2FPrinter%202, a single level.
    return QStringLiteral("printers/")
        + QString::fromLatin1(QUrl::toPercentEncoding(printerName));
}

} // namespace

CalibrationStore::CalibrationStore() = default;

CalibrationStore::CalibrationStore(const QString &fileName)
    : m_fileName(fileName)
{
}

Calibration CalibrationStore::load(const QString &printerName, QString *warning) const
{
    if (warning)
        warning->clear();
    Calibration calibration;
    if (printerName.isEmpty())
        return calibration;
    const auto settings = openSettings(m_fileName);
    settings->beginGroup(groupOf(printerName));
    QString problem;
    // A missing key takes the default, so a partly stored entry still loads. A value that does not
    // convert records only the first such problem, which discards the whole calibration below.
    const auto read = [&](const QString &key, double fallback) {
        const QVariant stored = settings->value(key);
        if (!stored.isValid())
            return fallback;
        bool ok = false;
        const double value = stored.toDouble(&ok);
        if (!ok && problem.isEmpty())
            problem = QStringLiteral("%1 的值“%2”不是数").arg(key, stored.toString());
        return value;
    };
    calibration.offsetXMm = read(QStringLiteral("offsetX"), 0.0);
    calibration.offsetYMm = read(QStringLiteral("offsetY"), 0.0);
    calibration.scaleXPercent = read(QStringLiteral("scaleX"), 100.0);
    calibration.scaleYPercent = read(QStringLiteral("scaleY"), 100.0);
    // Conversion failures are reported in preference to range problems; either one leads to the
    // identity.
    if (problem.isEmpty())
        problem = calibration.problem();
    if (problem.isEmpty())
        return calibration;
    // A damaged entry must not shrink, move or blank the print: print as designed and say so.
    const QString text = QStringLiteral("打印机 %1 保存的校准值无效（%2），已忽略；打印时不校正。请重新校准这台打印机。")
                             .arg(printerName, problem);
    qWarning("%s", qUtf8Printable(text));
    if (warning)
        *warning = text;
    return Calibration();
}

void CalibrationStore::save(const QString &printerName, const Calibration &calibration)
{
    if (printerName.isEmpty())
        return;
    // Checked before the settings are opened, so nothing is written when this throws.
    const QString problem = calibration.problem();
    if (!problem.isEmpty())
        throw Error(QStringLiteral("打印机 %1 的校准无法保存：%2。").arg(printerName, problem));
    const auto settings = openSettings(m_fileName);
    // Removing the group makes a later load find no keys, and the defaults it then uses are
    // exactly the identity.
    if (calibration.isIdentity()) {
        settings->remove(groupOf(printerName));
        return;
    }
    settings->beginGroup(groupOf(printerName));
    // The readable name is stored beside the encoded group; load does not read it.
    settings->setValue(QStringLiteral("name"), printerName);
    settings->setValue(QStringLiteral("offsetX"), calibration.offsetXMm);
    settings->setValue(QStringLiteral("offsetY"), calibration.offsetYMm);
    settings->setValue(QStringLiteral("scaleX"), calibration.scaleXPercent);
    settings->setValue(QStringLiteral("scaleY"), calibration.scaleYPercent);
}

} // namespace report
