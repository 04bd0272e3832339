#include "report/layoutengine.h"

#include "report/bandfit.h"
#include "report/bandplacement.h"
#include "report/barcodeencoder.h"
#include "report/dataset.h"
#include "report/datasetrun.h"
#include "report/expressionfunction.h"
#include "report/pagelimits.h"
#include "report/rasterimage.h"
#include "report/report.h"
#include "report/textexpression.h"

#include "core/error.h"

#include <QHash>

#include <memory>
#include <optional>

namespace report {

namespace {

constexpr double Tolerance = 1e-6; // mm; bands that fit exactly must not break the page

// A text object's expression resolved once per run: literal pieces and (dataset, field) pairs.
struct CompiledPiece
{
    QString literal;
    Dataset *dataset = nullptr;
    int field = -1;
    QString function; // a call on the field (digit, capitals); empty: the field's value
    QStringList arguments;
};

struct CompiledObject
{
    const ReportObject *object = nullptr;
    QList<CompiledPiece> pieces;
    QImage image;
};

// The run's progress towards the engine's handler; without a handler it only tests a pointer.
struct RunProgress
{
    const LayoutEngine::ProgressHandler *handler = nullptr;
    int interval = LayoutEngine::DefaultProgressInterval;
    int rowCount = 0;
    int rowsDone = 0;
    bool cancelled = false;
    bool full = false;    // the pages have reached what the preview can show
    double length = 0.0;  // mm of paper laid out so far

    bool stopped() const { return cancelled || full; }

    // Whether one more sheet of this height fits within the page limits; once not, the run is
    // full and says so in one error line.
    bool roomForPage(qsizetype pagesDone, double height, QStringList &errors)
    {
        if (pagesDone < PageLimits::MaxPages && length + height <= PageLimits::MaxTotalLength)
            return true;
        if (!full) {
            full = true;
            errors.append(QStringLiteral("报表超出预览能显示的范围（最多 %1 页，纸张总长最多 %2 米），"
                                         "只排出了前 %3 页。请减少数据的行数或缩小页面。")
                              .arg(PageLimits::MaxPages)
                              .arg(PageLimits::MaxTotalLength / 1000.0, 0, 'f', 0)
                              .arg(pagesDone));
        }
        return false;
    }

    // One more row placed; false once the handler has asked to stop.
    bool rowPlaced(qsizetype pagesDone)
    {
        if (!handler)
            return true;
        ++rowsDone;
        if (rowsDone % interval == 0 && !(*handler)(rowsDone, rowCount, int(pagesDone)))
            cancelled = true;
        return !cancelled;
    }
};

QString objectLabel(const ReportObject &object)
{
    return object.name.isEmpty() ? QStringLiteral("#%1").arg(object.id) : object.name;
}

// The run's barcodes: libzint is opened with the first one (a template without barcodes never
// touches it), and a content met again (a page footer on every page) is encoded once.
class BarcodeSource
{
public:
    std::shared_ptr<const BarcodeSymbol> symbol(const ReportObject &object, const QString &content)
    {
        const auto key = std::make_pair(object.id, content);
        if (const auto found = m_symbols.constFind(key); found != m_symbols.constEnd())
            return *found;
        auto symbol = std::make_shared<BarcodeSymbol>(encode(object.barcode, content));
        m_symbols.insert(key, symbol);
        return symbol;
    }

private:
    BarcodeSymbol encode(const BarcodeOptions &options, const QString &content)
    {
        if (!m_encoder && m_loadError.isEmpty()) {
            try {
                m_encoder.emplace();
            } catch (const Error &error) {
                m_loadError = error.message();
            }
        }
        if (!m_encoder) {
            BarcodeSymbol failed;
            failed.error = m_loadError;
            return failed;
        }
        return m_encoder->encode(options, content);
    }

    std::optional<BarcodeEncoder> m_encoder;
    QString m_loadError;
    QHash<std::pair<int, QString>, std::shared_ptr<const BarcodeSymbol>> m_symbols;
};

// Lays out one template page design into prepared pages. Page headers and footers go where the
// band placement puts them on every page; the body flows from its top, row by row, breaking the
// page where the footers begin.
class PageLayout
{
public:
    PageLayout(const Page &page, const QHash<const ReportObject *, CompiledObject> &compiled,
               QHash<Dataset *, int> &currentRows, DatasetRun &run, QStringList &errors,
               const QLocale &locale, QList<PreparedPage> &output, RunProgress &progress,
               BarcodeSource &barcodes)
        : m_page(page)
        , m_compiled(compiled)
        , m_rows(currentRows)
        , m_run(run)
        , m_errors(errors)
        , m_locale(locale)
        , m_output(output)
        , m_progress(progress)
        , m_barcodes(barcodes)
        , m_placement(page)
    {
    }

