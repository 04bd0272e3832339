/*
 * Names band types for the operator, lists them in a fixed order and builds a new band with a free
 * name and type-dependent defaults; the report's band type enumeration drives every switch here.
 */
#include "banddescription.h"

#include <QSet>

namespace designer {

QString BandDescription::typeName(report::BandType type)
{
    switch (type) {
    case report::BandType::ReportTitle: return QStringLiteral("报表标题");
    case report::BandType::PageHeader: return QStringLiteral("页眉");
    case report::BandType::DataHeader: return QStringLiteral("明细表头");
    case report::BandType::MasterData: return QStringLiteral("明细数据");
    case report::BandType::ReportSummary: return QStringLiteral("报表合计");
    case report::BandType::PageFooter: return QStringLiteral("页脚");
    }
    // A value outside the six cases gives an empty name.
    return {};
}

QString BandDescription::datasetCaption(const QString &datasetName)
{
    // The comparison ignores case; any other name is shown unchanged.
    return datasetName.compare(QStringLiteral("frxDBDataset1"), Qt::CaseInsensitive) == 0
        ? QStringLiteral("票据数据")
        : datasetName;
}

QList<report::BandType> BandDescription::allTypes()
{
    return {report::BandType::ReportTitle,  report::BandType::PageHeader,
            report::BandType::DataHeader,   report::BandType::MasterData,
            report::BandType::ReportSummary, report::BandType::PageFooter};
}

report::Band BandDescription::newBand(report::BandType type, const QSet<QString> &takenNames,
                                      const QString &datasetName)
{
    QString prefix;
    switch (type) {
    case report::BandType::ReportTitle: prefix = QStringLiteral("ReportTitle"); break;
    case report::BandType::PageHeader: prefix = QStringLiteral("PageHeader"); break;
    case report::BandType::DataHeader: prefix = QStringLiteral("Header"); break;
    case report::BandType::MasterData: prefix = QStringLiteral("MasterData"); break;
    case report::BandType::ReportSummary: prefix = QStringLiteral("ReportSummary"); break;
    case report::BandType::PageFooter: prefix = QStringLiteral("PageFooter"); break;
    }
    report::Band band;
    band.type = type;
    // Counts up from 1 until the name is not taken: with MasterData1 and MasterData2 taken, the
    // new band is MasterData3.
    for (int n = 1;; ++n) {
        band.name = prefix + QString::number(n);
        if (!takenNames.contains(band.name))
            break;
    }
    // Master data bands start at 8.0 high and all others at 20.0; only master data gets the
    // dataset name.
    band.height = type == report::BandType::MasterData ? 8.0 : 20.0;
    if (type == report::BandType::MasterData)
        band.datasetName = datasetName;
    return band;
}

} // namespace designer
