/*
 * Shows a report's pages in a dialog with a toolbar, an optional find bar, an outline panel, the
 * page view and a status bar. Preparation waits until the window has first painted. It then runs
 * the layout engine on this thread, and a progress callback now and then processes events so the
 * window repaints and the run can be cancelled. Every result goes through setPages into
 * m_prepared, the view and the outline, and print, export, save and find all read m_prepared.
 * Geometry, zoom mode, export folder and last printer are read from QSettings while constructing
 * and written back in done().
 */
#include "ui/preview/previewwindow.h"

#include "core/error.h"
#include "print/printercatalog.h"
#include "print/reportprinting.h"
#include "report/layoutengine.h"
#include "report/overflowcheck.h"
#include "report/preparedreportfile.h"
#include "report/printoptions.h"
#include "report/reportexport.h"
#include "ui/paper/calibrationdialog.h"
#include "ui/common/errorbox.h"
#include "ui/paper/overflowwarning.h"
#include "ui/paper/pagesetupdialog.h"
#include "ui/preview/findbar.h"
#include "ui/preview/outlinepanel.h"
#include "ui/preview/pageview.h"
#include "ui/preview/preparationprogress.h"
#include "ui/preview/previewicons.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <type_traits>

using Icon = PreviewIcons::Kind;

namespace {

// Per user, beside the program's other preferences.
#define PREVIEW_SETTINGS(name) QSettings name(QStringLiteral("piaoju"), QStringLiteral("piaoju"))

// Any mode other than the two fitting ones maps to "percent", which loadSettings does not act on,
// so a percent zoom always starts from the program setting.
QString zoomModeKey(PageView::ZoomMode mode)
{
    switch (mode) {
    case PageView::ZoomMode::PageWidth:
        return QStringLiteral("pageWidth");
    case PageView::ZoomMode::WholePage:
        return QStringLiteral("wholePage");
    case PageView::ZoomMode::Percent:
        break;
    }
    return QStringLiteral("percent");
}

const QString PageWidthText = QStringLiteral("页宽");
const QString WholePageText = QStringLiteral("整页");

} // namespace

// A null dataset becomes an empty list, not a list holding a null pointer.
PreviewWindow::PreviewWindow(const report::Report &report, report::Dataset *dataset,
                             const report::ReportSettings &settings, QWidget *parent)
    : PreviewWindow(report, dataset ? QList<report::Dataset *>{dataset}
                                    : QList<report::Dataset *>{},
                    settings, parent)
{
}