    void run(Dataset *mainDataset)
    {
        startPage();
        for (const Band &band : m_page.bands) {
            if (m_progress.stopped())
                break; // the page so far still gets its footer
            switch (band.type) {
            case BandType::PageHeader:
            case BandType::PageFooter:
                break;
            case BandType::ReportTitle:
            case BandType::DataHeader:
                placeHeading(band);
                break;
            case BandType::MasterData:
                placeMaster(band, mainDataset);
                break;
            case BandType::ReportSummary:
                placeFlowing(band);
                m_headings.clear();
                break;
            }
        }
        finishPage();
    }

private:
    double footerTop() const { return m_placement.bodyBottom(); }
    double bodyTop() const { return m_placement.bodyTop(); }
    PreparedPage &current() { return m_output.last(); }

    void startPage()
    {
        PreparedPage page;
        page.size = m_page.size();
        if (!m_page.background.isEmpty()) {
            // Decoded once per template page; the pages share the image.
            if (m_background.isNull())
                m_background = RasterImage::decode(m_page.background.imageData);
            page.background = m_background;
            page.backgroundRect = m_page.background.placement;
            page.backgroundRotation = m_page.background.rotation;
        }
        m_output.append(page);
        m_progress.length += page.size.height();
        placeEdges(BandType::PageHeader);
        m_y = bodyTop();
        m_headings.clear();
    }

    void finishPage() { placeEdges(BandType::PageFooter); }

    // The page headers or footers, where the placement puts them on every page.
    void placeEdges(BandType type)
    {
        for (int i = 0; i < m_page.bands.size(); ++i) {
            if (m_page.bands[i].type == type)
                placeAt(m_page.bands[i], m_placement.rects().at(i).top());
        }
    }

    // False when the page limits leave no room for another sheet.
    bool newPage()
    {
        if (!m_progress.roomForPage(m_output.size(), m_page.size().height(), m_errors))
            return false;
        finishPage();
        startPage();
        return true;
    }

    bool fits(double height) const { return m_y + height <= footerTop() + Tolerance; }

    // A band that does not fit goes to the next page, unless the page body is still empty (a band
    // taller than the page prints from the top and is cut, rather than breaking pages forever).
    void placeFlowing(const Band &band)
    {
        if (!fits(band.height) && m_y > bodyTop() + Tolerance && !newPage())
            return;
        place(band);
    }

    void placeHeading(const Band &band)
    {
        if (!fits(band.height) && m_y > bodyTop() + Tolerance && !newPage())
            return;
        m_headings.append({current().items.size(), m_y});
        place(band);
    }

    void placeMaster(const Band &band, Dataset *mainDataset)
    {
        Dataset *dataset = mainDataset;
        if (!band.datasetName.isEmpty()) {
            dataset = m_run.use(band.datasetName);
            if (!dataset) {
                if (!m_run.find(band.datasetName))
                    m_errors.append(QStringLiteral("区域 %1：没有名为 “%2” 的数据集，请在设计器中改正区域的数据集。")
                                        .arg(band.name, band.datasetName));
                return;
            }
        }
        const int rows = dataset ? dataset->rowCount() : 1;
        for (int row = 0; row < rows; ++row) {
            if (dataset)
                m_rows[dataset] = row;
            if (!fits(band.height) && m_y > bodyTop() + Tolerance) {
                if (row == 0 && band.keepHeader)
                    moveHeadingToNewPage();
                else
                    newPage();
                if (m_progress.full)
                    return;
            }
            place(band);
            m_headings.clear();
            if (!m_progress.rowPlaced(m_output.size()))
                return;
        }
    }

    // The headings printed just before the first row (data header, title) go with it to the
    // next page; those at the very top of the page stay, as moving them would gain nothing.
    void moveHeadingToNewPage()
    {
        qsizetype firstItem = -1;
        double headingY = 0;
        for (const auto &[item, y] : m_headings) {
            if (y > bodyTop() + Tolerance) {
                firstItem = item;
                headingY = y;
                break;
            }
        }
        if (firstItem < 0) {
            newPage();
            return;
        }
        if (!m_progress.roomForPage(m_output.size(), m_page.size().height(), m_errors))
            return;
        QList<PreparedItem> moved = current().items.mid(firstItem);
        current().items.resize(firstItem);
        const double headingHeight = m_y - headingY;
        newPage();
        const double shift = m_y - headingY;
        for (PreparedItem &item : moved) {
            item.rect.translate(0, shift);
            current().items.append(item);
        }
        m_y += headingHeight;
    }

