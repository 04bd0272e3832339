/*
 * Lets the operator fit a scanned paper form to a template page and keep it as that page's
 * background. A scan comes in through chooseFile, loadImage or setImageData. showImage decodes it
 * and drops any earlier placement, turns and marks; then registerAutomatically, or registerMarks
 * once both marks are picked, asks ScanRegistration for a pixel-to-page transform. setPlaced keeps
 * that result, builds the background from it and enables OK, while setRefused clears it and
 * disables OK. showPlacement draws the page outline, the rules and the template fields back onto
 * the scan, and accept stores the image scaled for storage.
 */
#include "ui/paper/backgrounddialog.h"

#include "core/error.h"
#include "report/bandplacement.h"
#include "report/page.h"
#include "report/scanimage.h"
#include "report/scanregistration.h"
#include "ui/paper/scanview.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

// 210 x 297 mm is an A4 portrait sheet; no fields are set, so the overlay shows only the paper and
// the rules.
BackgroundDialog::BackgroundDialog(const report::PageBackground &current, QWidget *parent)
    : BackgroundDialog(current, QSizeF(210, 297), parent)
{
}

BackgroundDialog::BackgroundDialog(const report::Page &page, QWidget *parent)
    : BackgroundDialog(page.background, page.size(), parent)
{
    // Runs after the delegated constructor may already have drawn a kept placement, so setFields
    // redraws that overlay with the fields added.
    setFields(fieldsOf(page));
}

QList<QRectF> BackgroundDialog::fieldsOf(const report::Page &page)
{
    QList<QRectF> fields;
    // The i-th rectangle is where the i-th band lies on the first page. The loop stops at the
    // shorter list, so a band without a rectangle gives no fields.
    const QList<QRectF> bands = report::BandPlacement::firstPage(page);
    for (qsizetype i = 0; i < page.bands.size() && i < bands.size(); ++i)
        for (const report::ReportObject &object : page.bands[i].objects)
            if (object.type == report::ObjectType::Text)
                fields.append(object.geometry.translated(bands[i].topLeft()));
    return fields;
}

void BackgroundDialog::setFields(const QList<QRectF> &fields)
{
    m_fields = fields;
    // Redraws only while a placement exists; otherwise the fields appear with the next placement.
    if (m_placement)
        showPlacement(m_placement->pixelToPage, m_placement->rules);
}