PreviewWindow::PreviewWindow(const report::Report &report,
                             const QList<report::Dataset *> &datasets,
                             const report::ReportSettings &settings, QWidget *parent)
    : QDialog(parent)
    , m_report(report)
    , m_datasets(datasets)
    , m_settings(settings)
    , m_printers(std::make_unique<PrinterCatalog>())
    , m_toolBar(new QToolBar(this))
    , m_findBar(new FindBar(this))
    , m_outline(new OutlinePanel(this))
    , m_view(new PageView(this))
    , m_statusBar(new QStatusBar(this))
    , m_statusLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(QStringLiteral("预览"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(1000, 760);

    buildToolBar();
    m_findBar->hide();
    m_outline->hide();

    m_statusBar->setObjectName(QStringLiteral("statusBar"));
    m_statusBar->setSizeGripEnabled(false);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_statusBar->addWidget(m_statusLabel, 1);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(m_outline);
    body->addWidget(m_view, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_findBar);
    layout->addLayout(body, 1);
    layout->addWidget(m_statusBar);

    connect(m_view, &PageView::currentPageChanged, this, &PreviewWindow::pageChanged);
    connect(m_view, &PageView::zoomChanged, this, &PreviewWindow::zoomChanged);
    connect(m_outline, &OutlinePanel::pageActivated, m_view, &PageView::goToPage);
    connect(m_findBar, &FindBar::findNext, this,
            ErrorBox::command(this, [this] { findAgain(true); }));
    connect(m_findBar, &FindBar::findPrevious, this,
            ErrorBox::command(this, [this] { findAgain(false); }));
    connect(m_findBar, &FindBar::criteriaChanged, this, [this] {
        // Typing searches as it goes, from the page being read.
        m_findPage = m_view->currentPage();
        m_findItem = -1;
        findAgain(true);
    });
    connect(m_findBar, &FindBar::closed, this, [this] {
        m_view->clearHighlight();
        m_view->setFocus();
    });

    // qMax keeps a low or unset setting at 10 %, the view's MinZoom of 0.1; loadSettings may then
    // switch to a fitting mode.
    m_view->setZoom(qMax(10, m_settings.previewZoomPercent) / 100.0);
    // A fitting mode the operator kept is in force from the start; the view fits it to the page
    // once the page is prepared, and the box and buttons say so throughout.
    loadSettings();
    zoomChanged(); // the box shows the starting zoom even when the view had it already
    if (m_settings.previewMaximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    // The modality from the settings also decides, in showPreview, whether exec() or a local event
    // loop is used.
    setModal(m_settings.previewModal);
    m_statusLabel->setText(QStringLiteral("正在准备报表…"));
    updateActions();
    m_view->setFocus();
}

PreviewWindow::~PreviewWindow()
{
    // Destroying the toolbar takes the focus from the zoom box, which then reports its text as
    // entered; by then this class's part of the window is gone.
    m_zoomBox->disconnect(this);
    // The line edit is a child of the box, and its returnPressed connection is separate from the
    // box's own.
    m_zoomBox->lineEdit()->disconnect(this);
}

// The window lives on this function's stack, so both branches block until it closes; setUp runs
// before it is shown, for calls such as setRuns or setEditHandler.
void PreviewWindow::showPreview(const report::Report &report, report::Dataset *dataset,
                                QWidget *parent, const report::ReportSettings &settings,
                                const std::function<void(PreviewWindow &)> &setUp)
{
    PreviewWindow window(report, dataset, settings, parent);
    if (setUp)
        setUp(window);
    if (settings.previewModal)
        window.exec();
    else {
        // A non-modal preview still returns only when closed: the caller owns the dataset.
        QEventLoop loop;
        // finished is emitted from done(), so closing in any way ends the loop.
        connect(&window, &QDialog::finished, &loop, &QEventLoop::quit);
        window.show();
        loop.exec();
    }
}

// Every action is created whatever the settings say, because updateActions and the shortcuts reach
// them all; the button flags only decide which ones go on the toolbar.
void PreviewWindow::buildToolBar()
{
    using Button = report::ReportSettings::PreviewButton;
    m_toolBar->setObjectName(QStringLiteral("previewToolBar"));
    m_toolBar->setIconSize(QSize(24, 24));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setMovable(false);

    const auto shown = [this](Button button) { return m_settings.previewButtons.testFlag(button); };
    // Each command shows its own failure; none reaches the signal that started it.
    const auto command = [this](auto slot) {
        // Member function pointers need this bound in front; lambdas already capture it and pass
        // as they are.
        if constexpr (std::is_member_function_pointer_v<decltype(slot)>)
            return ErrorBox::command(this, std::bind_front(slot, this));
        else
            return ErrorBox::command(this, slot);
    };
    // Creates an action with the drawn icon and, when a key is given, a shortcut and a tooltip
    // naming it; for example the print action's tooltip reads its text followed by the platform's
    // print key in brackets.
    const auto action = [this, command](const char *name, const QString &text, Icon icon,
                               const QKeySequence &key, auto slot) {
        auto *a = new QAction(PreviewIcons::icon(icon), text, this);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setToolTip(QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
        }
        // Shortcuts work even where a button is hidden by the settings.
        QDialog::addAction(a);
        connect(a, &QAction::triggered, this, command(slot));
        return a;
    };

    QAction *print = action("actionPrint", QStringLiteral("打印"), Icon::Print, QKeySequence::Print,
                            &PreviewWindow::printClicked);
    QAction *open = action("actionOpen", QStringLiteral("打开"), Icon::Open, QKeySequence::Open,
                           &PreviewWindow::openClicked);
    QAction *save = action("actionSave", QStringLiteral("保存"), Icon::Save, QKeySequence::Save,
                           &PreviewWindow::saveClicked);
    // Built by hand rather than through action() because it carries a menu: clicking the button
    // itself exports a PDF, and the arrow offers PDF or PNG.
    QAction *exportAction = new QAction(PreviewIcons::icon(Icon::Export), QStringLiteral("导出"), this);
    exportAction->setObjectName(QStringLiteral("actionExport"));
    auto *exportMenu = new QMenu(this);
    QAction *pdf = exportMenu->addAction(QStringLiteral("PDF 文件…"), this,
                                         command(&PreviewWindow::exportPdfClicked));
    pdf->setObjectName(QStringLiteral("actionExportPdf"));
    QAction *png = exportMenu->addAction(QStringLiteral("PNG 图片…"), this,
                                         command(&PreviewWindow::exportPngClicked));
    png->setObjectName(QStringLiteral("actionExportPng"));
    exportAction->setMenu(exportMenu);
    connect(exportAction, &QAction::triggered, this, command(&PreviewWindow::exportPdfClicked));

    QAction *zoomIn = action("actionZoomIn", QStringLiteral("放大"), Icon::ZoomIn,
                             QKeySequence::ZoomIn, [this] { m_view->zoomIn(); });
    QAction *zoomOut = action("actionZoomOut", QStringLiteral("缩小"), Icon::ZoomOut,
                              QKeySequence::ZoomOut, [this] { m_view->zoomOut(); });
    QAction *actual = action("actionZoom100", QStringLiteral("100%"), Icon::ZoomActual,
                             QKeySequence(Qt::CTRL | Qt::Key_0), [this] { m_view->setZoom(1.0); });
    QAction *width = action("actionPageWidth", PageWidthText, Icon::PageWidth, QKeySequence(),
                            [this] {
                                m_view->setZoomMode(PageView::ZoomMode::PageWidth);
                                // Without this a checkable action pressed while already on would
                                // untoggle, although the mode stays in force.
                                zoomChanged(); // pressed again: stays pressed
                            });
    QAction *whole = action("actionWholePage", WholePageText, Icon::WholePage, QKeySequence(),
                            [this] {
                                m_view->setZoomMode(PageView::ZoomMode::WholePage);
                                zoomChanged();
                            });
    // Shown pressed while their fitting is in force.
    width->setCheckable(true);
    whole->setCheckable(true);
    m_pageWidthAction = width;
    m_wholePageAction = whole;
    // The box lists the zoom steps as percentages and then the two fitting names; zoomEntered
    // tells them apart by comparing with those same strings.
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("zoomBox"));
    // Handing the box its line edit makes it editable just as setEditable(true) does, without
    // building the drop-down list (and its scrollers and delegate) for every preview window: the
    // list is built when first opened, and looks and behaves the same.
    auto *zoomEdit = new QLineEdit(m_zoomBox);
    zoomEdit->setPalette(m_zoomBox->palette());
    m_zoomBox->setLineEdit(zoomEdit);
    // Typed values are not added to the list; zoomChanged writes the zoom in force back into the
    // edit instead.
    m_zoomBox->setInsertPolicy(QComboBox::NoInsert);
    m_zoomBox->setToolTip(QStringLiteral("缩放比例"));
    for (int step : PageView::zoomSteps())
        m_zoomBox->addItem(QStringLiteral("%1%").arg(step));
    m_zoomBox->addItem(PageWidthText);
    m_zoomBox->addItem(WholePageText);
    m_zoomBox->setMinimumContentsLength(6);
    connect(m_zoomBox, &QComboBox::textActivated, this,
            command([this](const QString &text) { zoomEntered(text); }));
    // A typed value that is not in the list is not "activated": take it on Enter.
    connect(m_zoomBox->lineEdit(), &QLineEdit::returnPressed, this,
            command([this] { zoomEntered(m_zoomBox->currentText()); }));

    QAction *find = action("actionFind", QStringLiteral("查找"), Icon::Find, QKeySequence::Find,
                           &PreviewWindow::findClicked);
    // Shortcuts, not actions, since there is no toolbar button for find next or find previous.
    auto *findNextKey = new QShortcut(QKeySequence::FindNext, this);
    connect(findNextKey, &QShortcut::activated, this, command([this] { findAgain(true); }));
    auto *findPreviousKey = new QShortcut(QKeySequence::FindPrevious, this);
    connect(findPreviousKey, &QShortcut::activated, this, command([this] { findAgain(false); }));

    m_outlineAction = action("actionOutline", QStringLiteral("大纲"), Icon::Outline, QKeySequence(),
                             &PreviewWindow::outlineToggled);
    m_outlineAction->setCheckable(true);
    // action() hooked triggered to outlineToggled; that hookup is replaced by toggled, which also
    // fires when the checked state is set from code, so the panel follows the button either way.
    disconnect(m_outlineAction, &QAction::triggered, this, nullptr);
    connect(m_outlineAction, &QAction::toggled, this,
            command([this](bool on) { outlineToggled(on); }));
    m_pageSetupAction = action("actionPageSetup", QStringLiteral("页面设置"), Icon::PageSetup,
                               QKeySequence(), &PreviewWindow::pageSetup);
    m_pageSetupAction->setIconText(QStringLiteral("页面")); // the tooltip keeps its whole name

    // Pre-printed paper: the printer's calibration and the scanned form under the pages.
    QAction *calibrate = action("actionCalibratePrinter", QStringLiteral("打印机校准…"),
                                Icon::PageSetup, QKeySequence(), &PreviewWindow::calibratePrinter);
    calibrate->setToolTip(QStringLiteral("打印校准页，量出偏差后让这台打印机打得更准"));
    m_backgroundAction = action("actionShowBackground", QStringLiteral("显示票据底图"), Icon::WholePage,
                                QKeySequence(), [this](bool on) { m_view->setShowBackground(on); });
    m_backgroundAction->setCheckable(true);
    m_backgroundAction->setToolTip(QStringLiteral("在页面下显示票据的扫描底图（只在屏幕上，不打印）"));
    // 工具: the tools for the paper form, in one menu.
    auto *toolsAction = new QAction(PreviewIcons::icon(Icon::PageSetup), QStringLiteral("工具"), this);
    toolsAction->setObjectName(QStringLiteral("actionTools"));
    auto *toolsMenu = new QMenu(this);
    toolsMenu->setObjectName(QStringLiteral("toolsMenu"));
    toolsMenu->addAction(m_backgroundAction);
    toolsMenu->addAction(calibrate);
    toolsMenu->setToolTipsVisible(true);
    toolsAction->setMenu(toolsMenu);
    toolsAction->setToolTip(QStringLiteral("工具：显示票据底图、打印机校准"));
    // 编辑: the template in the designer, from the preview; the page is prepared again after.
    m_editAction = action("actionEdit", QStringLiteral("编辑"), Icon::Open, QKeySequence(),
                          &PreviewWindow::editTemplate);
    m_editAction->setToolTip(QStringLiteral("在板面设计中修改模板，关闭设计后重新生成页面（票据内容不变）"));
    // Stays hidden until setEditHandler supplies a handler.
    m_editAction->setVisible(false);

    QAction *first = action("actionFirstPage", QStringLiteral("首页"), Icon::First,
                            QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { m_view->goToPage(0); });
    QAction *previous = action("actionPreviousPage", QStringLiteral("上一页"), Icon::Previous,
                               QKeySequence(), [this] { m_view->goToPage(m_view->currentPage() - 1); });
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("pageBox"));
    // 0..0 until pages arrive; pageChanged widens it.
    m_pageBox->setRange(0, 0);
    m_pageBox->setAlignment(Qt::AlignRight);
    m_pageBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // Without keyboard tracking a typed number takes effect on Enter or focus loss, not at each
    // digit, so typing 12 does not first jump to page 1.
    m_pageBox->setKeyboardTracking(false);
    m_pageBox->setToolTip(QStringLiteral("页码"));
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int page) {
        // Value 0 is what the box shows with no pages, and it must not ask the view for page -1.
        if (page >= 1)
            m_view->goToPage(page - 1);
    });
    m_pageCountLabel = new QLabel(QStringLiteral(" / 0 "), this);
    m_pageCountLabel->setObjectName(QStringLiteral("pageCountLabel"));
    QAction *next = action("actionNextPage", QStringLiteral("下一页"), Icon::Next, QKeySequence(),
                           [this] { m_view->goToPage(m_view->currentPage() + 1); });
    QAction *last = action("actionLastPage", QStringLiteral("末页"), Icon::Last,
                           QKeySequence(Qt::CTRL | Qt::Key_End),
                           [this] { m_view->goToPage(m_view->pageCount() - 1); });
    // PgUp / PgDn page even while the focus is in the page box or the zoom box.
    auto *pageDown = new QShortcut(QKeySequence(Qt::Key_PageDown), this);
    connect(pageDown, &QShortcut::activated, next, &QAction::trigger);
    auto *pageUp = new QShortcut(QKeySequence(Qt::Key_PageUp), this);
    connect(pageUp, &QShortcut::activated, previous, &QAction::trigger);
    QAction *close = action("actionClose", QStringLiteral("关闭"), Icon::Close, QKeySequence(),
                            [this] { reject(); });

    // Each part goes on the toolbar only when its button flag is set in the report settings.
    if (shown(Button::Print))
        m_toolBar->addAction(print);
    if (shown(Button::Open))
        m_toolBar->addAction(open);
    if (shown(Button::Save))
        m_toolBar->addAction(save);
    if (shown(Button::Export)) {
        m_toolBar->addAction(exportAction);
        if (auto *button = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(exportAction)))
            button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    if (shown(Button::Zoom)) {
        m_toolBar->addSeparator();
        m_toolBar->addAction(zoomIn);
        m_toolBar->addAction(zoomOut);
        m_toolBar->addAction(actual);
        m_toolBar->addAction(width);
        m_toolBar->addAction(whole);
        m_toolBar->addWidget(m_zoomBox);
    }
    m_toolBar->addSeparator();
    if (shown(Button::Find))
        m_toolBar->addAction(find);
    if (shown(Button::Outline))
        m_toolBar->addAction(m_outlineAction);
    if (shown(Button::PageSetup))
        m_toolBar->addAction(m_pageSetupAction);
    // The tools menu serves printing on pre-printed forms, so it is shown with the print button.
    if (shown(Button::Print)) {
        m_toolBar->addAction(toolsAction);
        if (auto *button = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(toolsAction)))
            button->setPopupMode(QToolButton::InstantPopup);
    }
    // Always added; the action's own visibility, set by setEditHandler, decides whether it
    // appears.
    m_toolBar->addAction(m_editAction);
    if (shown(Button::Navigation)) {
        m_toolBar->addSeparator();
        m_toolBar->addAction(first);
        m_toolBar->addAction(previous);
        m_toolBar->addWidget(m_pageBox);
        m_toolBar->addWidget(m_pageCountLabel);
        m_toolBar->addAction(next);
        m_toolBar->addAction(last);
        // Arrows say what they do; their names are in the tooltips. So the toolbar fits the
        // preview's first size and a 1366 × 768 screen without a » menu.
        for (QAction *arrow : {first, previous, next, last}) {
            if (auto *button = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(arrow)))
                button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
    }
    m_toolBar->addSeparator();
    m_toolBar->addAction(close);

    // updateActions enables these only with pages and the navigation ones only with more than one;
    // open, the zoom controls and close are in neither list and stay enabled.
    m_pageActions = {print, save, exportAction, pdf, png, find};
    m_navigationActions = {first, previous, next, last};
}

void PreviewWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        // Prepare after the window is up, so it appears at once: right after its first paint
        // has reached the screen (the page view paints in the same pass as the rest of the
        // window), or after PrepareDelayMs if no paint comes.
        m_firstPreparationDue = true;
        m_view->viewport()->installEventFilter(this);
        // Whichever comes first, the viewport's first paint or this timer, starts the run;
        // startFirstPreparation checks m_firstPreparationDue so the later one does nothing.
        QTimer::singleShot(PrepareDelayMs, this, &PreviewWindow::startFirstPreparation);
    }
}

bool PreviewWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && m_firstPreparationDue && watched == m_view->viewport()) {
        // Removed at once so later paints do not queue more calls.
        watched->removeEventFilter(this);
        // Queued: the paint and the window's flush finish first.
        QMetaObject::invokeMethod(this, &PreviewWindow::startFirstPreparation, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

// Clearing the flag and the filter before prepare() makes this run at most once per window, even
// when both the timer and a paint arrive.
void PreviewWindow::startFirstPreparation()
{
    if (!m_firstPreparationDue)
        return;
    m_firstPreparationDue = false;
    m_view->viewport()->removeEventFilter(this);
    prepare();
}

void PreviewWindow::done(int result)
{
    // Closed while preparing: the run stops at its next step, without a box for the operator
    // who has gone.
    if (m_preparing)
        m_cancelRequested = true;
    // Written on every close, whether accepted or rejected.
    saveSettings();
    QDialog::done(result);
}

// Called by the layout run every few dozen rows. Until the run has taken ProgressDelayMs this only
// reads the clock; after that it shows the progress and lets the window paint and the cancel
// button take its click, a few dozen times a second.
bool PreviewWindow::preparationProgress(int rowsDone, int rowCount, int pagesDone)
{
    // Until the progress part is active, each call before ProgressDelayMs only compares the clock;
    // the first call after it creates the part once per window and activates it.
    if (!m_progress || !m_progress->isActive()) {
        if (m_prepareClock.elapsed() < ProgressDelayMs)
            return !m_cancelRequested;
        if (!m_progress) {
            m_progress = new PreparationProgress(this);
            m_statusBar->addPermanentWidget(m_progress);
            connect(m_progress, &PreparationProgress::cancelRequested, this, [this] {
                m_cancelRequested = true;
                m_progress->cancelButton()->setEnabled(false);
                m_statusLabel->setText(QStringLiteral("正在取消…"));
            });
        }
        m_progress->setActive(true);
        m_statusLabel->setText(QStringLiteral("正在准备报表…"));
        QApplication::setOverrideCursor(Qt::BusyCursor);
        // A value far in the past makes the check below true on this call, so the bar shows at
        // once.
        m_lastEventsMs = -1000;
    }
    constexpr qint64 EventsEveryMs = 40;
    const qint64 now = m_prepareClock.elapsed();
    // At 40 ms apart events are handled at most about 25 times a second, however often the engine
    // calls in.
    if (now - m_lastEventsMs >= EventsEveryMs) {
        m_lastEventsMs = now;
        m_progress->setProgress(rowsDone, rowCount, pagesDone);
        // This is where paints, the cancel click and a close of the window are handled during the
        // run; the progress part's filter drops all other input meanwhile.
        QCoreApplication::processEvents();
    }
    return !m_cancelRequested;
}

// Does nothing when the progress never showed, so the override cursor is restored only after it
// was set.
void PreviewWindow::endPreparationProgress()
{
    if (!m_progress || !m_progress->isActive())
        return;
    m_progress->setActive(false);
    QApplication::restoreOverrideCursor();
}

// Events handled during a run may call prepare() again; the flag turns such calls into no-ops
// instead of a nested run.
void PreviewWindow::prepare()
{
    if (m_preparing)
        return;
    m_preparing = true;
    m_cancelRequested = false;
    // Emitted before the engine starts, with the old pages still in place.
    Q_EMIT preparing();
    report::PreparedReport result;
    // A report without pages (no template) is an empty preview, not an error.
    if (!m_report.isEmpty()) {
        m_prepareClock.start();
        // Whatever way the run ends, input goes to the window again and the cursor comes back.
        const auto progressEnd = qScopeGuard([this] { endPreparationProgress(); });
        try {
            report::LayoutEngine engine(m_report);
            for (report::Dataset *dataset : std::as_const(m_datasets))
                engine.addDataset(dataset);
            engine.setProgressHandler([this](int rowsDone, int rowCount, int pagesDone) {
                return preparationProgress(rowsDone, rowCount, pagesDone);
            });
            // With a run selector set through setRuns the engine prepares runs one by one;
            // otherwise it prepares once.
            result = m_selectRun ? engine.prepareEach(m_runCount, m_selectRun) : engine.prepare();
        } catch (const Error &error) {
            // Whatever stops the run is reported with the other problems, in the same box.
            result.pages.clear();
            result.cancelled = false;
            result.errors.append(error.message());
        }
    }
    // Read before any dialog can appear: a cancel plus a hidden window means the operator closed
    // the window during the run, and then no error box is shown.
    const bool closed = m_cancelRequested && !isVisible();
    m_prepared = result;
    // setPages clears errors and the cancelled flag in m_prepared, so both are copied back from
    // the result after it.
    setPages(result.pages);
    m_prepared.errors = result.errors;
    m_prepared.cancelled = result.cancelled;
    if (result.cancelled)
        m_statusLabel->setText(QStringLiteral("已取消：显示前 %1 页").arg(result.pages.size()));
    m_preparing = false;
    // Counts finished runs, cancelled or failed ones included.
    ++m_preparedCount;
    Q_EMIT prepared();
    // Errors are shown after the pages are in place, so the box appears over the pages that were
    // prepared.
    if (!result.errors.isEmpty() && !closed)
        showErrors(result.errors);
}

// An empty select makes prepare() use the engine's single prepare.
void PreviewWindow::setRuns(int count, std::function<void(int)> select)
{
    m_runCount = count;
    m_selectRun = std::move(select);
}

void PreviewWindow::showErrors(const QStringList &errors)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("错误"),
                    QStringLiteral("发生下列的错误:") + u'\n' + errors.join(u'\n'),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("prepareErrorBox"));
    box.exec();
}

