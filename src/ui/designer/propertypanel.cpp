/*
 * Edits the selected objects' properties, or the picked band's top and height when no object is
 * selected. Rows show only for the kinds of object selected. refresh() fills every widget from the
 * first selected object while m_updating is set, so the signals its setters emit never write back.
 * Each user edit goes through apply(), which passes the selected ids and a change function to
 * DesignDocument::changeProperty. That function maps one object to its new value, so font, frame
 * and barcode edits change one part and keep the rest of each object's own value. The panel
 * refreshes on selection, object, band and page changes.
 */
#include "propertypanel.h"

#include "barcodeeditor.h"
#include "barcodesample.h"

#include "designdocument.h"
#include "designscene.h"

#include "banddescription.h"

#include "report/bandplacement.h"
#include "report/objectlimits.h"
#include "report/pagelimits.h"
#include "report/report.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace designer {

namespace {

// Millimetre spin box clamped to range, with two decimals and steps of 0.1 mm.
QDoubleSpinBox *makeMmSpin(QWidget *parent, const report::ValueRange &range)
{
    auto *spin = new QDoubleSpinBox(parent);
    spin->setDecimals(2);
    spin->setRange(range.minimum, range.maximum);
    spin->setSingleStep(0.1);
    spin->setSuffix(QStringLiteral(" mm"));
    // Typed values apply when finished, not on every keystroke.
    spin->setKeyboardTracking(false);
    return spin;
}

// Chinese name of an object type for the summary line; a value outside the switch gives an empty
// string.
QString typeName(report::ObjectType type)
{
    switch (type) {
    case report::ObjectType::Text: return QStringLiteral("文本");
    case report::ObjectType::Line: return QStringLiteral("线条");
    case report::ObjectType::Rectangle: return QStringLiteral("矩形");
    case report::ObjectType::Picture: return QStringLiteral("图片");
    case report::ObjectType::Barcode: return QStringLiteral("条码");
    }
    return {};
}

// A row of widgets side by side, as one field of the form.
QHBoxLayout *rowBox(QWidget *parent, QWidget **box)
{
    *box = new QWidget(parent);
    // The caller adds *box as one form row; zero margins line its widgets up with rows that hold a
    // single widget.
    auto *layout = new QHBoxLayout(*box);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

PropertyPanel::PropertyPanel(DesignDocument *document, DesignScene *scene, QWidget *parent)
    : QWidget(parent)
    , m_document(document)
    , m_scene(scene)
{
    setObjectName(QStringLiteral("propertyPanel"));
    auto *outer = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_form = form;
    outer->addLayout(form);
    outer->addStretch(1);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    // A row with only a widget spans both columns, so the summary uses the full width.
    m_summary = new QLabel(this);
    m_summary->setWordWrap(true);
    form->addRow(m_summary);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("nameEdit"));
    form->addRow(QStringLiteral("名称"), m_name);
    // The name applies on editingFinished; a blank or all-whitespace name is ignored and the old
    // name stays.
    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        const QString name = m_name->text().trimmed();
        if (!name.isEmpty())
            apply(report::ObjectProperty::Name, [&](const auto &) { return name; },
                  QStringLiteral("修改名称"));
    });

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("textEdit"));
    m_text->setToolTip(QStringLiteral("文字或数据字段，例如 [frxDBDataset1.\"顾客名称\"]；"
                                      "Ctrl+回车 或离开此框时生效"));
    m_text->setFixedHeight(70);
    // The event filter commits the text on focus out or Ctrl+Enter; a plain Enter stays a line
    // break in the content.
    m_text->installEventFilter(this);
    form->addRow(QStringLiteral("内容"), m_text);

    static const char *const geometryNames[4] = {"左", "上", "宽", "高"};
    static const char *const geometryObjects[4] = {"leftSpin", "topSpin", "widthSpin",
                                                   "heightSpin"};
    // Left and top take the position range. Width and height start with the line range, which
    // allows negative extents; refresh narrows them when a box is selected.
    for (int i = 0; i < 4; ++i) {
        m_geometry[i] = makeMmSpin(this, i < 2 ? report::ObjectLimits::position()
                                               : report::ObjectLimits::extent(report::ObjectType::Line));
        m_geometry[i]->setObjectName(QString::fromLatin1(geometryObjects[i]));
        form->addRow(QString::fromUtf8(geometryNames[i]), m_geometry[i]);
        // valueChanged also fires when refresh sets values, and m_updating skips those, so only
        // the operator's edits become undo steps. With keyboard tracking off, a typed value fires
        // once, when finished.
        connect(m_geometry[i], &QDoubleSpinBox::valueChanged, this, [this, i](double value) {
            if (!m_updating)
                applyGeometry(i, value);
        });
    }

    m_fontFamily = new QFontComboBox(this);
    m_fontFamily->setObjectName(QStringLiteral("fontFamily"));
    form->addRow(QStringLiteral("字体"), m_fontFamily);
    // activated fires only on the operator's choice, not when refresh calls setCurrentText.
    connect(m_fontFamily, &QComboBox::activated, this, [this] {
        const QString family = m_fontFamily->currentText().trimmed();
        if (!family.isEmpty())
            applyFont([&](report::FontSpec &font) { font.family = family; });
    });

    m_fontSize = new QDoubleSpinBox(this);
    m_fontSize->setObjectName(QStringLiteral("fontSize"));
    m_fontSize->setRange(report::ObjectLimits::fontSize().minimum,
                         report::ObjectLimits::fontSize().maximum);
    m_fontSize->setDecimals(1);
    m_fontSize->setSuffix(QStringLiteral(" 磅"));
    m_fontSize->setKeyboardTracking(false);
    form->addRow(QStringLiteral("字号"), m_fontSize);
    connect(m_fontSize, &QDoubleSpinBox::valueChanged, this, [this](double size) {
        if (!m_updating)
            applyFont([&](report::FontSpec &font) { font.pointSize = size; });
    });

    QWidget *styleBox = nullptr;
    auto *styleRow = rowBox(this, &styleBox);
    m_bold = new QCheckBox(QStringLiteral("粗体"), this);
    m_italic = new QCheckBox(QStringLiteral("斜体"), this);
    m_underline = new QCheckBox(QStringLiteral("下划线"), this);
    m_bold->setObjectName(QStringLiteral("boldCheck"));
    styleRow->addWidget(m_bold);
    styleRow->addWidget(m_italic);
    styleRow->addWidget(m_underline);
    form->addRow(QString(), styleBox);
    // clicked, unlike toggled, is not emitted by setChecked in refresh, so these handlers need no
    // m_updating check.
    connect(m_bold, &QCheckBox::clicked, this,
            [this](bool on) { applyFont([&](report::FontSpec &font) { font.bold = on; }); });
    connect(m_italic, &QCheckBox::clicked, this,
            [this](bool on) { applyFont([&](report::FontSpec &font) { font.italic = on; }); });
    connect(m_underline, &QCheckBox::clicked, this, [this](bool on) {
        applyFont([&](report::FontSpec &font) { font.underline = on; });
    });

    m_fontColour = new QPushButton(this);
    form->addRow(QStringLiteral("文字颜色"), m_fontColour);
    connect(m_fontColour, &QPushButton::clicked, this, [this] {
        // setColourButton keeps the shown colour in the button's dynamic property colour. A
        // cancelled dialog returns an invalid colour and changes nothing.
        const QColor colour = QColorDialog::getColor(m_fontColour->property("colour").value<QColor>(),
                                                     this, QStringLiteral("文字颜色"));
        if (colour.isValid())
            applyFont([&](report::FontSpec &font) { font.color = colour; });
    });

    m_hAlign = new QComboBox(this);
    m_hAlign->setObjectName(QStringLiteral("hAlign"));
    m_hAlign->addItems({QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐"),
                        QStringLiteral("两端对齐")});
    form->addRow(QStringLiteral("水平对齐"), m_hAlign);
    // The index is cast straight to report::HAlign, so the item order must match the enum; refresh
    // sets it back with int(style.hAlign).
    connect(m_hAlign, &QComboBox::activated, this, [this](int index) {
        apply(report::ObjectProperty::HAlign,
              [&](const auto &) { return QVariant::fromValue(report::HAlign(index)); },
              QStringLiteral("水平对齐"));
    });

    m_vAlign = new QComboBox(this);
    m_vAlign->addItems({QStringLiteral("顶端"), QStringLiteral("居中"), QStringLiteral("底端")});
    form->addRow(QStringLiteral("垂直对齐"), m_vAlign);
    // Same mapping as horizontal alignment: item order must follow report::VAlign.
    connect(m_vAlign, &QComboBox::activated, this, [this](int index) {
        apply(report::ObjectProperty::VAlign,
              [&](const auto &) { return QVariant::fromValue(report::VAlign(index)); },
              QStringLiteral("垂直对齐"));
    });

    m_wordWrap = new QCheckBox(QStringLiteral("自动换行"), this);
    form->addRow(QString(), m_wordWrap);
    connect(m_wordWrap, &QCheckBox::clicked, this, [this](bool on) {
        apply(report::ObjectProperty::WordWrap, [&](const auto &) { return on; },
              QStringLiteral("自动换行"));
    });
    m_shrinkToFit = new QCheckBox(QStringLiteral("缩小字体以适应"), this);
    m_shrinkToFit->setObjectName(QStringLiteral("shrinkToFit"));
    m_shrinkToFit->setToolTip(QStringLiteral("文字放不下时逐步缩小字号（最小 4 磅）"));
    form->addRow(QString(), m_shrinkToFit);
    connect(m_shrinkToFit, &QCheckBox::clicked, this, [this](bool on) {
        apply(report::ObjectProperty::ShrinkToFit, [&](const auto &) { return on; },
              QStringLiteral("缩小字体以适应"));
    });

    QWidget *sidesBox = nullptr;
    auto *sidesRow = rowBox(this, &sidesBox);
    sidesBox->setObjectName(QStringLiteral("frameSides"));
    static const char *const sideNames[4] = {"左", "上", "右", "下"};
    static const report::Frame::Side sides[4] = {report::Frame::Left, report::Frame::Top,
                                                 report::Frame::Right, report::Frame::Bottom};
    for (int i = 0; i < 4; ++i) {
        m_frameSides[i] = new QCheckBox(QString::fromUtf8(sideNames[i]), this);
        sidesRow->addWidget(m_frameSides[i]);
        const report::Frame::Side side = sides[i];
        connect(m_frameSides[i], &QCheckBox::clicked, this, [this, side](bool on) {
            applyFrame([&](report::Frame &frame) { frame.sides.setFlag(side, on); });
        });
    }
    form->addRow(QStringLiteral("边框"), sidesBox);

    m_frameWidth = makeMmSpin(this, report::ObjectLimits::frameWidth());
    m_frameWidth->setObjectName(QStringLiteral("frameWidth"));
    form->addRow(QStringLiteral("边框宽度"), m_frameWidth);
    connect(m_frameWidth, &QDoubleSpinBox::valueChanged, this, [this](double width) {
        if (!m_updating)
            applyFrame([&](report::Frame &frame) { frame.width = width; });
    });

    m_frameColour = new QPushButton(this);
    form->addRow(QStringLiteral("边框颜色"), m_frameColour);
    connect(m_frameColour, &QPushButton::clicked, this, [this] {
        const QColor colour = QColorDialog::getColor(
            m_frameColour->property("colour").value<QColor>(), this, QStringLiteral("边框颜色"));
        if (colour.isValid())
            applyFrame([&](report::Frame &frame) { frame.color = colour; });
    });

    QWidget *fillBox = nullptr;
    auto *fillRow = rowBox(this, &fillBox);
    fillBox->setObjectName(QStringLiteral("fill"));
    m_fillOn = new QCheckBox(QStringLiteral("填充"), this);
    m_fillColour = new QPushButton(this);
    fillRow->addWidget(m_fillOn);
    fillRow->addWidget(m_fillColour, 1);
    form->addRow(QStringLiteral("背景"), fillBox);
    // Ticking stores white and unticking stores an invalid colour, which refresh reads as no fill.
    connect(m_fillOn, &QCheckBox::clicked, this, [this](bool on) {
        const QColor colour = on ? QColor(Qt::white) : QColor();
        apply(report::ObjectProperty::Fill, [&](const auto &) { return colour; },
              QStringLiteral("背景"));
    });
    // Picking a colour fills even while the box is unticked; refresh then ticks it, because the
    // fill is now valid.
    connect(m_fillColour, &QPushButton::clicked, this, [this] {
        const QColor colour = QColorDialog::getColor(
            m_fillColour->property("colour").value<QColor>(), this, QStringLiteral("背景颜色"));
        if (colour.isValid())
            apply(report::ObjectProperty::Fill, [&](const auto &) { return colour; },
                  QStringLiteral("背景"));
    });

    m_format = new QComboBox(this);
    m_format->setObjectName(QStringLiteral("formatCombo"));
    m_format->setEditable(true);
    m_format->addItems({QString(), QStringLiteral("%2.2f"), QStringLiteral("%2.2m")});
    m_format->setToolTip(QStringLiteral("数据的显示格式：空为原样，%2.2f 为两位小数，"
                                        "%2.2m 为货币格式"));
    form->addRow(QStringLiteral("显示格式"), m_format);
    // Choosing an item and finishing a typed pattern both apply; the trimmed text becomes the
    // pattern, where empty means the value shows as it is.
    const auto applyFormat = [this] {
        if (m_updating)
            return;
        const report::DisplayFormat format(m_format->currentText().trimmed());
        apply(report::ObjectProperty::Format,
              [&](const auto &) { return QVariant::fromValue(format); },
              QStringLiteral("显示格式"));
    };
    connect(m_format, &QComboBox::activated, this, applyFormat);
    connect(m_format->lineEdit(), &QLineEdit::editingFinished, this, applyFormat);

    m_keepAspect = new QCheckBox(QStringLiteral("保持图片比例"), this);
    m_keepAspect->setObjectName(QStringLiteral("keepAspect"));
    form->addRow(QString(), m_keepAspect);
    connect(m_keepAspect, &QCheckBox::clicked, this, [this](bool on) {
        apply(report::ObjectProperty::KeepAspectRatio, [&](const auto &) { return on; },
              QStringLiteral("保持图片比例"));
    });

    // The editor hands back a change to make to the options. It runs on each object's own barcode
    // options, so settings it does not touch stay per object.
    m_barcode = new BarcodeEditor(
        [this](const BarcodeEditor::Change &change, const QString &undoText) {
            apply(report::ObjectProperty::Barcode,
                  [&](const report::ReportObject &object) {
                      report::BarcodeOptions options = object.barcode;
                      change(options);
                      return QVariant::fromValue(options);
                  },
                  undoText);
        },
        this);
    form->addRow(m_barcode);
    // The band picked while no object is selected.
    m_bandTop = makeMmSpin(this, {0.0, report::PageLimits::MaxSide});
    m_bandTop->setObjectName(QStringLiteral("bandTopSpin"));
    m_bandTop->setToolTip(QStringLiteral("区域在页面上的上边（从纸的上边量起）；"
                                         "由它上面的区域的高度决定，改这里就是改那个区域的高度"));
    form->addRow(QStringLiteral("区域上边"), m_bandTop);
    // A band's top is moved by resizing the band above it. When moveBandTop returns false,
    // showBand resets the spin to the top the band keeps, under m_updating, so no second edit
    // fires.
    connect(m_bandTop, &QDoubleSpinBox::valueChanged, this, [this](double top) {
        if (m_updating)
            return;
        const int bandId = m_scene->selectedBandId();
        if (bandId >= 0 && !m_document->moveBandTop(bandId, top, 0))
            showBand(bandId); // out of reach: show where it stays
    });
    m_bandHeight = makeMmSpin(this, {0.0, report::PageLimits::MaxSide});
    m_bandHeight->setObjectName(QStringLiteral("bandHeightSpin"));
    form->addRow(QStringLiteral("区域高度"), m_bandHeight);
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this, [this](double height) {
        if (m_updating)
            return;
        const int bandId = m_scene->selectedBandId();
        // The height applies to the picked band only; without one (id below 0) nothing happens.
        if (bandId >= 0)
            m_document->resizeBand(bandId, height, 0);
    });

    // Which kinds of object each row applies to: a line has no font, a rectangle no text.
    constexpr int All = Text | Line | Rectangle | Picture | Barcode;
    // A row shows only when its mask covers every kind selected. With Text and Rectangle selected,
    // kinds is Text|Rectangle, so fillBox (Text|Rectangle) and frame width (All) show, while font
    // rows (Text) and sidesBox (Text|Picture|Barcode) hide.
    m_rows = {{m_name, All},          {m_text, Text | Barcode},          {m_geometry[0], All},
              {m_geometry[1], All},   {m_geometry[2], All},    {m_geometry[3], All},
              {m_fontFamily, Text},   {m_fontSize, Text},      {styleBox, Text},
              {m_fontColour, Text},   {m_hAlign, Text},        {m_vAlign, Text},
              {m_wordWrap, Text},     {m_shrinkToFit, Text},   {sidesBox, Text | Picture | Barcode},
              {m_frameWidth, All},    {m_frameColour, All},    {fillBox, Text | Rectangle},
              {m_format, Text},       {m_keepAspect, Picture}, {m_barcode, Barcode}};

    // refresh enables these editors only while an object is selected.
    m_editors = {m_name, m_text, m_geometry[0], m_geometry[1], m_geometry[2], m_geometry[3],
                 m_fontFamily, m_fontSize, m_bold, m_italic, m_underline, m_fontColour, m_hAlign,
                 m_vAlign, m_wordWrap, m_shrinkToFit, m_frameSides[0], m_frameSides[1], m_frameSides[2],
                 m_frameSides[3], m_frameWidth, m_frameColour, m_fillOn, m_fillColour, m_format,
                 m_keepAspect, m_barcode};

    connect(scene, &QGraphicsScene::selectionChanged, this, &PropertyPanel::refresh);
    // Changes to objects that are not selected leave the panel as it is.
    connect(document, &DesignDocument::objectChanged, this, [this](int id) {
        if (m_scene->selectedObjectIds().contains(id))
            refresh();
    });
    connect(document, &DesignDocument::objectRemoved, this, &PropertyPanel::refresh);
    connect(scene, &DesignScene::currentBandChanged, this, &PropertyPanel::refresh);
    connect(document, &DesignDocument::bandChanged, this, &PropertyPanel::refresh);
    connect(document, &DesignDocument::pageChanged, this, &PropertyPanel::refresh);
    refresh();
}