    void place(const Band &band)
    {
        placeAt(band, m_y);
        m_y += band.height;
    }

    void placeAt(const Band &band, double y)
    {
        const QPointF origin = m_placement.strip(y, band.height).topLeft();
        QList<PreparedItem> &items = current().items;
        for (const ReportObject &object : band.objects) {
            PreparedItem item;
            item.rect = object.geometry.translated(origin);
            item.style = object.style;
            item.sourceId = object.id;
            item.keepAspectRatio = object.keepAspectRatio;
            const CompiledObject &compiled = m_compiled[&object];
            switch (object.type) {
            case ObjectType::Text:
                item.kind = PreparedItem::Kind::Text;
                item.text = resolve(compiled);
                break;
            case ObjectType::Line:
                item.kind = PreparedItem::Kind::Line;
                break;
            case ObjectType::Rectangle:
                item.kind = PreparedItem::Kind::Rectangle;
                break;
            case ObjectType::Picture:
                item.kind = PreparedItem::Kind::Picture;
                item.image = compiled.image;
                break;
            case ObjectType::Barcode:
                item.kind = PreparedItem::Kind::Barcode;
                item.text = resolve(compiled);
                item.barcode = m_barcodes.symbol(object, item.text);
                if (!item.barcode->error.isEmpty())
                    m_errors.append(QStringLiteral("条码 %1：%2。").arg(objectLabel(object),
                                                                     item.barcode->error));
                break;
            }
            items.append(item);
        }
    }

    QString resolve(const CompiledObject &compiled) const
    {
        QString text;
        for (const CompiledPiece &piece : compiled.pieces) {
            if (!piece.dataset) {
                text += piece.literal;
                continue;
            }
            const int row = m_rows.value(piece.dataset, 0);
            if (row >= piece.dataset->rowCount())
                continue; // no current row: the field prints empty
            const QVariant value = piece.dataset->value(row, piece.field);
            if (piece.function.isEmpty()) {
                text += compiled.object->format.format(value, m_locale);
                continue;
            }
            try {
                text += ExpressionFunction::evaluate(piece.function, piece.arguments, value);
            } catch (const Error &error) {
                m_errors.append(QStringLiteral("对象 %1：%2").arg(objectLabel(*compiled.object),
                                                                error.message()));
            }
        }
        return text;
    }

    const Page &m_page;
    const QHash<const ReportObject *, CompiledObject> &m_compiled;
    QHash<Dataset *, int> &m_rows;
    DatasetRun &m_run;
    QStringList &m_errors;
    const QLocale &m_locale;
    QList<PreparedPage> &m_output;
    RunProgress &m_progress;
    BarcodeSource &m_barcodes;

