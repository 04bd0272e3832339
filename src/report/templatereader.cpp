/*
 * Reads a template's XML into a Report with QXmlStreamReader. Parser walks the document in order:
 * parse reads the root, then readPage, readBand and readObject each consume their element's
 * children up to its end tag. Attribute helpers return a default when an attribute is absent and
 * throw TemplateError, with line, column and element, when it is malformed. m_elements tracks the
 * open elements, so a failure after a tag has been consumed still names one. Given limitBreaches,
 * values beyond the page, band or object limits are kept and described there rather than refused;
 * pages reach the report only after the whole stream has been checked.
 */
#include "report/templatereader.h"

#include "report/formruletext.h"
#include "report/objectlimits.h"
#include "report/pagelimits.h"
#include "report/templateerror.h"
#include "report/templatevocabulary.h"
#include "report/templatewriter.h"

#include <QBuffer>
#include <QFile>
#include <QXmlStreamReader>

#include <cmath>
#include <limits>

namespace report {

namespace {

using namespace vocabulary;
using namespace Qt::StringLiterals;

// Wider than any limit: values the object limits judge are read whatever they are.
constexpr double Unbounded = std::numeric_limits<double>::max();

// Turns the XML stream into a Report, one element at a time; every failure names the place.
class Parser
{
public:
    // The device must stay open and alive until parse returns.
    Parser(QIODevice &device, const QString &fileName, QStringList *limitBreaches)
        : m_xml(&device)
        , m_fileName(fileName)
        , m_limitBreaches(limitBreaches)
    {
    }

    Report parse()
    {
        Report report;
        // The declaration is seen only at its own token: its encoding is kept from there.
        QString encoding;
        // The encoding stays empty when the first token is not the declaration or the declaration
        // names none.
        if (m_xml.readNext() == QXmlStreamReader::StartDocument)
            encoding = m_xml.documentEncoding().toString();
        // If the first token is not already a start element, the reader skips ahead to one; a
        // stream error there is reported as an XML error rather than as a missing root.
        if (m_xml.tokenType() != QXmlStreamReader::StartElement && !m_xml.readNextStartElement())
            failOrXmlError(QStringLiteral("文件中没有 <report> 元素"));
        if (m_xml.name() != u"report")
            fail(QStringLiteral("根元素应为 <report>，而不是 <%1>").arg(m_xml.name()));
        // The program writes templates in UTF-8 only; text read through another declared encoding
        // could not be saved back as it was read.
        if (!encoding.isEmpty() && encoding.compare(u"UTF-8", Qt::CaseInsensitive) != 0)
            fail(QStringLiteral("模板声明的编码是 %1；模板文件只能用 UTF-8 编码").arg(encoding));
        readVersion();
        report.setMainDatasetName(text("maindataset"_L1));
        QList<Page> pages;
        // readNextStartElement returns false both at </report> and on a stream error, so checkXml
        // afterwards tells the two apart.
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"print")
                report.setPrintOptions(readPrint());
            else if (m_xml.name() == u"page")
                pages.append(readPage());
            else
                unknownElement();
        }
        checkXml();
        // Content after the root element is an XML error the stream reports on the next read.
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            checkXml();
        }
        // Pages are added only after every check has passed, so a failing file yields no partial
        // report.
        for (const Page &page : pages)
            report.addPage(page);
        return report;
    }

