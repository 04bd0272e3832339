/*
 * Turns a Report into template XML. It writes the report element and its print options, then each
 * page with its optional background, its bands and their objects in stored order. Every word and
 * number goes through the shared vocabulary, and optional attributes are left out when they hold
 * their default, so the bytes depend only on the report. write checks object limits before
 * emitting anything. toByteArray writes into a memory buffer, and writeFile hands that buffer to
 * QSaveFile so that a failed save leaves the old file in place.
 */
#include "report/templatewriter.h"

#include "report/formruletext.h"
#include "report/objectlimits.h"
#include "report/report.h"
#include "report/templatevocabulary.h"

#include "core/error.h"

#include <QBuffer>
#include <QDir>
#include <QSaveFile>
#include <QXmlStreamWriter>

namespace report {

namespace {

using namespace vocabulary;

// XML 1.0 cannot carry most control characters; they have no place in a printed receipt.
QString xmlSafe(const QString &text)
{
    // Drops every code unit below U+0020 except tab, line feed and carriage return. Everything at
    // or above U+0020 passes unchanged, including surrogate code units.
    QString safe;
    safe.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r')
            safe.append(c);
    }
    return safe;
}

// XML readers turn a raw carriage return into a line feed; a character reference keeps it.
void writeContent(QXmlStreamWriter &xml, const QString &text)
{
    xml.writeStartElement(u"content"_qs);
    // Splitting at each carriage return and writing &#13; between the pieces turns "a\r\nb" into
    // "a", &#13; and "\nb". The reader then gets the carriage return back.
    const QStringList pieces = text.split(u'\r');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            xml.writeEntityReference(u"#13"_qs);
        // Empty pieces are skipped, so content that is only "\r" writes just the reference.
        if (!pieces[i].isEmpty())
            xml.writeCharacters(pieces[i]);
    }
    xml.writeEndElement();
}

void writeGeometry(QXmlStreamWriter &xml, const ReportObject &object)
{
    xml.writeAttribute(u"id"_qs, QString::number(object.id));
    xml.writeAttribute(u"name"_qs, xmlSafe(object.name));
    xml.writeAttribute(u"left"_qs, numberText(object.geometry.left()));
    xml.writeAttribute(u"top"_qs, numberText(object.geometry.top()));
    xml.writeAttribute(u"width"_qs, numberText(object.geometry.width()));
    xml.writeAttribute(u"height"_qs, numberText(object.geometry.height()));
}

void writeFrame(QXmlStreamWriter &xml, const Frame &frame)
{
    xml.writeEmptyElement(u"frame"_qs);
    xml.writeAttribute(u"sides"_qs, sidesText(frame.sides));
    xml.writeAttribute(u"width"_qs, numberText(frame.width));
    xml.writeAttribute(u"color"_qs, colorText(frame.color));
}