BackgroundDialog::BackgroundDialog(const report::PageBackground &current, const QSizeF &pageSize,
                                   QWidget *parent)
    : QDialog(parent)
    , m_pageSize(pageSize)
    , m_background(current)
    , m_view(new ScanView(this))
    , m_message(new QLabel(this))
    , m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName(QStringLiteral("backgroundDialog"));
    setWindowTitle(QStringLiteral("票据底图"));
    m_message->setObjectName(QStringLiteral("messageLabel"));
    m_message->setWordWrap(true);

    auto *choose = new QPushButton(QStringLiteral("选择扫描图片…"), this);
    choose->setObjectName(QStringLiteral("chooseButton"));
    auto *remove = new QPushButton(QStringLiteral("去掉底图"), this);
    remove->setObjectName(QStringLiteral("removeButton"));
    // Enabled only when the dialog opened with a background; removing it accepts with an empty
    // one.
    remove->setEnabled(!current.isEmpty());
    auto *turn = new QPushButton(QStringLiteral("向右转 90°"), this);
    turn->setObjectName(QStringLiteral("turnButton"));
    turn->setToolTip(QStringLiteral("扫描图片放倒了或倒着时，把它相对纸张向右转 90° 重新定位"));

    auto *hint = new QLabel(QStringLiteral("提示：扫描时掀开扫描仪的盖板，或在票据后面垫一张深色的纸，"
                                           "让纸张的边缘显示出来，自动定位最准确。"),
                            this);
    hint->setObjectName(QStringLiteral("hintLabel"));
    hint->setWordWrap(true);
    auto *marks = new QGroupBox(QStringLiteral("自动定位不对时手动定位：先选一个参考点，在图片上点它"
                                               "（滚轮放大），再填它在纸上的位置"),
                                this);
    auto *grid = new QGridLayout(marks);
    grid->addWidget(new QLabel(QStringLiteral("图片上（像素）"), marks), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("距纸张左边缘"), marks), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("距纸张上边缘"), marks), 0, 3);
    // Marks near two opposite corners of the page by default: the farther apart, the better.
    const double defaults[4] = {20, 20, qMax(30.0, pageSize.width() - 20),
                                qMax(30.0, pageSize.height() - 20)};
    for (int i = 0; i < 2; ++i) {
        m_markButtons[i] = new QRadioButton(QStringLiteral("参考点 %1").arg(i + 1), marks);
        m_markButtons[i]->setObjectName(QStringLiteral("markButton%1").arg(i + 1));
        m_pixelLabels[i] = new QLabel(QStringLiteral("未选"), marks);
        grid->addWidget(m_markButtons[i], i + 1, 0);
        grid->addWidget(m_pixelLabels[i], i + 1, 1);
        for (int k = 0; k < 2; ++k) {
            auto *box = new QDoubleSpinBox(marks);
            box->setObjectName(QStringLiteral("mark%1%2").arg(i + 1).arg(k == 0 ? u'X' : u'Y'));
            box->setRange(-100, 2000);
            box->setDecimals(1);
            box->setSuffix(QStringLiteral(" mm"));
            box->setValue(defaults[i * 2 + k]);
            // Each edit of a position re-places the scan; registerMarks does nothing until both
            // marks are picked.
            connect(box, &QDoubleSpinBox::valueChanged, this, &BackgroundDialog::registerMarks);
            m_mmBoxes[i * 2 + k] = box;
            grid->addWidget(box, i + 1, 2 + k);
        }
    }
    // The first click on the image goes to mark 1.
    m_markButtons[0]->setChecked(true);

    auto *top = new QHBoxLayout;
    top->addWidget(choose);
    top->addWidget(remove);
    top->addWidget(turn);
    top->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(hint);
    layout->addWidget(m_view, 1);
    layout->addSpacing(6);
    layout->addWidget(marks);
    layout->addWidget(m_message);
    layout->addWidget(m_buttons);

    connect(choose, &QPushButton::clicked, this, &BackgroundDialog::chooseFile);
    connect(remove, &QPushButton::clicked, this, &BackgroundDialog::removeBackground);
    // An Error that escapes the re-registration is shown as a refusal instead of leaving the slot.
    connect(turn, &QPushButton::clicked, this, [this] {
        try {
            turnRight();
        } catch (const Error &error) {
            setRefused(error.message());
        }
    });
    connect(m_view, &ScanView::clicked, this, &BackgroundDialog::imageClicked);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &BackgroundDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &BackgroundDialog::reject);

    m_message->setText(QStringLiteral("底图只在设计时显示在对象下面，不会打印，也不会导出。"));
    if (!current.isEmpty()) {
        try {
            showImage(current.imageData);
            report::ScanRegistration::Result kept;
            // A kept background is not registered again: its transform is rebuilt from the stored
            // background and the decoded image size, and its stored rules are reused; m_background
            // stays as passed in.
            kept.pixelToPage = report::ScanRegistration::pixelToPage(current, m_image.size());
            kept.rules = current.rules;
            m_placement = kept;
            showPlacement(kept.pixelToPage, kept.rules);
            m_message->setText(QStringLiteral("已有底图。要重新对位，请重新选择扫描图片，或点选两个参考点。"));
        } catch (const Error &error) {
            m_message->setText(error.message());
        }
    }
    // OK starts disabled even with a kept placement, so only a new placement lets the dialog
    // accept; Cancel leaves the caller's background as it was.
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
}

void BackgroundDialog::chooseFile()
{
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("选择扫描的票据图片"), QString(),
        report::ScanImage::fileDialogFilter());
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return;
    try {
        loadImage(path);
    } catch (const Error &error) {
        setRefused(error.message());
    }
}

void BackgroundDialog::loadImage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("无法打开图片 %1：%2。请检查文件是否存在。").arg(path, file.errorString()));
    try {
        setImageData(file.readAll());
    } catch (const Error &error) {
        // The decoding error is re-thrown with the file path in front of it.
        throw Error(QStringLiteral("%1：%2").arg(path, error.message()));
    }
}