void PreviewWindow::setPages(const QList<report::PreparedPage> &pages)
{
    m_prepared.pages = pages;
    // Pages from setPages alone, such as an opened file, come without a run's errors or cancelled
    // state.
    m_prepared.errors.clear();
    m_prepared.cancelled = false;
    // A page list of another size would make the old match point to another item, so the next
    // search starts again from the current page.
    m_findPage = -1;
    m_findItem = -1;
    m_view->setPages(pages);
    // A hidden outline is not kept up to date; outlineToggled loads it when it is shown.
    if (m_outline->isVisible())
        m_outline->setPages(pages);
    updateActions();
    // Refreshes the page box, count label and status line for the new page count.
    pageChanged(m_view->currentPage());
}

void PreviewWindow::updateActions()
{
    const bool hasPages = !m_prepared.pages.isEmpty();
    for (QAction *action : std::as_const(m_pageActions))
        action->setEnabled(hasPages);
    for (QAction *action : std::as_const(m_navigationActions))
        action->setEnabled(m_prepared.pages.size() > 1);
    m_pageSetupAction->setEnabled(!m_report.isEmpty());
    m_pageBox->setEnabled(hasPages);
    // The background toggle is enabled when at least one page carries a scanned form.
    const bool hasBackground = std::any_of(m_prepared.pages.cbegin(), m_prepared.pages.cend(),
                                           [](const report::PreparedPage &page) {
                                               return !page.background.isNull();
                                           });
    m_backgroundAction->setEnabled(hasBackground);
}

