/*
 * Writes and reads the .pjp prepared-report file through a QDataStream fixed at Qt_6_0. save scans
 * all items for barcodes to pick the version stamp, then writes magic, version, page count and
 * each page's size and items through writeItem. load checks magic and version and bounds every
 * count before reading. It enforces the preview's page limits and reads items through readItem.
 * readItem uses readEnum to reject out-of-range enum values and readBarcode for the symbol block
 * that follows a barcode item. Any stream failure or breached bound ends the load with one
 * operator-facing Error.
 */
#include "report/preparedreportfile.h"

#include "core/error.h"
#include "report/barcodesymbol.h"
#include "report/pagelimits.h"
#include "report/preparedreport.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace PreparedReportFile {

namespace {

constexpr quint32 Magic = 0x504A5052; // "PJPR"
// Version 2 adds barcodes; a file without them is still written as version 1, which programs
// from before barcodes open.
constexpr quint16 Version = 2;
constexpr quint16 BarcodeVersion = 2;
// Caps both the bar count and the label count of one symbol, so a damaged count fails before
// reserve() can ask for memory.
constexpr quint32 MaxBarcodeParts = 1000000; // bars of the largest symbol stay far below
// Pages: what the preview can show (see PageLimits). Items: a bound no real receipt comes near;
// it keeps a damaged file from asking for gigabytes.
constexpr quint32 MaxItemsPerPage = 1000000;

// Declared here because readBarcode uses it before the definition below.
template<typename Enum>
bool readEnum(QDataStream &in, Enum &value, int last);

// The field order must match readItem exactly; the barcode block is appended only for barcode
// items, so a file without barcodes keeps the version 1 layout.
void writeItem(QDataStream &out, const report::PreparedItem &item)
{
    const report::TextStyle &style = item.style;
    out << qint32(item.kind) << item.rect << item.text;
    out << style.font.family << style.font.pointSize << style.font.bold << style.font.italic
        << style.font.underline << style.font.color;
    out << qint32(style.hAlign) << qint32(style.vAlign) << style.wordWrap;
    out << qint32(style.frame.sides.toInt()) << style.frame.width << style.frame.color;
    out << style.fill << item.image << item.keepAspectRatio << qint32(item.sourceId);
    if (item.kind != report::PreparedItem::Kind::Barcode)
        return;
    // A barcode item with no symbol still writes an empty default symbol, so the stream stays
    // aligned for readBarcode.
    const report::BarcodeSymbol symbol = item.barcode ? *item.barcode : report::BarcodeSymbol();
    out << symbol.size << symbol.bars << symbol.barHeight << symbol.error
        << quint32(symbol.labels.size());
    for (const report::BarcodeSymbol::Label &label : symbol.labels)
        out << label.position << label.size << qint32(label.anchor) << label.text;
}

bool readBarcode(QDataStream &in, report::PreparedItem &item)
{
    // Built separately and attached to the item only after the labels are read, so an early
    // failure leaves the item without a partial symbol.
    auto symbol = std::make_shared<report::BarcodeSymbol>();
    quint32 bars = 0;
    in >> symbol->size >> bars;
    // Checked before reserve() so a count read from damaged bytes cannot request a huge
    // allocation.
    if (in.status() != QDataStream::Ok || bars > MaxBarcodeParts)
        return false;
    symbol->bars.reserve(bars);
    for (quint32 i = 0; i < bars; ++i) {
        QRectF bar;
        in >> bar;
        symbol->bars.append(bar);
    }
    quint32 labels = 0;
    in >> symbol->barHeight >> symbol->error >> labels;
    if (in.status() != QDataStream::Ok || labels > MaxBarcodeParts)
        return false;
    for (quint32 i = 0; i < labels; ++i) {
        report::BarcodeSymbol::Label label;
        in >> label.position >> label.size;
        // An anchor value outside 0..Right rejects the whole file as damaged.
        if (!readEnum(in, label.anchor, int(report::BarcodeSymbol::Label::Anchor::Right)))
            return false;
        in >> label.text;
        symbol->labels.append(label);
    }
    item.barcode = std::move(symbol);
    return in.status() == QDataStream::Ok;
}

template<typename Enum>
bool readEnum(QDataStream &in, Enum &value, int last)
{
    qint32 raw = 0;
    in >> raw;
    // With last = 2, a raw 3 or -1 fails; value is written only when valid, so on failure it keeps
    // what it held.
    if (raw < 0 || raw > last)
        return false;
    value = Enum(raw);
    return true;
}

bool readItem(QDataStream &in, report::PreparedItem &item, quint16 version)
{
    report::TextStyle &style = item.style;
    // A version 1 file cannot hold barcodes, so a Barcode kind counts as out of range there and
    // the file is reported damaged.
    const auto lastKind = version >= BarcodeVersion ? report::PreparedItem::Kind::Barcode
                                                    : report::PreparedItem::Kind::Picture;
    if (!readEnum(in, item.kind, int(lastKind)))
        return false;
    in >> item.rect >> item.text;
    in >> style.font.family >> style.font.pointSize >> style.font.bold >> style.font.italic
        >> style.font.underline >> style.font.color;
    if (!readEnum(in, style.hAlign, int(report::HAlign::Justify))
        || !readEnum(in, style.vAlign, int(report::VAlign::Bottom)))
        return false;
    in >> style.wordWrap;
    qint32 sides = 0;
    in >> sides >> style.frame.width >> style.frame.color;
    // Bits beyond AllSides are dropped rather than refused.
    style.frame.sides = report::Frame::Sides::fromInt(sides & report::Frame::AllSides);
    qint32 sourceId = 0;
    in >> style.fill >> item.image >> item.keepAspectRatio >> sourceId;
    item.sourceId = sourceId;
    // Only barcode items carry the extra block, mirroring writeItem.
    if (item.kind == report::PreparedItem::Kind::Barcode)
        return readBarcode(in, item);
    return in.status() == QDataStream::Ok;
}

Error damaged(const QString &path)
{
    return Error(QStringLiteral("文件“%1”已损坏，无法打开。请重新准备报表后再保存。")
                     .arg(QDir::toNativeSeparators(path)));
}

} // namespace