void BackgroundDialog::showImage(const QByteArray &data)
{
    report::ScanImage::Scan scan = report::ScanImage::read(data);
    m_image = scan.image;
    m_scanDpi = scan.dpi;
    m_scanNotes = scan.notes;
    m_imageData = data;
    m_view->setImage(m_image);
    // A new image makes the old transform, turns and marks meaningless, so all of them are reset.
    m_placement.reset();
    m_turns.reset();
    m_picked = {false, false};
    m_markButtons[0]->setChecked(true);
    updateMarks();
}

void BackgroundDialog::setImageData(const QByteArray &data)
{
    showImage(data);
    registerAutomatically();
}

bool BackgroundDialog::registerAutomatically()
{
    // With no image it returns false and shows nothing.
    if (m_image.isNull())
        return false;
    // A 600 dpi scan takes a few seconds.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor on the normal return, on a refusal, and on any other exception
    // that passes through.
    const auto restoreCursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    try {
        const report::ScanRegistration::Result result = report::ScanRegistration::registerScan(
            m_image, m_scanDpi, m_pageSize, m_turns);
        // Cleared so that accept does not re-run the marks over an automatic placement.
        m_manual = false;
        setPlaced(result, QStringLiteral("已自动定位（%1）").arg(report::ScanRegistration::methodText(result.method)));
        return true;
    } catch (const report::ScanRegistration::Refusal &refusal) {
        setRefused(QStringLiteral("没有定位：%1").arg(refusal.message())
                   + (refusal.asksForMarks()
                          ? QStringLiteral("\n请先选参考点 1，在图片上点一个标记，填它在纸上的位置；参考点 2 同样。")
                          : QString()));
        return false;
    }
}

void BackgroundDialog::turnRight()
{
    // Marks carry their own turn: turning starts the automatic placement again without them.
    m_turns = (m_turns.value_or(0) + 1) % 4;
    m_picked = {false, false};
    updateMarks();
    registerAutomatically();
}

void BackgroundDialog::setPlaced(const report::ScanRegistration::Result &result, const QString &how)
{
    m_placement = result;
    report::PageBackground background;
    // place fills in the background's geometry from the transform and the image size; its rotation
    // is shown negated, to two decimals.
    report::ScanRegistration::place(result.pixelToPage, m_image.size(), &background);
    background.rules = result.rules;
    background.imageData = m_imageData; // scaled for storage when accepted
    m_background = background;
    showPlacement(result.pixelToPage, result.rules);
    const double dpi = result.dpi();
    QString text = QStringLiteral("%1：图片转 %2°，约 %3 dpi，找到 %4 条表格线。"
                                  "请核对：纸张的轮廓应与扫描中的纸边重合，模板的字段（虚线框）应落在票据的格子里，"
                                  "然后按“确定”；不对时用两个参考点定位。")
                       .arg(how)
                       .arg(-background.rotation, 0, 'f', 2)
                       .arg(dpi, 0, 'f', 0)
                       .arg(result.rules.size());
    // Each warning is added on its own line after the summary.
    for (const QString &warning : result.warnings)
        text += QStringLiteral("\n注意：") + warning;
    if (!m_scanNotes.isEmpty())
        text += u'\n' + m_scanNotes.join(u' ');
    m_message->setText(text);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(true);
}

void BackgroundDialog::setRefused(const QString &message)
{
    m_placement.reset();
    // An empty overlay takes away the outline, fields and rules of a placement that no longer
    // holds.
    m_view->setOverlay({});
    m_message->setText(message);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
}