void PreviewWindow::pageChanged(int index)
{
    const int count = m_view->pageCount();
    {
        // Without the blocker the new range and value would emit valueChanged and send the view to
        // a page it is already on.
        const QSignalBlocker blocker(m_pageBox);
        m_pageBox->setRange(count > 0 ? 1 : 0, count);
        // With no pages the view's index is -1, so the box shows 0 within its 0..0 range.
        m_pageBox->setValue(index + 1);
    }
    m_pageCountLabel->setText(QStringLiteral(" / %1 ").arg(count));
    m_statusLabel->setText(count > 0 ? QStringLiteral("第 %1 页，共 %2 页").arg(index + 1).arg(count)
                                     : QStringLiteral("没有页面"));
    if (m_outline->isVisible())
        m_outline->setCurrentPage(index);
}

void PreviewWindow::zoomChanged()
{
    QString text;
    switch (m_view->zoomMode()) {
    case PageView::ZoomMode::PageWidth:
        text = PageWidthText;
        break;
    case PageView::ZoomMode::WholePage:
        text = WholePageText;
        break;
    case PageView::ZoomMode::Percent:
        // The effective factor is rounded to a whole percent, for example 1.255 shows as 126%.
        text = QStringLiteral("%1%").arg(qRound(m_view->zoom() * 100));
        break;
    }
    // Uses the text, not an item index, so a value outside the steps, such as 137%, shows too.
    m_zoomBox->setCurrentText(text);
    m_pageWidthAction->setChecked(m_view->zoomMode() == PageView::ZoomMode::PageWidth);
    m_wholePageAction->setChecked(m_view->zoomMode() == PageView::ZoomMode::WholePage);
}

