#include "objectclipboard.h"

#include "core/error.h"
#include "report/report.h"
#include "report/templatereader.h"
#include "report/templatewriter.h"

#include <QHash>
#include <QSet>
#include <QMimeData>

#include <cmath>

namespace designer {

namespace {

// A place on the band to a micrometre: equal places are the ones the designer shows as one.
struct Place
{
    qint64 x, y, width, height;

    explicit Place(const QRectF &r)
        : x(std::llround(r.x() * 1000.0))
        , y(std::llround(r.y() * 1000.0))
        , width(std::llround(r.width() * 1000.0))
        , height(std::llround(r.height() * 1000.0))
    {
    }
    friend bool operator==(const Place &, const Place &) = default;
};

size_t qHash(const Place &place, size_t seed = 0)
{
    return qHashMulti(seed, place.x, place.y, place.width, place.height);
}

} // namespace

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

void ObjectClipboard::moveOffTaken(QList<report::ReportObject> &objects,
                                   const QList<QRectF> &taken, double offset)
{
    QSet<Place> occupied;
    occupied.reserve(taken.size() + objects.size());
    for (const QRectF &rect : taken)
        occupied.insert(Place(rect));
    // Where the last copy that started on a place came to rest: the places between are taken and
    // stay so, so the next copy starting there may go on from it.
    QHash<Place, QRectF> lastFrom;
    for (report::ReportObject &object : objects) {
        const Place start(object.geometry);
        QRectF rect = object.geometry;
        if (const auto it = lastFrom.constFind(start); it != lastFrom.cend())
            rect = *it;
        while (occupied.contains(Place(rect)))
            rect.translate(offset, offset);
        occupied.insert(Place(rect));
        lastFrom.insert(start, rect);
        object.geometry = rect;
    }
}

} // namespace designer