private:
    [[noreturn]] void fail(const QString &problem)
    {
        // At a start tag, that element is named. Otherwise the innermost recorded element is used,
        // and with none recorded, value() of the out-of-range index gives an empty name.
        const QString element = m_xml.tokenType() == QXmlStreamReader::StartElement
            ? m_xml.name().toString()
            : m_elements.value(m_elements.size() - 1);
        // Columns count from 1: the character just after what the reader had consumed.
        throw TemplateError(m_fileName, m_xml.lineNumber(), m_xml.columnNumber() + 1, element,
                            problem);
    }

    void checkXml()
    {
        if (m_xml.hasError())
            fail(QStringLiteral("XML 格式错误（%1）").arg(m_xml.errorString()));
    }

    [[noreturn]] void failOrXmlError(const QString &problem)
    {
        // A pending stream error takes precedence over the caller's problem, because it explains
        // the failure better.
        checkXml();
        fail(problem);
    }

    [[noreturn]] void unknownElement()
    {
        fail(QStringLiteral("不认识的元素 <%1>").arg(m_xml.name()));
    }

    void readVersion()
    {
        const QStringView version = m_xml.attributes().value("version"_L1);
        if (version.isEmpty())
            fail(QStringLiteral("缺少属性 version"));
        bool ok = false;
        const int number = version.toInt(&ok);
        // The version must be a positive integer that is no newer than the format this program
        // writes.
        if (!ok || number < 1)
            fail(QStringLiteral("属性 version 的值 “%1” 不是有效的版本号").arg(version));
        if (number > TemplateWriter::FormatVersion)
            fail(QStringLiteral("模板格式版本 %1 比本程序支持的版本 %2 新，请升级程序")
                     .arg(number)
                     .arg(TemplateWriter::FormatVersion));
    }

    QString text(QLatin1StringView name, const QString &fallback = QString())
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        // An attribute that is present but empty yields an empty string, not the fallback.
        return attributes.hasAttribute(name) ? attributes.value(name).toString() : fallback;
    }

    double number(QLatin1StringView name, double fallback, double minimum = -1e6, double maximum = 1e6)
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        if (!attributes.hasAttribute(name))
            return fallback;
        const QStringView value = attributes.value(name);
        bool ok = false;
        const double result = value.toDouble(&ok);
        // Text that is not a number, infinity and NaN are all refused; by default values must lie
        // within ±1e6.
        if (!ok || !std::isfinite(result))
            fail(QStringLiteral("属性 %1 的值 “%2” 不是数字").arg(name).arg(value));
        if (result < minimum || result > maximum)
            fail(QStringLiteral("属性 %1 的值 %2 超出范围 %3 至 %4")
                     .arg(name).arg(value).arg(minimum).arg(maximum));
        return result;
    }

    // A page or band value with its limits: refused by its owner's name when reading strictly,
    // read as it is and reported when reading for the designer.
    double limited(QLatin1StringView name, double fallback, double minimum, double maximum,
                   const QString &owner)
    {
        // The value is read without bounds so that the limits below, not number(), judge it.
        const double value = number(name, fallback, -Unbounded, Unbounded);
        if (value >= minimum && value <= maximum)
            return value;
        const QString problem = QStringLiteral("%1 的属性 %2 的值 %3 超出范围 %4 至 %5")
                                    .arg(owner, name, m_xml.attributes().value(name))
                                    .arg(minimum)
                                    .arg(maximum);
        // A null list means strict reading, so the breach is thrown; otherwise it is recorded and
        // the value kept as read.
        if (!m_limitBreaches)
            fail(problem);
        m_limitBreaches->append(problem);
        return value;
    }

    int integer(QLatin1StringView name, int fallback, int minimum, int maximum)
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        if (!attributes.hasAttribute(name))
            return fallback;
        const QStringView value = attributes.value(name);
        bool ok = false;
        const int result = value.toInt(&ok);
        // Values that are not integers and values out of range share one message, which states the
        // range.
        if (!ok || result < minimum || result > maximum)
            fail(QStringLiteral("属性 %1 的值 “%2” 不是 %3 至 %4 之间的整数")
                     .arg(name).arg(value).arg(minimum).arg(maximum));
        return result;
    }

    template<typename T, typename Parse>
    T word(QLatin1StringView name, T fallback, Parse parse)
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        if (!attributes.hasAttribute(name))
            return fallback;
        const QStringView value = attributes.value(name);
        // A parser returns nullopt for text it does not recognise.
        const std::optional<T> result = parse(value);
        if (!result)
            fail(QStringLiteral("属性 %1 的值 “%2” 无法识别").arg(name).arg(value));
        return *result;
    }

    bool flag(QLatin1StringView name, bool fallback) { return word(name, fallback, parseBool); }
    QColor color(QLatin1StringView name, const QColor &fallback) { return word(name, fallback, parseColor); }

    // Elements without children: whatever they contain besides blanks is a mistake.
    void skipEmptyElement()
    {
        // Text between the tags is passed over by readNextStartElement, and the loop ends at this
        // element's end tag.
        while (m_xml.readNextStartElement())
            unknownElement();
        checkXml();
    }

    PrintOptions readPrint()
    {
        PrintOptions options;
        // Absent attributes keep PrintOptions' own defaults; copies must be between 1 and 999.
        options.printerName = text("printer"_L1, options.printerName);
        options.copies = integer("copies"_L1, options.copies, 1, 999);
        skipEmptyElement();
        return options;
    }

    Page readPage()
    {
        // "page" is pushed so that failures among its children name it; it is popped once its end
        // tag has been read.
        m_elements.append(u"page"_qs);
        Page page;
        page.name = text("name"_L1);
        // Any paper the preview can show (see PageLimits).
        const QString owner = QStringLiteral("页面 %1").arg(page.name);
        // Absent sizes default to 210×297 mm and absent margins to 10 mm.
        page.paperSize = QSizeF(
            limited("width"_L1, 210, PageLimits::MinPaperSide, PageLimits::MaxSide, owner),
            limited("height"_L1, 297, PageLimits::MinPaperSide, PageLimits::MaxSide, owner));
        page.orientation = word("orientation"_L1, Page::Orientation::Portrait, parseOrientation);
        page.margins = QMarginsF(limited("left"_L1, 10, 0, PageLimits::MaxSide, owner),
                                 limited("top"_L1, 10, 0, PageLimits::MaxSide, owner),
                                 limited("right"_L1, 10, 0, PageLimits::MaxSide, owner),
                                 limited("bottom"_L1, 10, 0, PageLimits::MaxSide, owner));
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"band")
                page.bands.append(readBand());
            else if (m_xml.name() == u"background")
                page.background = readBackground();
            else
                unknownElement();
        }
        checkXml();
        m_elements.removeLast();
        return page;
    }

    PageBackground readBackground()
    {
        PageBackground background;
        const double left = number("left"_L1, 0);
        const double top = number("top"_L1, 0);
        // Width and height must not be negative, and rotation must lie within ±360.
        background.placement = QRectF(left, top, number("width"_L1, 0, 0),
                                      number("height"_L1, 0, 0));
        background.rotation = number("rotation"_L1, 0, -360, 360);
        if (m_xml.attributes().hasAttribute("rules"_L1)) {
            const auto rules = parseRules(m_xml.attributes().value("rules"_L1));
            if (!rules)
                fail(QStringLiteral("属性 rules 的值 “%1” 无法识别，应为如 “h 20 10 200; v 10 20 80” 的直线列表")
                         .arg(m_xml.attributes().value("rules"_L1).left(60)));
            background.rules = *rules;
        }
        // The image is the background element's own text, so this reads up to its end tag.
        background.imageData = readBase64();
        // Without an image there is no background, whatever placement or rules came with it: the
        // writer leaves such a background out, so keeping them would not survive a save.
        if (background.imageData.isEmpty())
            return {};
        return background;
    }

    QByteArray readBase64()
    {
        // The name is taken before readText moves on to the end tag; after that, fail has no start
        // tag to name, so the name is pushed first.
        const QString element = m_xml.name().toString();
        const QByteArray base64 = readText().toLatin1();
        auto decoded = QByteArray::fromBase64Encoding(base64,
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            m_elements.append(element);
            fail(QStringLiteral("图片数据不是有效的 Base64 编码"));
        }
        return *decoded;
    }

    Band readBand()
    {
        m_elements.append(u"band"_qs);
        Band band;
        // type is required even though word() below has a fallback.
        if (!m_xml.attributes().hasAttribute("type"_L1))
            fail(QStringLiteral("缺少属性 type"));
        band.id = integer("id"_L1, 0, 0, 1 << 30);
        band.type = word("type"_L1, BandType::MasterData, parseBandType);
        band.name = text("name"_L1);
        band.height = limited("height"_L1, 0, 0, PageLimits::MaxSide,
                              QStringLiteral("区域 %1").arg(band.name));
        band.datasetName = text("dataset"_L1);
        band.keepHeader = flag("keepheader"_L1, false);
        while (m_xml.readNextStartElement()) {
            // Each child's element name selects the object type; any other name fails.
            const std::optional<ObjectType> type = parseObjectElementName(m_xml.name());
            if (!type)
                unknownElement();
            band.objects.append(readObject(*type));
        }
        checkXml();
        m_elements.removeLast();
        return band;
    }

    ReportObject readObject(ObjectType type)
    {
        const QString elementName = m_xml.name().toString();
        // The start tag's position is kept because checkLimits runs after the children have been
        // consumed, and its error should point at the object's start.
        const qint64 line = m_xml.lineNumber();
        const qint64 column = m_xml.columnNumber() + 1;
        m_elements.append(elementName);
        ReportObject object;
        object.type = type;
        object.id = integer("id"_L1, 0, 0, 1 << 30);
        object.name = text("name"_L1);
        // Any finite number here; the object's limits are checked once it is complete.
        const double left = number("left"_L1, 0, -Unbounded, Unbounded);
        const double top = number("top"_L1, 0, -Unbounded, Unbounded);
        object.geometry = QRectF(left, top, number("width"_L1, 0, -Unbounded, Unbounded),
                                 number("height"_L1, 0, -Unbounded, Unbounded));
        TextStyle &style = object.style;
        style.hAlign = word("halign"_L1, style.hAlign, parseHAlign);
        style.vAlign = word("valign"_L1, style.vAlign, parseVAlign);
        style.wordWrap = flag("wordwrap"_L1, style.wordWrap);
        style.fill = color("fill"_L1, style.fill);
        style.shrinkToFit = flag("shrink"_L1, style.shrinkToFit);
        object.keepAspectRatio = flag("keepaspect"_L1, object.keepAspectRatio);
        // Barcode attributes are read only for barcode objects.
        if (type == ObjectType::Barcode)
            readBarcodeOptions(object.barcode);
        const QString pattern = text("format"_L1);
        object.format = DisplayFormat(pattern);
        if (!object.format.isValid())
            fail(QStringLiteral("显示格式 “%1” 无法识别，可用的格式如 %2.2f 或 %2.2m").arg(pattern));

        while (m_xml.readNextStartElement()) {
            const QStringView child = m_xml.name();
            // frame is accepted for any object type, font only for text, content for text and
            // barcodes, and data only for pictures; anything else is refused.
            if (child == u"frame") {
                style.frame.sides = word("sides"_L1, style.frame.sides, parseSides);
                style.frame.width = number("width"_L1, style.frame.width, -Unbounded, Unbounded);
                style.frame.color = color("color"_L1, style.frame.color);
                skipEmptyElement();
            } else if (child == u"font" && type == ObjectType::Text) {
                FontSpec &font = style.font;
                font.family = text("family"_L1, font.family);
                font.pointSize = number("size"_L1, font.pointSize, -Unbounded, Unbounded);
                font.bold = flag("bold"_L1, font.bold);
                font.italic = flag("italic"_L1, font.italic);
                font.underline = flag("underline"_L1, font.underline);
                font.color = color("color"_L1, font.color);
                skipEmptyElement();
            } else if (child == u"content"
                       && (type == ObjectType::Text || type == ObjectType::Barcode)) {
                object.text = readText();
            } else if (child == u"data" && type == ObjectType::Picture) {
                // The picture's bytes are the data element's text in Base64; "data" is pushed
                // before failing because the reader has already passed its start tag.
                const QByteArray base64 = readText().toLatin1();
                auto decoded = QByteArray::fromBase64Encoding(
                    base64, QByteArray::AbortOnBase64DecodingErrors);
                if (!decoded) {
                    m_elements.append(u"data"_qs);
                    fail(QStringLiteral("图片数据不是有效的 Base64 编码"));
                }
                object.imageData = *decoded;
            } else {
                unknownElement();
            }
        }
        checkXml();
        m_elements.removeLast();
        // Limits are checked on the complete object, since they may depend on several attributes
        // and children together.
        checkLimits(object, line, column, elementName);
        return object;
    }

    // An unknown symbology is kept as written: printing refuses it by name, and the designer
    // shows the object so the operator can pick another.
    void readBarcodeOptions(BarcodeOptions &barcode)
    {
        barcode.symbology = text("symbology"_L1, barcode.symbology);
        // The default is the current level as a one-character string, so a present value must be
        // exactly one character accepted by isErrorCorrectionLevel.
        const QString level = text("eclevel"_L1, QString(barcode.errorCorrection));
        if (level.size() != 1 || !BarcodeOptions::isErrorCorrectionLevel(level.front()))
            fail(QStringLiteral("二维码纠错等级 “%1” 无效，只能是 L、M、Q 或 H").arg(level));
        barcode.errorCorrection = level.front();
        barcode.humanReadable = flag("humanreadable"_L1, barcode.humanReadable);
        barcode.quietZone = flag("quietzone"_L1, barcode.quietZone);
    }

    // Strict reading refuses an object beyond its limits, at its start tag and by its name; the
    // designer reads it as it is, to bring it within them and let the operator save it again.
    void checkLimits(const ReportObject &object, qint64 line, qint64 column, const QString &element)
    {
        const QList<LimitBreach> breaches = ObjectLimits::breaches(object);
        if (breaches.isEmpty())
            return;
        // Strict reading throws the first breach at the object's start tag; otherwise every breach
        // is recorded.
        if (!m_limitBreaches)
            throw TemplateError(m_fileName, line, column, element, breaches.first().describe());
        for (const LimitBreach &breach : breaches)
            m_limitBreaches->append(breach.describe());
    }

    QString readText()
    {
        // The element is pushed so that an error inside it names it.
        m_elements.append(m_xml.name().toString());
        // ErrorOnUnexpectedElement turns a child element into a stream error, which checkXml then
        // reports.
        const QString content = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        checkXml();
        m_elements.removeLast();
        return content;
    }

    QXmlStreamReader m_xml;
    QString m_fileName;
    // Null for strict reading; otherwise limit breaches are collected here instead of thrown.
    QStringList *m_limitBreaches;
    QStringList m_elements; // open elements above the current one, for error messages
};

} // namespace

// Parsing reads the device from its current position; fileName is used only in error messages.
Report TemplateReader::read(QIODevice &device, const QString &fileName,
                            QStringList *limitBreaches)
{
    return Parser(device, fileName, limitBreaches).parse();
}

Report TemplateReader::read(const QByteArray &data, const QString &fileName,
                            QStringList *limitBreaches)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return read(buffer, fileName, limitBreaches);
}

// A file that cannot be opened throws a plain Error naming the path and the system's reason, not a
// TemplateError.
Report TemplateReader::readFile(const QString &path, QStringList *limitBreaches)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("无法打开报表模板 %1：%2。请检查文件的读取权限。")
                        .arg(path, file.errorString()));
    return read(file, path, limitBreaches);
}

} // namespace report