void writeObject(QXmlStreamWriter &xml, const ReportObject &object)
{
    // The element name comes from the object type. Each case writes only the attributes that type
    // carries, and the single writeEndElement after the switch closes the element.
    xml.writeStartElement(objectElementName(object.type));
    writeGeometry(xml, object);
    const TextStyle &style = object.style;
    switch (object.type) {
    case ObjectType::Text:
        xml.writeAttribute(u"halign"_qs, hAlignText(style.hAlign));
        xml.writeAttribute(u"valign"_qs, vAlignText(style.vAlign));
        xml.writeAttribute(u"wordwrap"_qs, boolText(style.wordWrap));
        xml.writeAttribute(u"format"_qs, xmlSafe(object.format.pattern()));
        xml.writeAttribute(u"fill"_qs, colorText(style.fill));
        // Written only when set, so templates that do not use it keep their bytes.
        if (style.shrinkToFit)
            xml.writeAttribute(u"shrink"_qs, boolText(true));
        // QXmlStreamWriter accepts attributes only before the first child. So every attribute of
        // the text element, shrink included, must be written above this font child.
        xml.writeEmptyElement(u"font"_qs);
        xml.writeAttribute(u"family"_qs, xmlSafe(style.font.family));
        xml.writeAttribute(u"size"_qs, numberText(style.font.pointSize));
        xml.writeAttribute(u"bold"_qs, boolText(style.font.bold));
        xml.writeAttribute(u"italic"_qs, boolText(style.font.italic));
        xml.writeAttribute(u"underline"_qs, boolText(style.font.underline));
        xml.writeAttribute(u"color"_qs, colorText(style.font.color));
        writeFrame(xml, style.frame);
        // Text goes last, as a content child, so that carriage returns survive through
        // writeContent.
        writeContent(xml, xmlSafe(object.text));
        break;
    case ObjectType::Line:
        writeFrame(xml, style.frame);
        break;
    case ObjectType::Rectangle:
        xml.writeAttribute(u"fill"_qs, colorText(style.fill));
        writeFrame(xml, style.frame);
        break;
    case ObjectType::Picture:
        xml.writeAttribute(u"keepaspect"_qs, boolText(object.keepAspectRatio));
        writeFrame(xml, style.frame);
        // Image bytes are stored as Base64 text inside a data child.
        xml.writeTextElement(u"data"_qs, QString::fromLatin1(object.imageData.toBase64()));
        break;
    case ObjectType::Barcode: {
        const BarcodeOptions &barcode = object.barcode;
        xml.writeAttribute(u"symbology"_qs, xmlSafe(barcode.symbology));
        // Options are written only where they differ from what reading assumes.
        if (barcode.errorCorrection != u'M')
            xml.writeAttribute(u"eclevel"_qs, QString(barcode.errorCorrection));
        if (barcode.humanReadable)
            xml.writeAttribute(u"humanreadable"_qs, boolText(true));
        if (!barcode.quietZone)
            xml.writeAttribute(u"quietzone"_qs, boolText(false));
        writeFrame(xml, style.frame);
        writeContent(xml, xmlSafe(object.text));
        break;
    }
    }
    xml.writeEndElement();
}

void writeBand(QXmlStreamWriter &xml, const Band &band)
{
    xml.writeStartElement(u"band"_qs);
    xml.writeAttribute(u"id"_qs, QString::number(band.id));
    xml.writeAttribute(u"type"_qs, bandTypeText(band.type));
    xml.writeAttribute(u"name"_qs, xmlSafe(band.name));
    xml.writeAttribute(u"height"_qs, numberText(band.height));
    xml.writeAttribute(u"dataset"_qs, xmlSafe(band.datasetName));
    xml.writeAttribute(u"keepheader"_qs, boolText(band.keepHeader));
    for (const ReportObject &object : band.objects)
        writeObject(xml, object);
    xml.writeEndElement();
}

void writePage(QXmlStreamWriter &xml, const Page &page)
{
    xml.writeStartElement(u"page"_qs);
    xml.writeAttribute(u"name"_qs, xmlSafe(page.name));
    xml.writeAttribute(u"width"_qs, numberText(page.paperSize.width()));
    xml.writeAttribute(u"height"_qs, numberText(page.paperSize.height()));
    xml.writeAttribute(u"orientation"_qs, orientationText(page.orientation));
    xml.writeAttribute(u"left"_qs, numberText(page.margins.left()));
    xml.writeAttribute(u"top"_qs, numberText(page.margins.top()));
    xml.writeAttribute(u"right"_qs, numberText(page.margins.right()));
    xml.writeAttribute(u"bottom"_qs, numberText(page.margins.bottom()));
    // The background element appears only for a non-empty background. Its Base64 image is the
    // element's text, written after all of its attributes.
    if (!page.background.isEmpty()) {
        const PageBackground &background = page.background;
        xml.writeStartElement(u"background"_qs);
        xml.writeAttribute(u"left"_qs, numberText(background.placement.left()));
        xml.writeAttribute(u"top"_qs, numberText(background.placement.top()));
        xml.writeAttribute(u"width"_qs, numberText(background.placement.width()));
        xml.writeAttribute(u"height"_qs, numberText(background.placement.height()));
        // Written only when there is something to say, so older templates keep their bytes.
        if (background.rotation != 0)
            xml.writeAttribute(u"rotation"_qs, numberText(background.rotation));
        if (!background.rules.isEmpty())
            xml.writeAttribute(u"rules"_qs, rulesText(background.rules));
        xml.writeCharacters(QString::fromLatin1(background.imageData.toBase64()));
        xml.writeEndElement();
    }
    for (const Band &band : page.bands)
        writeBand(xml, band);
    xml.writeEndElement();
}