void save(const report::PreparedReport &prepared, const QString &path)
{
    // QSaveFile writes to a temporary file and replaces path only on commit(), so a failed save
    // leaves an earlier file at path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("无法写入文件“%1”：%2。请选择其他文件夹。")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
    QDataStream out(&file);
    out.setVersion(QDataStream::Qt_6_0);
    // Stays false when no page holds a barcode, so the file is stamped version 1.
    bool hasBarcode = false;
    for (const report::PreparedPage &page : prepared.pages) {
        for (const report::PreparedItem &item : page.items)
            hasBarcode = hasBarcode || item.kind == report::PreparedItem::Kind::Barcode;
    }
    out << Magic << quint16(hasBarcode ? BarcodeVersion : 1) << quint32(prepared.pages.size());
    for (const report::PreparedPage &page : prepared.pages) {
        out << page.size << quint32(page.items.size());
        for (const report::PreparedItem &item : page.items)
            writeItem(out, item);
    }
    // Because of the short-circuit, commit() is skipped when the stream already failed, and the
    // uncommitted temporary file is discarded.
    if (out.status() != QDataStream::Ok || !file.commit())
        throw Error(QStringLiteral("无法写入文件“%1”：%2。请检查磁盘空间后重试。")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
}

report::PreparedReport load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("无法打开文件“%1”：%2。")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint16 version = 0;
    in >> magic >> version;
    if (in.status() != QDataStream::Ok || magic != Magic)
        throw Error(QStringLiteral("文件“%1”不是保存的预览报表（*.pjp）。")
                        .arg(QDir::toNativeSeparators(path)));
    // Version 0 is never written, so it is refused along with anything newer than Version.
    if (version == 0 || version > Version)
        throw Error(QStringLiteral("文件“%1”由较新版本的程序保存，请用新版本打开。")
                        .arg(QDir::toNativeSeparators(path)));

    report::PreparedReport prepared;
    quint32 pageCount = 0;
    in >> pageCount;
    if (in.status() != QDataStream::Ok)
        throw damaged(path);
    // Reported with the file's page count and the limit, separately from the damaged-file message.
    if (pageCount > quint32(report::PageLimits::MaxPages))
        throw Error(QStringLiteral("文件“%1”有 %2 页，超过预览能显示的 %3 页，无法打开。")
                        .arg(QDir::toNativeSeparators(path))
                        .arg(pageCount)
                        .arg(report::PageLimits::MaxPages));
    // Running sum of page heights in mm, checked after each page; three 297 mm pages give 891 mm.
    // The message shows the limit in metres with no decimals.
    double length = 0.0;
    for (quint32 p = 0; p < pageCount; ++p) {
        report::PreparedPage page;
        quint32 itemCount = 0;
        in >> page.size >> itemCount;
        // The item count is bounded before any of the page's items are read.
        if (in.status() != QDataStream::Ok || itemCount > MaxItemsPerPage)
            throw damaged(path);
        if (!report::PageLimits::sizeFits(page.size))
            throw Error(QStringLiteral("文件“%1”第 %2 页的大小 %3 × %4 mm 超出预览能显示的范围"
                                       "（每边大于 0、最多 %5 mm），无法打开。")
                            .arg(QDir::toNativeSeparators(path))
                            .arg(p + 1)
                            .arg(page.size.width())
                            .arg(page.size.height())
                            .arg(report::PageLimits::MaxSide));
        length += page.size.height();
        if (length > report::PageLimits::MaxTotalLength)
            throw Error(QStringLiteral("文件“%1”的页面总长超过预览能显示的 %2 米，无法打开。")
                            .arg(QDir::toNativeSeparators(path))
                            .arg(report::PageLimits::MaxTotalLength / 1000.0, 0, 'f', 0));
        for (quint32 i = 0; i < itemCount; ++i) {
            report::PreparedItem item;
            // One bad item aborts the whole load; no partial report is returned.
            if (!readItem(in, item, version))
                throw damaged(path);
            page.items.append(std::move(item));
        }
        prepared.pages.append(std::move(page));
    }
    return prepared;
}

} // namespace PreparedReportFile