void PreviewWindow::zoomEntered(const QString &text)
{
    if (text == PageWidthText) {
        m_view->setZoomMode(PageView::ZoomMode::PageWidth);
    } else if (text == WholePageText) {
        m_view->setZoomMode(PageView::ZoomMode::WholePage);
    } else {
        // "150%" and " 150 % " both become 1.5; an entry that does not parse, or parses to 0 or
        // less, leaves the zoom as it was.
        QString digits = text.trimmed();
        digits.remove(u'%');
        bool ok = false;
        const double percent = digits.toDouble(&ok);
        if (ok && percent > 0)
            m_view->setZoom(percent / 100.0);
        else
            zoomChanged(); // show the zoom in force again
    }
    // Gives the keys back to the view so PgUp, PgDn and arrows scroll again.
    m_view->setFocus();
}

void PreviewWindow::outlineToggled(bool on)
{
    // Pages are loaded before the panel becomes visible, since setPages and pageChanged skip a
    // hidden outline.
    if (on)
        m_outline->setPages(m_prepared.pages);
    m_outline->setVisible(on);
    if (on)
        m_outline->setCurrentPage(m_view->currentPage());
}

void PreviewWindow::setPrinterCatalog(std::unique_ptr<PrinterCatalog> catalog)
{
    m_printers = std::move(catalog);
}

void PreviewWindow::print()
{
    // Checked first so a system without printers gets a message and no print dialog.
    if (m_printers->printerNames().isEmpty()) {
        QMessageBox::information(this, windowTitle(), QStringLiteral("在你的系统没有安装打印机"));
        return;
    }
    // Nothing to print is silent, since the print actions are disabled then anyway.
    if (m_prepared.pages.isEmpty())
        return;
    // The operator may stop here when content is flagged as running past its box.
    if (!OverflowWarning::confirmPrinting(report::OverflowCheck::check(m_prepared, &m_report), this))
        return;
    // The printer the template means is missing, or there is none to start on (no default, none
    // printed on before): said by name, and the operator picks one in the dialog rather than
    // getting another one unasked. A template that leaves the printer to the system starts on the
    // one printed on last without a word.
    const PrinterCatalog::Choice choice = m_printers->choose(m_report.printOptions().printerName);
    report::PrintOptions named;
    named.printerName = m_report.printOptions().printerName;
    // A template that leaves the printer to the system, with the last used printer still
    // installed, starts on that printer without a message even if no default exists.
    const bool lastUsedServes = named.usesDefaultPrinter() && !m_lastPrinter.isEmpty()
                                && m_printers->printerNames().contains(m_lastPrinter);
    if (choice.printer.isEmpty() && !lastUsedServes) {
        QMessageBox::information(this, windowTitle(),
                                 QStringLiteral("%1。请在下面的打印对话框中选择要用的打印机。").arg(choice.problem));
    }
    QPrinter printer(QPrinter::HighResolution);
    // The same choice order as calibratePrinter uses, so both dialogs start on one printer.
    printer.setPrinterName(startingPrinter());
    // A copy count of 0 or less in the template becomes 1.
    printer.setCopyCount(qMax(1, m_report.printOptions().copies));
    printer.setFromTo(1, int(m_prepared.pages.size()));
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("printDialog"));
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange
                      | QAbstractPrintDialog::PrintCollateCopies
                      | QAbstractPrintDialog::PrintCurrentPage
                      | QAbstractPrintDialog::PrintShowPageSize);
    // Limits the page range to the prepared pages, for example 1 to 3 for three pages.
    dialog.setMinMax(1, int(m_prepared.pages.size()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        printTo(printer);
    } catch (const Error &error) {
        QMessageBox::warning(this, windowTitle(), error.message());
        return;
    }
    // Only after a successful print, since a failure returned above.
    if (m_closeAfterPrint)
        accept();
}

void PreviewWindow::printTo(QPrinter &printer)
{
    // A name set on the printer by the dialog or the caller is kept.
    if (printer.docName().isEmpty())
        printer.setDocName(jobName());
    // Recorded once the printer and the page have passed their checks, before the job is handed
    // over: a receipt that reaches the printer is always in the journal.
    ReportPrinting::print(m_prepared, printer, m_view->currentPage(), &m_report, m_issueHandler);
    // Counts the pages actually sent, for the range or current-page choice made in the dialog:
    // printing pages 2 to 4 of 10 reports 3.
    const int pages = int(ReportPrinting::selectedPages(printer, int(m_prepared.pages.size()),
                                                        m_view->currentPage()).size());
    if (printer.outputFormat() == QPrinter::NativeFormat) {
        // Only a real printer is remembered; printing to a file leaves the last printer unchanged.
        m_lastPrinter = printer.printerName();
        m_statusLabel->setText(QStringLiteral("已发送到打印机 %1，%2 页").arg(m_lastPrinter).arg(pages));
    } else {
        m_statusLabel->setText(QStringLiteral("已打印到文件 %1，%2 页")
                                   .arg(QDir::toNativeSeparators(printer.outputFileName())).arg(pages));
    }
    // The signal carries the printer name for printer output and the file path for file output.
    Q_EMIT printed(printer.outputFormat() == QPrinter::NativeFormat ? printer.printerName()
                                                                    : printer.outputFileName(),
                   pages);
}