// Stores the colour for the colour dialogs and shows its name with a 14-pixel left border in that
// colour. An invalid colour shows 无 and clears the style sheet.
void PropertyPanel::setColourButton(QPushButton *button, const QColor &colour)
{
    button->setProperty("colour", colour);
    button->setText(colour.isValid() ? colour.name() : QStringLiteral("无"));
    QPalette palette = button->palette();
    button->setStyleSheet(colour.isValid()
                              ? QStringLiteral("QPushButton { border-left: 14px solid %1; }")
                                    .arg(colour.name())
                              : QString());
    Q_UNUSED(palette);
}

// With several objects selected, the widgets show the first object's values while edits go to all
// of them.
void PropertyPanel::refresh()
{
    const QList<int> ids = m_scene->selectedObjectIds();
    const report::ReportObject *object =
        ids.isEmpty() ? nullptr : m_document->report().object(ids.first());
    // Set before any setter runs, so the valueChanged signals those setters emit are dropped by
    // the handlers and by apply.
    m_updating = true;
    for (QWidget *editor : std::as_const(m_editors))
        editor->setEnabled(object != nullptr);
    // Rows show what applies to every selected object, and nothing without a selection.
    int kinds = 0; // the kinds selected
    bool anyBox = false;
    for (int id : ids) {
        if (const report::ReportObject *selected = m_document->report().object(id)) {
            // kinds collects one bit per kind selected. Ids that name no object add nothing.
            kinds |= kindBit(selected->type);
            // anyBox is true as soon as one selected object has no signed extent, that is,
            // anything but a line-like object.
            anyBox = anyBox || !report::ObjectLimits::hasSignedExtent(selected->type);
        }
    }
    for (const Row &row : std::as_const(m_rows))
        m_form->setRowVisible(row.field, object && (row.kinds & kinds) == kinds && kinds != 0);
    // Only a selection of lines alone or of rectangles alone relabels the frame rows as line width
    // and colour; Line and Rectangle together keep the frame labels.
    const bool lines = kinds == Line || kinds == Rectangle;
    if (auto *label = qobject_cast<QLabel *>(m_form->labelForField(m_frameWidth)))
        label->setText(lines ? QStringLiteral("线宽") : QStringLiteral("边框宽度"));
    if (auto *label = qobject_cast<QLabel *>(m_form->labelForField(m_frameColour)))
        label->setText(lines ? QStringLiteral("线条颜色") : QStringLiteral("边框颜色"));
    // The band rows stay hidden unless showBand shows them.
    m_form->setRowVisible(m_bandTop, false);
    m_form->setRowVisible(m_bandHeight, false);
    if (!object) {
        m_summary->setText(QStringLiteral("未选中对象。单击页面上的对象查看和修改它的属性，"
                                          "单击区域的标签或空白处查看区域。"));
        m_name->clear();
        m_text->clear();
        // Cleared before showBand, which sets and clears m_updating itself.
        m_updating = false;
        showBand(m_scene->selectedBandId());
        return;
    }
    // A box never takes a negative extent; a line keeps its direction.
    const report::ValueRange extent = report::ObjectLimits::extent(
        anyBox ? report::ObjectType::Rectangle : report::ObjectType::Line);
    // If any box is selected, the box range applies to the whole selection, so a mix of lines and
    // boxes cannot be given a negative width or height.
    for (int i = 2; i < 4; ++i)
        m_geometry[i]->setRange(extent.minimum, extent.maximum);
    m_summary->setText(ids.size() == 1
                           ? QStringLiteral("%1：%2").arg(typeName(object->type), object->name)
                           : QStringLiteral("已选中 %1 个对象（修改将作用于全部）").arg(ids.size()));
    // A name belongs to one object, so the name editor is enabled only for a single selection.
    m_name->setEnabled(ids.size() == 1);
    m_name->setText(object->name);
    // While the operator is typing in the box, a refresh caused by another change keeps their
    // uncommitted text.
    if (!m_text->hasFocus())
        m_text->setPlainText(object->text);
    const QRectF g = object->geometry;
    // The order matches geometryNames and the coordinate numbers applyGeometry switches on.
    const double values[4] = {g.x(), g.y(), g.width(), g.height()};
    for (int i = 0; i < 4; ++i)
        m_geometry[i]->setValue(values[i]);
    const report::TextStyle &style = object->style;
    m_fontFamily->setCurrentText(style.font.family);
    m_fontSize->setValue(style.font.pointSize);
    m_bold->setChecked(style.font.bold);
    m_italic->setChecked(style.font.italic);
    m_underline->setChecked(style.font.underline);
    setColourButton(m_fontColour, style.font.color);
    m_hAlign->setCurrentIndex(int(style.hAlign));
    m_vAlign->setCurrentIndex(int(style.vAlign));
    m_wordWrap->setChecked(style.wordWrap);
    m_shrinkToFit->setChecked(style.shrinkToFit);
    static const report::Frame::Side sides[4] = {report::Frame::Left, report::Frame::Top,
                                                 report::Frame::Right, report::Frame::Bottom};
    for (int i = 0; i < 4; ++i)
        m_frameSides[i]->setChecked(style.frame.sides.testFlag(sides[i]));
    m_frameWidth->setValue(style.frame.width);
    setColourButton(m_frameColour, style.frame.color);
    m_fillOn->setChecked(style.fill.isValid());
    setColourButton(m_fillColour, style.fill);
    m_format->setCurrentText(object->format.pattern());
    m_keepAspect->setChecked(object->keepAspectRatio);
    m_barcode->setOptions(object->barcode);
    // A problem is shown only for barcode objects. It is worked out from what the barcode displays
    // with the scene's field values.
    m_barcode->setProblem(object->type == report::ObjectType::Barcode
                              ? BarcodeSample::problem(
                                    BarcodeSample::displayed(*object, m_scene->fieldValues()))
                              : QString());
    m_updating = false;
}