void BackgroundDialog::showPlacement(const QTransform &pixelToPage, const QList<report::FormRule> &rules)
{
    // The transform is inverted because the overlay is drawn in scan pixels while the rules, paper
    // and fields are in page mm.
    const QTransform pageToPixel = pixelToPage.inverted();
    ScanView::Overlay overlay;
    for (const report::FormRule &rule : rules) {
        // A horizontal rule spans from..to along x at y = position; a vertical one spans from..to
        // along y at x = position.
        const QLineF page = rule.orientation == Qt::Horizontal
            ? QLineF(rule.from, rule.position, rule.to, rule.position)
            : QLineF(rule.position, rule.from, rule.position, rule.to);
        overlay.rules.append(pageToPixel.map(page));
    }
    // The paper is mapped as a polygon, so a tilted scan shows a tilted outline rather than a
    // bounding box.
    overlay.paper = pageToPixel.map(QPolygonF(QRectF(QPointF(0, 0), m_pageSize)));
    for (const QRectF &field : std::as_const(m_fields))
        overlay.fields.append(pageToPixel.map(QPolygonF(field)));
    m_view->setOverlay(overlay);
}

void BackgroundDialog::setMark(int index, const QPointF &pixel, const QPointF &mm)
{
    m_pixels[index] = pixel;
    m_picked[index] = true;
    m_mmBoxes[index * 2]->setValue(mm.x());
    m_mmBoxes[index * 2 + 1]->setValue(mm.y());
    updateMarks();
    registerMarks();
}

void BackgroundDialog::imageClicked(const QPointF &pixel)
{
    // A click fills whichever mark is selected. After mark 1 the selection moves to mark 2, so two
    // clicks pick both; later clicks keep replacing mark 2 until mark 1 is chosen again.
    const int index = m_markButtons[1]->isChecked() ? 1 : 0;
    m_pixels[index] = pixel;
    m_picked[index] = true;
    if (index == 0)
        m_markButtons[1]->setChecked(true);
    updateMarks();
    // The prompt for mark 2 is shown only when the marks could not place the scan after a click on
    // mark 1.
    if (!registerMarks() && index == 0)
        m_message->setText(QStringLiteral("请在图片上点选参考点 2。"));
}

void BackgroundDialog::updateMarks()
{
    QList<QPointF> marks;
    for (int i = 0; i < 2; ++i) {
        // An unpicked mark is passed to the view as (-1, -1).
        marks.append(m_picked[i] ? m_pixels[i] : QPointF(-1, -1));
        m_pixelLabels[i]->setText(m_picked[i] ? QStringLiteral("(%1, %2)")
                                                    .arg(m_pixels[i].x(), 0, 'f', 1)
                                                    .arg(m_pixels[i].y(), 0, 'f', 1)
                                              : QStringLiteral("未选"));
    }
    m_view->setMarks(marks);
}

bool BackgroundDialog::registerMarks()
{
    // Needs both marks and an image; otherwise it returns false without a message.
    if (!m_picked[0] || !m_picked[1] || m_imageData.isEmpty())
        return false;
    try {
        const report::ScanRegistration::Result result = report::ScanRegistration::registerMarks(
            m_image, m_scanDpi,
            {m_pixels[0], QPointF(m_mmBoxes[0]->value(), m_mmBoxes[1]->value())},
            {m_pixels[1], QPointF(m_mmBoxes[2]->value(), m_mmBoxes[3]->value())}, m_pageSize);
        // Marks the placement as manual, so accept checks it again against the current positions.
        m_manual = true;
        setPlaced(result, report::ScanRegistration::methodText(result.method) + QStringLiteral("定位"));
        return true;
    } catch (const Error &error) {
        setRefused(error.message());
        return false;
    }
}

QString BackgroundDialog::message() const
{
    return m_message->text();
}

void BackgroundDialog::removeBackground()
{
    m_background = {};
    // Calls the base accept directly, skipping the placement checks, so the dialog closes with the
    // empty background.
    QDialog::accept();
}

void BackgroundDialog::accept()
{
    // Re-registers from the current mark positions; if they no longer place the scan, the dialog
    // stays open showing why.
    if (m_manual && !registerMarks())
        return;
    // Without a placement, a background or image data, the dialog stays open; OK is normally
    // disabled in that state anyway.
    if (!m_placement || m_background.isEmpty() || m_imageData.isEmpty())
        return;
    const double dpi = m_placement->dpi();
    // The image is stored scaled by the dpi the placement implies, not by the dpi the file states.
    m_background.imageData = report::ScanImage::forStorage(m_imageData, m_image, dpi);
    QDialog::accept();
}