QString PreviewWindow::jobName() const
{
    if (!m_jobName.isEmpty())
        return m_jobName;
    // A name set by the caller wins; otherwise the template's file name without folder and last
    // suffix, so receipt.v2.rpt gives receipt.v2, and an unsaved template gives the window title.
    const QString file = QFileInfo(m_report.fileName()).completeBaseName();
    return file.isEmpty() ? windowTitle() : file;
}

QString PreviewWindow::startingPrinter() const
{
    const QStringList names = m_printers->printerNames();
    const QString named = m_report.printOptions().printerName;
    report::PrintOptions options;
    options.printerName = named;
    // Order: the printer the template names, if installed; then the last printer used, if still
    // installed; then whatever the catalog resolves the name to.
    if (!options.usesDefaultPrinter() && names.contains(named))
        return named;
    if (!m_lastPrinter.isEmpty() && names.contains(m_lastPrinter))
        return m_lastPrinter;
    return m_printers->resolve(named);
}

void PreviewWindow::calibratePrinter()
{
    // On the receipts' own paper: the first page's size as the template sets it.
    const QSizeF paper = m_prepared.pages.isEmpty() ? QSizeF() : m_prepared.pages.constFirst().size;
    CalibrationDialog dialog(m_printers->printerNames(), startingPrinter(), this, paper);
    dialog.exec();
}

void PreviewWindow::setEditHandler(std::function<bool(report::Report &)> handler)
{
    m_editHandler = std::move(handler);
    // The edit button appears only while a handler is set.
    m_editAction->setVisible(bool(m_editHandler));
}

void PreviewWindow::editTemplate()
{
    if (!m_editHandler)
        return;
    try {
        // The handler edits a copy, so a cancel or an exception from it leaves the template in use
        // untouched.
        report::Report edited = m_report;
        if (!m_editHandler(edited))
            return;
        m_report = edited;
        // Only a template the handler accepted is prepared again.
        prepare();
    } catch (const Error &error) {
        QMessageBox::warning(this, windowTitle(), error.message());
    }
}

void PreviewWindow::printClicked()
{
    print();
}

void PreviewWindow::openPreparedReport(const QString &path)
{
    // Only the pages are taken from the file; the template stays, so a later page setup or edit
    // prepares from the template again.
    setPages(PreparedReportFile::load(path).pages);
}

void PreviewWindow::savePreparedReport(const QString &path)
{
    PreparedReportFile::save(m_prepared, path);
}

void PreviewWindow::exportPdf(const QString &path)
{
    // The issue handler runs before the file is written, and only when there are pages to export.
    if (m_issueHandler && !m_prepared.pages.isEmpty())
        m_issueHandler();
    report::ReportExport::toPdf(m_prepared, path);
}

QStringList PreviewWindow::exportPng(const QString &path)
{
    if (m_issueHandler && !m_prepared.pages.isEmpty())
        m_issueHandler();
    return report::ReportExport::toPng(m_prepared, path);
}

void PreviewWindow::openClicked()
{
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("打开报表"), m_exportFolder,
        QStringLiteral("预览报表 (*.%1)").arg(QLatin1String(PreparedReportFile::Suffix)));
    if (path.isEmpty())
        return;
    // The folder chosen is where the next open or export dialog starts.
    m_exportFolder = QFileInfo(path).absolutePath();
    openPreparedReport(path);
}

QString PreviewWindow::exportFileName(const QString &filter, const QString &suffix)
{
    // Starts in the last folder used, or the home folder, with a default file name in the given
    // suffix.
    const QString start = QDir(m_exportFolder.isEmpty() ? QDir::homePath() : m_exportFolder)
                              .filePath(QStringLiteral("票据.") + suffix);
    QFileDialog dialog(this, QStringLiteral("保存为"), start, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    QString path = dialog.selectedFiles().constFirst();
    // A name with another suffix gets this one appended, so a.txt becomes a.txt.pdf and an
    // upper-case a.PDF is kept as it is.
    if (QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) != 0)
        path += u'.' + suffix;
    m_exportFolder = QFileInfo(path).absolutePath();
    return path;
}

void PreviewWindow::saveClicked()
{
    const QString suffix = QString::fromLatin1(PreparedReportFile::Suffix);
    const QString path = exportFileName(QStringLiteral("预览报表 (*.%1)").arg(suffix), suffix);
    if (!path.isEmpty())
        savePreparedReport(path);
}

void PreviewWindow::exportPdfClicked()
{
    const QString path = exportFileName(QStringLiteral("PDF 文件 (*.pdf)"), QStringLiteral("pdf"));
    if (path.isEmpty())
        return;
    try {
        exportPdf(path);
        m_statusLabel->setText(QStringLiteral("已导出到 %1").arg(QDir::toNativeSeparators(path)));
    } catch (const Error &error) {
        QMessageBox::warning(this, windowTitle(), error.message());
    }
}

void PreviewWindow::exportPngClicked()
{
    const QString path = exportFileName(QStringLiteral("PNG 图片 (*.png)"), QStringLiteral("png"));
    if (path.isEmpty())
        return;
    try {
        exportPng(path);
        m_statusLabel->setText(QStringLiteral("已导出到 %1").arg(QDir::toNativeSeparators(path)));
    } catch (const Error &error) {
        QMessageBox::warning(this, windowTitle(), error.message());
    }
}