// Shows the band's name and type, its top and its height. An unknown band, or one on no page,
// leaves the panel as refresh left it.
void PropertyPanel::showBand(int bandId)
{
    const report::Report &report = m_document->report();
    const report::Band *band = report.band(bandId);
    const int pageIndex = report.pageOfBand(bandId);
    if (!band || pageIndex < 0)
        return;
    const report::Page &page = report.page(pageIndex);
    const int index = page.indexOfBand(bandId);
    // The top spin shows the top of this band's strip in BandPlacement's first-page placement,
    // measured from the paper's top edge.
    const QRectF strip = report::BandPlacement::firstPage(page).at(index);
    // above is negative when no band sits above this one; the top then cannot be moved here, and
    // the tooltip points to the margins.
    const int above = report::BandPlacement::bandAbove(page, index);
    m_updating = true;
    m_summary->setText(QStringLiteral("区域：%1（%2）").arg(band->name,
                                                          BandDescription::typeName(band->type)));
    m_form->setRowVisible(m_bandTop, true);
    m_form->setRowVisible(m_bandHeight, true);
    m_bandTop->setValue(strip.top());
    m_bandHeight->setValue(band->height);
    m_bandTop->setEnabled(above >= 0);
    m_bandHeight->setEnabled(true);
    m_bandTop->setToolTip(above >= 0
                              ? QStringLiteral("区域在页面上的上边（从纸的上边量起）；改它就是改上面"
                                               "的区域 %1 的高度")
                                    .arg(page.bands[above].name)
                              : QStringLiteral("这个区域从页边距开始，上面没有别的区域；"
                                               "请在页面设置里改边距"));
    m_updating = false;
}

