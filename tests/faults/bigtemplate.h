#pragma once

#include "report/defaulttemplate.h"
#include "report/report.h"

#include <QString>

namespace Faults {

// A receipt template of a few megabytes, so that saving it takes long enough to be interrupted;
// `version` shows in every added text, so two versions differ all through the file.
inline report::Report bigTemplate(int version)
{
    report::Report report = report::defaultReceiptTemplate();
    const int bandId = report.page(0).bands.first().id;
    const QString filler = QString(400, QChar(u'A' + version % 26));
    for (int i = 0; i < 2500; ++i) {
        report.insertObject(bandId, -1, report::ReportObject::makeText(
            QStringLiteral("v%1_%2").arg(version).arg(i), QRectF(1, 1, 10, 5),
            QStringLiteral("版本 %1 第 %2 项 %3").arg(version).arg(i).arg(filler)));
    }
    return report;
}

} // namespace Faults