// What the reader would refuse is never written, not even in part: such a file could not be
// printed.
void checkLimits(const Report &report)
{
    // Walks every object of every band on every page and stops at the first object with a breach.
    // Only that object's first breach is reported.
    for (const Page &page : report.pages()) {
        for (const Band &band : page.bands) {
            for (const ReportObject &object : band.objects) {
                const QList<LimitBreach> breaches = ObjectLimits::breaches(object);
                if (!breaches.isEmpty())
                    throw Error(QStringLiteral("无法保存报表模板：%1。请在设计器中改正该对象后再保存。")
                                    .arg(breaches.first().describe()));
            }
        }
    }
}

} // namespace

void TemplateWriter::write(const Report &report, QIODevice &device)
{
    // Limits are checked before the XML writer is created, so a refused report writes nothing to
    // the device.
    checkLimits(report);
    QXmlStreamWriter xml(&device);
    // The formatting is fixed at a one-space indent, so equal reports give equal bytes.
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement(u"report"_qs);
    xml.writeAttribute(u"version"_qs, QString::number(FormatVersion));
    xml.writeAttribute(u"maindataset"_qs, xmlSafe(report.mainDatasetName()));
    xml.writeEmptyElement(u"print"_qs);
    xml.writeAttribute(u"printer"_qs, xmlSafe(report.printOptions().printerName));
    xml.writeAttribute(u"copies"_qs, QString::number(report.printOptions().copies));
    for (const Page &page : report.pages())
        writePage(xml, page);
    xml.writeEndElement();
    xml.writeEndDocument();
    // QXmlStreamWriter records an error instead of throwing, so the check is made once, after the
    // document is ended.
    if (xml.hasError()) {
        // The writer fails either on the device or on text XML cannot hold; only the first has a
        // device error to tell.
        const QString deviceError = device.errorString();
        // An open device whose error string is empty, or equal to a fresh QBuffer's default,
        // reported nothing of its own. The failure is then taken to be text that XML cannot
        // encode. Otherwise, including for a closed device, the device's message is passed on.
        if (device.isOpen() && (deviceError.isEmpty() || deviceError == QBuffer().errorString()))
            throw Error(QStringLiteral("无法写入报表模板：模板中有 XML 无法表示的字符（例如不成对的代理字符）。"));
        throw Error(QStringLiteral("无法写入报表模板：%1。请检查磁盘空间和文件权限。").arg(deviceError));
    }
}

QByteArray TemplateWriter::toByteArray(const Report &report)
{
    // The buffer writes into data. An Error thrown by write propagates, and the partial array is
    // discarded.
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    write(report, buffer);
    return data;
}

void TemplateWriter::writeFile(const Report &report, const QString &path)
{
    // The whole template is built in memory first, so limit and encoding errors are thrown before
    // the target file is even opened.
    const QByteArray data = toByteArray(report);
    QSaveFile file(path);
    // A failed open, a short write and a failed commit share one message. In each case nothing is
    // committed, so the existing file at path is left as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        // QSaveFile keeps the cause of a failed write or rename in its error string.
        throw Error(QStringLiteral("无法保存报表模板 %1：%2。请检查磁盘空间和文件夹的写入权限。")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
    }
}

} // namespace report