// Turns a type into its bit for the row masks; a value outside the switch gives 0 and adds no
// kind.
int PropertyPanel::kindBit(report::ObjectType type)
{
    switch (type) {
    case report::ObjectType::Text: return Text;
    case report::ObjectType::Line: return Line;
    case report::ObjectType::Rectangle: return Rectangle;
    case report::ObjectType::Picture: return Picture;
    case report::ObjectType::Barcode: return Barcode;
    }
    return 0;
}

// Focuses the text box with all of its text selected, so typing replaces it. It does nothing while
// the box is disabled because no object is selected.
void PropertyPanel::editText()
{
    if (!m_text->isEnabled())
        return;
    m_text->setFocus();
    m_text->selectAll();
}

// The filter commits on focus out and on Ctrl+Return or Ctrl+Enter; every other event goes on to
// QWidget's filter.
bool PropertyPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text) {
        if (event->type() == QEvent::FocusOut) {
            commitText();
        } else if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && (key->modifiers() & Qt::ControlModifier)) {
                commitText();
                // The key press is consumed so Ctrl+Enter does not also insert a line break.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Sends the box's text as one undo step. This is skipped while the widgets are being filled and
// while the box is disabled.
void PropertyPanel::commitText()
{
    if (m_updating || !m_text->isEnabled())
        return;
    const QString text = m_text->toPlainText();
    apply(report::ObjectProperty::Text, [&](const auto &) { return text; },
          QStringLiteral("修改内容"));
}

void PropertyPanel::apply(report::ObjectProperty property, const Change &change,
                          const QString &text)
{
    // Edits fired while refresh or showBand fill the widgets end here.
    if (m_updating)
        return;
    // The selected ids, the per-object change and the undo text go to
    // DesignDocument::changeProperty, which makes the edit.
    m_document->changeProperty(m_scene->selectedObjectIds(), property, change, text);
}

// Changes one part of each object's font and keeps the rest. Ticking bold on a selection keeps
// each object's own family and size.
void PropertyPanel::applyFont(const std::function<void(report::FontSpec &)> &change)
{
    apply(report::ObjectProperty::Font,
          [&](const report::ReportObject &object) {
              report::FontSpec font = object.style.font;
              change(font);
              return QVariant::fromValue(font);
          },
          QStringLiteral("修改字体"));
}

// Like applyFont: changes one part of each object's frame, so ticking one side keeps every
// object's other sides, width and colour.
void PropertyPanel::applyFrame(const std::function<void(report::Frame &)> &change)
{
    apply(report::ObjectProperty::Frame,
          [&](const report::ReportObject &object) {
              report::Frame frame = object.style.frame;
              change(frame);
              return QVariant::fromValue(frame);
          },
          QStringLiteral("修改边框"));
}

// Coordinates 0 and 1 move the rectangle and keep its size; 2 and 3 resize it and keep its
// top-left. For example, (10, 20, 30, 5) with coordinate 1 set to 25 gives (10, 25, 30, 5).
void PropertyPanel::applyGeometry(int coordinate, double value)
{
    apply(report::ObjectProperty::Geometry,
          [&](const report::ReportObject &object) {
              QRectF g = object.geometry;
              switch (coordinate) {
              case 0: g.moveLeft(value); break;
              case 1: g.moveTop(value); break;
              case 2: g.setWidth(value); break;
              case 3: g.setHeight(value); break;
              }
              return QVariant(g);
          },
          QStringLiteral("修改位置和大小"));
}

} // namespace designer