    const BandPlacement m_placement;
    QImage m_background;
    double m_y = 0;
    // Title and data header bands placed since the last row: (first item, top) of each.
    QList<std::pair<qsizetype, double>> m_headings;
};

CompiledObject compile(const ReportObject &object, DatasetRun &run, QStringList &errors)
{
    CompiledObject compiled;
    compiled.object = &object;
    if (object.type == ObjectType::Picture && !object.imageData.isEmpty()) {
        compiled.image = RasterImage::decode(object.imageData);
        if (compiled.image.isNull())
            errors.append(QStringLiteral("图片 %1：%2")
                              .arg(objectLabel(object), RasterImage::unreadableReason(object.imageData)));
    }
    if (object.type != ObjectType::Text && object.type != ObjectType::Barcode)
        return compiled;
    if (!object.format.isValid())
        errors.append(QStringLiteral("对象 %1：显示格式 “%2” 无法识别，请改为 %2.2f 或 %2.2m 这样的格式。")
                          .arg(objectLabel(object), object.format.pattern()));
    const TextExpression expression = TextExpression::parse(object.text);
    for (const QString &error : expression.errors())
        errors.append(QStringLiteral("对象 %1：%2").arg(objectLabel(object), error));
    for (const TextExpression::Segment &segment : expression.segments()) {
        CompiledPiece piece;
        piece.function = segment.function;
        piece.arguments = segment.arguments;
        if (!segment.isField && !segment.isFunction()) {
            piece.literal = segment.text;
        } else if (Dataset *dataset = run.use(segment.dataset)) {
            piece.field = dataset->fieldIndex(segment.field);
            if (piece.field < 0)
                errors.append(QStringLiteral("对象 %1：数据集 “%2” 中没有字段 “%3”，请在设计器中改正字段名称。")
                                  .arg(objectLabel(object), segment.dataset, segment.field));
            else
                piece.dataset = dataset;
        } else if (!run.find(segment.dataset)) {
            errors.append(QStringLiteral("对象 %1：没有名为 “%2” 的数据集，请在设计器中改正表达式 %3。")
                              .arg(objectLabel(object), segment.dataset, segment.text));
        }
        // Unresolvable fields print nothing; the error line says why.
        if ((!segment.isField && !segment.isFunction()) || piece.dataset)
            compiled.pieces.append(piece);
    }
    return compiled;
}

} // namespace

LayoutEngine::LayoutEngine(const Report &report)
    : m_report(report)
{
}

void LayoutEngine::addDataset(Dataset *dataset)
{
    m_datasets.append(dataset);
}

void LayoutEngine::setProgressHandler(ProgressHandler handler, int interval)
{
    m_progress = std::move(handler);
    m_progressInterval = qMax(1, interval);
}

PreparedReport LayoutEngine::prepare()
{
    return prepareEach(1, {});
}

PreparedReport LayoutEngine::prepareEach(int count, const std::function<void(int)> &select)
{
    PreparedReport result;
    if (m_report.isEmpty() || count < 1)
        return result;
    if (select)
        select(0);
    DatasetRun run(m_datasets, &result.errors);

    Dataset *mainDataset = nullptr;
    const QString mainName = m_report.mainDatasetName();
    if (!mainName.isEmpty()) {
        mainDataset = run.use(mainName);
        if (!mainDataset && !run.find(mainName))
            result.errors.append(QStringLiteral("报表的主数据集 “%1” 不存在，请在设计器中改正报表的主数据集。")
                                     .arg(mainName));
    }

    QHash<const ReportObject *, CompiledObject> compiled;
    for (const Page &page : m_report.pages()) {
        for (const Band &band : page.bands) {
            for (const ReportObject &object : band.objects)
                compiled.insert(&object, compile(object, run, result.errors));
        }
    }

    RunProgress progress;
    for (int index = 0; index < count && !progress.stopped(); ++index) {
        if (select && index > 0)
            select(index);
        // The main dataset drives the run: without rows there is nothing to print at all. Its
        // master band walks all rows within this one run, so a receipt gives one set of pages.
        const bool run_pages = mainName.isEmpty() || (mainDataset && mainDataset->rowCount() > 0);
        if (!run_pages)
            continue;
        if (m_progress) {
            progress.handler = &m_progress;
            progress.interval = m_progressInterval;
            progress.rowCount = masterRowCount(run, mainDataset);
            progress.rowsDone = 0;
        }
        QHash<Dataset *, int> currentRows;
        BarcodeSource barcodes;
        for (const Page &page : m_report.pages()) {
            if (!PageLimits::sizeFits(page.size())) {
                result.errors.append(QStringLiteral("页面 %1 的大小 %2 × %3 mm 超出预览能显示的范围"
                                                    "（每边最多 %4 mm），请在设计器中改正页面设置。")
                                         .arg(page.name)
                                         .arg(page.size().width())
                                         .arg(page.size().height())
                                         .arg(PageLimits::MaxSide));
                continue;
            }
            // A design whose bands cannot fit its paper would print cut bands or a page per row
            // without its totals: it is refused, not laid out.
            if (const QStringList unfit = BandFit::problems(page); !unfit.isEmpty()) {
                result.errors += unfit;
                continue;
            }
            if (!progress.roomForPage(result.pages.size(), page.size().height(), result.errors))
                break;
            PageLayout layout(page, compiled, currentRows, run, result.errors, m_locale,
                              result.pages, progress, barcodes);
            layout.run(mainDataset);
            if (progress.stopped())
                break;
        }
    }
    result.cancelled = progress.cancelled;
    result.errors.removeDuplicates();
    return result;
}

int LayoutEngine::masterRowCount(DatasetRun &run, Dataset *mainDataset) const
{
    // As PageLayout::placeMaster walks them: a band without a dataset of its own walks the main
    // one (or prints once without any), a band naming an unknown dataset prints nothing.
    int rows = 0;
    for (const Page &page : m_report.pages()) {
        for (const Band &band : page.bands) {
            if (band.type != BandType::MasterData)
                continue;
            Dataset *dataset = band.datasetName.isEmpty() ? mainDataset : run.use(band.datasetName);
            if (dataset)
                rows += dataset->rowCount();
            else if (band.datasetName.isEmpty())
                rows += 1;
        }
    }
    return rows;
}

PreparedReport LayoutEngine::prepare(const Report &report, Dataset *dataset)
{
    LayoutEngine engine(report);
    engine.addDataset(dataset);
    return engine.prepare();
}

} // namespace report
