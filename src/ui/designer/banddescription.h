#pragma once

#include "report/band.h"

#include <QList>
#include <QSet>
#include <QString>

namespace designer {

// How the designer names band types to the operator, and the defaults of a new band.
class BandDescription
{
public:
    static QString typeName(report::BandType type);
    static QList<report::BandType> allTypes();
    // How a dataset is shown: the receipt's as 票据数据, others by the name templates use.
    static QString datasetCaption(const QString &datasetName);
    // A new band of type: a free name (ReportTitle1, MasterData1 ...), a useful height, the
    // dataset for master data.
    static report::Band newBand(report::BandType type, const QSet<QString> &takenNames,
                                const QString &datasetName);
};

} // namespace designer