void PreviewWindow::findClicked()
{
    m_findBar->activate();
}

void PreviewWindow::findAgain(bool forward)
{
    // Clearing the text removes the mark and the status instead of searching for nothing.
    if (m_findBar->text().isEmpty()) {
        m_view->clearHighlight();
        m_findBar->setStatus(QString());
        return;
    }
    const bool found = findNext(m_findBar->text(), forward, m_findBar->matchCase());
    // The page is shown 1-based, so a match on m_findPage 0 reads as page 1.
    m_findBar->setStatus(found ? QStringLiteral("在第 %1 页").arg(m_findPage + 1)
                               : QStringLiteral("未找到"));
}

bool PreviewWindow::findNext(const QString &text, bool forward, bool matchCase)
{
    const QList<report::PreparedPage> &pages = m_prepared.pages;
    if (text.isEmpty() || pages.isEmpty())
        return false;
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;

    // Walk the text items in reading order from the last match, wrapping around once.
    QList<QPair<int, int>> order;
    for (int p = 0; p < pages.size(); ++p)
        for (int i = 0; i < pages.at(p).items.size(); ++i)
            if (pages.at(p).items.at(i).kind == report::PreparedItem::Kind::Text)
                order.append({p, i});
    if (order.isEmpty())
        return false;
    // start stays -1 when nothing was found yet, so forward begins at the first item.
    qsizetype start = -1;
    if (m_findPage >= 0) {
        // The last match, or where a match would be on the page the search starts from.
        for (qsizetype k = 0; k < order.size(); ++k) {
            // The last pair at or before the stored position is the starting point. After
            // criteriaChanged sets page 2 and item -1, that is the last text item before page 2,
            // so a forward search begins with the first item on page 2; with pairs (0,1), (0,3),
            // (1,0) and a match at page 0 item 1, start is 0 and the next step checks (0,3).
            if (order.at(k).first < m_findPage
                || (order.at(k).first == m_findPage && order.at(k).second <= m_findItem))
                start = k;
        }
    }
    const qsizetype n = order.size();
    // At most n steps, so each item is checked once and a search without a match ends.
    for (qsizetype step = 1; step <= n; ++step) {
        // The double modulo keeps the index in 0..n-1 going backwards, since % of a negative
        // number is negative in C++.
        const qsizetype k = forward ? (start + step) % n : ((start - step) % n + n) % n;
        const auto [page, item] = order.at(k);
        if (pages.at(page).items.at(item).text.contains(text, cs)) {
            m_findPage = page;
            m_findItem = item;
            m_view->setHighlight(page, pages.at(page).items.at(item).rect);
            return true;
        }
    }
    // The old mark would point at a match that no longer fits the criteria.
    m_view->clearHighlight();
    return false;
}

void PreviewWindow::pageSetup()
{
    if (m_report.isEmpty())
        return;
    // Only the template's first page is edited here.
    PageSetupDialog dialog(m_report.page(0), this);
    if (dialog.exec() == QDialog::Accepted)
        applyPageSetup(dialog.page());
}

void PreviewWindow::applyPageSetup(const report::Page &firstPage)
{
    if (m_report.isEmpty())
        return;
    // Replacing the first page changes the template, so the pages are prepared again.
    m_report.page(0) = firstPage;
    prepare();
}

void PreviewWindow::loadSettings()
{
    PREVIEW_SETTINGS(settings);
    settings.beginGroup(QStringLiteral("Preview"));
    const QSize size = settings.value(QStringLiteral("size")).toSize();
    // Kept from another, larger screen or written by hand: never beyond this one (a 1366 × 768
    // laptop has less room than the starting size).
    const QRect available = screen() ? screen()->availableGeometry() : QRect(QPoint(0, 0), this->size());
    // A saved size is shrunk to the screen's available area, for example 1200 by 900 on a 1366 by
    // 728 area becomes 1200 by 728; no saved size keeps the current one, bounded the same way.
    resize((size.isValid() ? size : this->size()).boundedTo(available.size()));
    const QPoint place = settings.value(QStringLiteral("pos"), QPoint(-1, -1)).toPoint();
    // The position is used only when the whole window fits on the available area there; the
    // default (-1, -1) makes no such fit on a screen starting at 0, 0.
    if (available.contains(QRect(place, this->size())))
        move(place);
    m_exportFolder = settings.value(QStringLiteral("exportFolder")).toString();
    m_lastPrinter = settings.value(QStringLiteral("lastPrinter")).toString();
    // The zoom starts at the program's setting; a fitting mode the operator chose comes back.
    const QString mode = settings.value(QStringLiteral("zoomMode")).toString();
    if (mode == zoomModeKey(PageView::ZoomMode::PageWidth))
        m_view->setZoomMode(PageView::ZoomMode::PageWidth);
    else if (mode == zoomModeKey(PageView::ZoomMode::WholePage))
        m_view->setZoomMode(PageView::ZoomMode::WholePage);
}

void PreviewWindow::saveSettings() const
{
    PREVIEW_SETTINGS(settings);
    settings.beginGroup(QStringLiteral("Preview"));
    const bool maximised = isMaximized() || isFullScreen();
    // A maximised or full-screen window saves its normal geometry, so the next window opens at a
    // usable size instead of the screen's.
    settings.setValue(QStringLiteral("size"), maximised ? normalGeometry().size() : size());
    settings.setValue(QStringLiteral("pos"), maximised ? normalGeometry().topLeft() : pos());
    settings.setValue(QStringLiteral("zoomMode"), zoomModeKey(m_view->zoomMode()));
    settings.setValue(QStringLiteral("exportFolder"), m_exportFolder);
    settings.setValue(QStringLiteral("lastPrinter"), m_lastPrinter);
}
