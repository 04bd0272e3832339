#include "objectclipboard.h"

#include "core/error.h"
#include "report/report.h"
#include "report/templatereader.h"
#include "report/templatewriter.h"

#include <QMimeData>

namespace designer {

QMimeData *ObjectClipboard::toMimeData(const QList<report::ReportObject> &objects)
{
    report::Band band;
    band.type = report::BandType::MasterData;
    band.name = QStringLiteral("Clipboard");
    QStringList texts;
    for (report::ReportObject object : objects) {
        object.id = 0;
        band.height = std::max(band.height, object.geometry.bottom());
        band.objects.append(object);
        if (!object.text.isEmpty())
            texts.append(object.text);
    }
    report::Page page;
    page.name = QStringLiteral("Clipboard");
    page.bands.append(band);
    report::Report fragment;
    fragment.addPage(page);

    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(MimeType), report::TemplateWriter::toByteArray(fragment));
    // Other programs get the texts.
    data->setText(texts.join(QLatin1Char('\n')));
    return data;
}

QList<report::ReportObject> ObjectClipboard::fromMimeData(const QMimeData *data)
{
    if (!data || !data->hasFormat(QString::fromLatin1(MimeType)))
        return {};
    try {
        const report::Report fragment =
            report::TemplateReader::read(data->data(QString::fromLatin1(MimeType)));
        QList<report::ReportObject> objects;
        for (const report::Page &page : fragment.pages()) {
            for (const report::Band &band : page.bands)
                objects += band.objects;
        }
        return objects;
    } catch (const Error &) {
        // Somebody else's data under our type: nothing to paste.
        return {};
    }
}

} // namespace designer
