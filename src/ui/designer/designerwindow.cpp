/*
 * The designer's main window: it builds the actions, menus, toolbars and docks around one
 * DesignDocument, its DesignScene and a DesignView, and turns each command into document edits
 * that become undo steps. Every action is stored by object name in m_actions and looked up by that
 * name later, so createActions must run before createMenusAndToolBars, and both before
 * updateActions and loadSettings. updateActions enables commands from the scene's selection and
 * current band whenever the selection or a page changes, and the title follows the undo stack's
 * clean state and the file name. Save, open and close all pass through settleChanges, so unsaved
 * edits are offered for saving first. Window layout, grid, zoom and the recent-files list are kept
 * in QSettings between sessions.
 */
#include "designerwindow.h"

#include "bandcommands.h"
#include "banddescription.h"
#include "banddialog.h"
#include "designdocument.h"
#include "designlayout.h"
#include "designscene.h"
#include "designview.h"
#include "fieldtree.h"
#include "fieldvalues.h"
#include "newtemplate.h"
#include "objectclipboard.h"
#include "ui/paper/pagesetupdialog.h"
#include "propertypanel.h"
#include "sampledataset.h"
#include "reportdesigner.h"
#include "windowplacement.h"

#include "core/error.h"
#include "form/formpaper.h"
#include "form/startingtemplate.h"
#include "report/bandfit.h"
#include "report/dataset.h"
#include "report/imagereader.h"
#include "report/rasterimage.h"
#include "report/receiptnumbercode.h"
#include "report/templatefile.h"
#include "ui/common/errorbox.h"
#include "ui/paper/backgrounddialog.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>

namespace designer {

namespace {

// Used as a repeated step: an object already at (2, 1) sends a new one to (4, 3); if that is taken
// too, it goes on to (6, 5).
constexpr double PasteOffset = 2.0; // mm a pasted copy moves off an object in the same place
// Top-left corner, in mm inside the current band, where each new object's prototype starts before
// drawing or placement moves it.
const QPointF DefaultPlace(2.0, 1.0);

// Used unless m_askFileName is replaced; an empty result means the dialog was cancelled, and
// saveAs then returns false.
QString defaultAskFileName(QWidget *parent, const QString &suggested)
{
    return QFileDialog::getSaveFileName(parent, QStringLiteral("保存报表格式"), suggested,
                                        QStringLiteral("报表格式(*.fr3)"));
}

// Each call builds a new QSettings over the same names, so a value one function writes is read
// back by the next: window layout, grid, zoom and recent files.
QSettings designerSettings()
{
    return QSettings(QStringLiteral("piaoju"), QStringLiteral("designer"));
}

} // namespace

// m_document holds a copy of report; the scene and PropertyPanel are built on it. createDocks
// needs m_properties and m_fields to exist, and loadSettings needs m_gridStep, which only
// createMenusAndToolBars makes.
DesignerWindow::DesignerWindow(const report::Report &report, const QString &defaultPath,
                               const QString &datasetName, const QStringList &fields,
                               QWidget *parent)
    : QMainWindow(parent)
    , m_document(new DesignDocument(report, this))
    , m_scene(new DesignScene(m_document, this))
    , m_defaultPath(defaultPath)
    , m_datasetName(datasetName)
    , m_fieldNames(fields)
    , m_askFileName(defaultAskFileName)
{
    setObjectName(QStringLiteral("DesignerWindow"));
    // Closing hides the window instead of deleting it; whoever owns it learns of the close through
    // closed().
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_view = new DesignView(m_scene, this);
    setCentralWidget(m_view);
    // Activating a field inserts a text object holding that field's expression at once
    // (insertField), not through drawing.
    m_fields = new FieldTree(datasetName, fields, this);
    m_properties = new PropertyPanel(m_document, m_scene, this);

    createActions();
    createMenusAndToolBars();
    createDocks();

    m_zoomLabel = new QLabel(this);
    statusBar()->addPermanentWidget(m_zoomLabel);
    statusBar()->showMessage(
        QStringLiteral("方向键移动 0.1 mm（加 Shift 为 1 mm），Ctrl+方向键改变大小；"
                       "拖动区域下边线（页脚为上边线）改变区域高度"));
    // The zoom is a factor: 1.25 shows as 125%.
    connect(m_view, &DesignView::zoomChanged, this, [this](double zoom) {
        m_zoomLabel->setText(QStringLiteral("缩放 %1%").arg(qRound(zoom * 100)));
    });
    // A page change can alter what updateActions reads from the scene, such as its form boxes, so
    // it re-runs then as well as on selection changes.
    connect(m_scene, &QGraphicsScene::selectionChanged, this, &DesignerWindow::updateActions);
    connect(m_document, &DesignDocument::pageChanged, this, &DesignerWindow::updateActions);
    // The clean state decides the [*] marker in the title; a new file name changes the title text.
    connect(m_document->undoStack(), &QUndoStack::cleanChanged, this,
            &DesignerWindow::updateTitle);
    connect(m_document, &DesignDocument::fileNameChanged, this, &DesignerWindow::updateTitle);
    connect(m_fields, &FieldTree::fieldActivated, this,
            ErrorBox::command(this, [this](const QString &field) { insertField(field); }));
    connect(m_scene, &DesignScene::bandEditRequested, this,
            ErrorBox::command(this, [this](int bandId) { bandSettings(bandId); }));
    // Ends a draw started by drawObject: its hint leaves the status bar and the keys go back to
    // the view, so arrow keys move the new object.
    connect(m_scene, &DesignScene::insertFinished, this, [this] {
        statusBar()->clearMessage();
        m_view->setFocus();
    });
    // The message stays 15 s in the status bar either way; only a refused fit also opens a box.
    connect(m_scene, &DesignScene::fitReported, this, [this](const QString &message, bool refused) {
        statusBar()->showMessage(message, 15000);
        if (!refused)
            return;
        // Window-modal but not blocking: the operator reads why nothing changed.
        auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("适合方框"), message,
                                    QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("fitRefusedBox"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });
    // The object is selected first so the property panel shows it; the dock is shown and raised
    // because the operator may have closed it or put it behind another dock.
    connect(m_scene, &DesignScene::editRequested, this, [this](int objectId) {
        m_scene->selectObjects({objectId});
        m_propertyDock->show();
        m_propertyDock->raise();
        m_properties->editText();
    });

    // Settings override the defaults set while the actions were built; then the actions and title
    // match the starting state.
    loadSettings();
    updateActions();
    updateTitle();
    m_view->setFocus();
}

DesignerWindow::~DesignerWindow()
{
    // The document and the scene are children, destroyed after this class's part of the window
    // is gone; the undo stack still signals "clean changed" as it dies, and that must no longer
    // reach this window's slots.
    m_document->undoStack()->disconnect(this);
    m_document->disconnect(this);
    m_scene->disconnect(this);
}

// m_dataset enables "showData" and is tried first for preview data; a null pointer leaves both on
// the sample data.
void DesignerWindow::setDataset(report::Dataset *dataset)
{
    m_dataset = dataset;
    updateActions();
}

// Null for a name never registered; the window's own calls use only names created in createActions
// or the band menu.
QAction *DesignerWindow::action(const QString &name) const
{
    return m_actions.value(name);
}

// Creates every command once, named; the menus, toolbars, updateActions and loadSettings all find
// them by these names.
void DesignerWindow::createActions()
{
    // SP_CustomBase stands for "no icon" and an empty key for "no shortcut". slot is generic so
    // the grid, snap and showData toggles can take the checked bool. The action is returned so
    // callers can add a tooltip or make it checkable.
    const auto add = [this](const QString &name, const QString &text, const QKeySequence &key,
                            auto slot, QStyle::StandardPixmap icon = QStyle::SP_CustomBase) {
        auto *action = new QAction(text, this);
        action->setObjectName(name);
        if (!key.isEmpty())
            action->setShortcut(key);
        if (icon != QStyle::SP_CustomBase)
            action->setIcon(style()->standardIcon(icon));
        // The command shows its own failure; none reaches the signal that started it.
        connect(action, &QAction::triggered, this, ErrorBox::command(this, slot));
        m_actions.insert(name, action);
        return action;
    };
    add(QStringLiteral("newTemplate"), QStringLiteral("新建..."), QKeySequence::New,
        [this] { newTemplate(); }, QStyle::SP_FileIcon)
        ->setToolTip(QStringLiteral("按票据纸的尺寸重新开始：常见票据纸和票据字段的起始布局"));
    add(QStringLiteral("open"), QStringLiteral("打开..."), QKeySequence::Open, [this] { open(); },
        QStyle::SP_DialogOpenButton);
    add(QStringLiteral("save"), QStringLiteral("保存"), QKeySequence::Save, [this] { save(); },
        QStyle::SP_DialogSaveButton);
    add(QStringLiteral("saveAs"), QStringLiteral("另存为..."), QKeySequence::SaveAs,
        [this] { saveAs(); });
    add(QStringLiteral("preview"), QStringLiteral("预览"), QKeySequence(Qt::CTRL | Qt::Key_P),
        [this] { preview(); }, QStyle::SP_FileDialogContentsView);
    add(QStringLiteral("close"), QStringLiteral("关闭"), QKeySequence::Close, [this] { close(); });

    // Actions made by the stack follow it by themselves: enabled only when a step exists, with the
    // step's text after the prefix in the menu.
    QAction *undo = m_document->undoStack()->createUndoAction(this, QStringLiteral("撤销"));
    undo->setObjectName(QStringLiteral("undo"));
    undo->setShortcut(QKeySequence::Undo);
    undo->setIconText(QStringLiteral("撤销")); // the menu names the step, the toolbar stays short
    undo->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    m_actions.insert(undo->objectName(), undo);
    QAction *redo = m_document->undoStack()->createRedoAction(this, QStringLiteral("重做"));
    redo->setObjectName(QStringLiteral("redo"));
    // Ctrl+Y as on the other desk programs, beside the platform's own redo key.
    QList<QKeySequence> redoKeys{QKeySequence(Qt::CTRL | Qt::Key_Y)};
    for (const QKeySequence &key : QKeySequence::keyBindings(QKeySequence::Redo))
        if (!redoKeys.contains(key))
            redoKeys << key;
    if (!redoKeys.contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)))
        redoKeys << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    redo->setShortcuts(redoKeys);
    redo->setIconText(QStringLiteral("重做"));
    redo->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    m_actions.insert(redo->objectName(), redo);

    add(QStringLiteral("cut"), QStringLiteral("剪切"), QKeySequence::Cut, [this] { cut(); });
    add(QStringLiteral("copy"), QStringLiteral("复制"), QKeySequence::Copy, [this] { copy(); });
    add(QStringLiteral("paste"), QStringLiteral("粘贴"), QKeySequence::Paste, [this] { paste(); });
    add(QStringLiteral("duplicate"), QStringLiteral("再制"), QKeySequence(Qt::CTRL | Qt::Key_D),
        [this] { duplicate(); });
    add(QStringLiteral("delete"), QStringLiteral("删除"), QKeySequence::Delete,
        [this] { deleteSelection(); }, QStyle::SP_TrashIcon);
    // Selects the objects of every band on the scene's current page only; without a page the list
    // is empty and the selection is cleared.
    add(QStringLiteral("selectAll"), QStringLiteral("全选"), QKeySequence::SelectAll, [this] {
        QList<int> ids;
        if (const report::Page *page = m_scene->page()) {
            for (const report::Band &band : page->bands) {
                for (const report::ReportObject &object : band.objects)
                    ids.append(object.id);
            }
        }
        m_scene->selectObjects(ids);
    });

    add(QStringLiteral("insertText"), QStringLiteral("文本"), QKeySequence(),
        [this] { insertText(); });
    add(QStringLiteral("insertLine"), QStringLiteral("线条"), QKeySequence(),
        [this] { insertLine(); });
    add(QStringLiteral("insertRectangle"), QStringLiteral("矩形"), QKeySequence(),
        [this] { insertRectangle(); });
    add(QStringLiteral("insertPicture"), QStringLiteral("图片..."), QKeySequence(),
        [this] { insertPicture(); });
    add(QStringLiteral("insertBarcode"), QStringLiteral("条码"), QKeySequence(),
        [this] { insertBarcode(); })
        ->setToolTip(QStringLiteral("二维码或条形码，内容可以是票据的字段"));
    add(QStringLiteral("insertReceiptNumberCode"), QStringLiteral("票号二维码（空白角落）"),
        QKeySequence(), [this] { insertReceiptNumberCode(); })
        ->setToolTip(QStringLiteral("在标题区域的空白角落放一个票据号码的二维码，扫描后可在票据记录中找到这张票据"));
    add(QStringLiteral("removeBand"), QStringLiteral("删除区域"), QKeySequence(),
        [this] { removeBand(); });
    add(QStringLiteral("pageSetup"), QStringLiteral("页面设置..."), QKeySequence(),
        [this] { pageSetup(); });
    add(QStringLiteral("pageBackground"), QStringLiteral("票据底图..."), QKeySequence(),
        [this] { pageBackground(); })
        ->setToolTip(QStringLiteral("把扫描的票据放在页面下面对位（只在设计时显示，不打印）"));
    add(QStringLiteral("bandSettings"), QStringLiteral("区域设置..."), QKeySequence(),
        [this] { bandSettings(); });

    using Align = DesignScene::Align;
    // Returns a closure holding the direction, so each of the six actions calls alignSelection
    // with its own.
    const auto align = [this](Align how) { return [this, how] { m_scene->alignSelection(how); }; };
    add(QStringLiteral("alignLeft"), QStringLiteral("左对齐"), QKeySequence(), align(Align::Left));
    add(QStringLiteral("alignRight"), QStringLiteral("右对齐"), QKeySequence(),
        align(Align::Right));
    add(QStringLiteral("alignTop"), QStringLiteral("顶端对齐"), QKeySequence(), align(Align::Top));
    add(QStringLiteral("alignBottom"), QStringLiteral("底端对齐"), QKeySequence(),
        align(Align::Bottom));
    add(QStringLiteral("alignHCentre"), QStringLiteral("水平居中"), QKeySequence(),
        align(Align::HorizontalCentre));
    add(QStringLiteral("alignVCentre"), QStringLiteral("垂直居中"), QKeySequence(),
        align(Align::VerticalCentre));
    // A false result means the selected text lies in none of the boxes on the page background;
    // nothing changes and a hint shows for 5 s.
    add(QStringLiteral("fitToBox"), QStringLiteral("适合方框"), QKeySequence(Qt::CTRL | Qt::Key_B),
        [this] {
            if (!m_scene->fitSelectionToItsBox())
                statusBar()->showMessage(QStringLiteral("选中的文本不在票据底图的方框里。"), 5000);
        })
        ->setToolTip(QStringLiteral("把选中的文本放进底图上它第一个字所在的方框（留出少许边距）；"
                                    "数据区域的字段放进表格第 1 行时，整个区域对准表格的各行。"
                                    "也可以选中文本后双击底图上的方框"));
    // Goes through the scene's editRequested signal, so F2 and a double-click share the
    // constructor's handler; nothing happens unless exactly one object is selected.
    add(QStringLiteral("editText"), QStringLiteral("编辑内容"), QKeySequence(Qt::Key_F2), [this] {
        const QList<int> ids = m_scene->selectedObjectIds();
        if (ids.size() == 1)
            Q_EMIT m_scene->editRequested(ids.first());
    })->setToolTip(QStringLiteral("在属性栏里编辑选中对象的文字（也可以双击已经放进方框的对象）"));
    // The two flags choose width and height; each action sets one of them.
    add(QStringLiteral("sameWidth"), QStringLiteral("相同宽度"), QKeySequence(),
        [this] { m_scene->sameSizeSelection(true, false); });
    add(QStringLiteral("sameHeight"), QStringLiteral("相同高度"), QKeySequence(),
        [this] { m_scene->sameSizeSelection(false, true); });

    add(QStringLiteral("zoomIn"), QStringLiteral("放大"), QKeySequence::ZoomIn,
        [this] { m_view->zoomIn(); });
    add(QStringLiteral("zoomOut"), QStringLiteral("缩小"), QKeySequence::ZoomOut,
        [this] { m_view->zoomOut(); });
    add(QStringLiteral("zoomFit"), QStringLiteral("整页"), QKeySequence(),
        [this] { m_view->zoomToFitPage(); });
    add(QStringLiteral("zoom100"), QStringLiteral("100%"), QKeySequence(Qt::CTRL | Qt::Key_0),
        [this] { m_view->actualSize(); });
    // Initially checked from the scene's state; loadSettings later sets both the scene and these
    // checks from the stored values.
    QAction *grid = add(QStringLiteral("grid"), QStringLiteral("网格"), QKeySequence(),
                        [this](bool on) { m_scene->setGridVisible(on); });
    grid->setCheckable(true);
    grid->setChecked(m_scene->gridVisible());
    QAction *snap = add(QStringLiteral("snap"), QStringLiteral("对齐网格"), QKeySequence(),
                        [this](bool on) { m_scene->setSnapEnabled(on); });
    snap->setCheckable(true);
    snap->setChecked(m_scene->snapEnabled());
    // setShowData may uncheck this again when no dataset is set or its data cannot be read.
    QAction *data = add(QStringLiteral("showData"), QStringLiteral("显示数据"), QKeySequence(),
                        [this](bool on) { setShowData(on); });
    data->setCheckable(true);
    data->setToolTip(QStringLiteral("用已保存的票据数据代替字段表达式显示"));
}

// Each menu and toolbar holds the same action objects, so enabling or checking one updates every
// place it appears.
void DesignerWindow::createMenusAndToolBars()
{
    const auto a = [this](const char *name) { return action(QString::fromLatin1(name)); };

    QMenu *file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    file->addActions({a("newTemplate"), a("open")});
    // Filled now and refilled each time it opens, so it always shows the list currently stored in
    // the settings.
    m_recentMenu = file->addMenu(QStringLiteral("最近的文件"));
    m_recentMenu->setObjectName(QStringLiteral("recentMenu"));
    connect(m_recentMenu, &QMenu::aboutToShow, this, &DesignerWindow::fillRecentMenu);
    fillRecentMenu();
    file->addActions({a("save"), a("saveAs")});
    file->addSeparator();
    file->addActions({a("preview"), a("pageSetup"), a("pageBackground")});
    file->addSeparator();
    file->addAction(a("close"));

    QMenu *edit = menuBar()->addMenu(QStringLiteral("编辑(&E)"));
    edit->addActions({a("undo"), a("redo")});
    edit->addSeparator();
    edit->addActions({a("cut"), a("copy"), a("paste"), a("duplicate"), a("delete")});
    edit->addSeparator();
    edit->addAction(a("editText"));
    edit->addAction(a("selectAll"));

    QMenu *insert = menuBar()->addMenu(QStringLiteral("插入(&I)"));
    insert->addActions({a("insertText"), a("insertLine"), a("insertRectangle"),
                        a("insertPicture"), a("insertBarcode"), a("insertReceiptNumberCode")});
    insert->addSeparator();
    QMenu *bands = insert->addMenu(QStringLiteral("加入区域"));
    bands->setObjectName(QStringLiteral("bandMenu"));
    // One action per band type, named "addBand" plus the type's int value and kept in m_actions;
    // the int goes through addBand and back to the type.
    for (report::BandType type : BandDescription::allTypes()) {
        QAction *bandAction = bands->addAction(BandDescription::typeName(type));
        bandAction->setObjectName(QStringLiteral("addBand%1").arg(int(type)));
        m_actions.insert(bandAction->objectName(), bandAction);
        connect(bandAction, &QAction::triggered, this,
                ErrorBox::command(this, [this, type] { addBand(int(type)); }));
    }
    insert->addActions({a("bandSettings"), a("removeBand")});

    QMenu *arrange = menuBar()->addMenu(QStringLiteral("排列(&A)"));
    arrange->addActions({a("alignLeft"), a("alignRight"), a("alignTop"), a("alignBottom"),
                         a("alignHCentre"), a("alignVCentre")});
    arrange->addSeparator();
    arrange->addActions({a("sameWidth"), a("sameHeight")});
    arrange->addSeparator();
    arrange->addAction(a("fitToBox"));

    QMenu *viewMenu = menuBar()->addMenu(QStringLiteral("查看(&V)"));
    viewMenu->addActions({a("zoomIn"), a("zoomOut"), a("zoomFit"), a("zoom100")});
    viewMenu->addSeparator();
    viewMenu->addActions({a("grid"), a("snap"), a("showData")});

    QToolBar *main = addToolBar(QStringLiteral("标准"));
    main->setObjectName(QStringLiteral("mainToolBar"));
    main->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    main->addActions({a("save"), a("preview")});
    main->addSeparator();
    main->addActions({a("undo"), a("redo")});
    main->addSeparator();
    main->addActions({a("cut"), a("copy"), a("paste"), a("delete")});
    main->addSeparator();
    main->addActions({a("zoomOut"), a("zoom100"), a("zoomIn"), a("zoomFit")});
    main->addSeparator();
    main->addActions({a("grid"), a("snap")});
    // Item data holds the step in mm. findData gives -1 when the scene's step is not in the list,
    // leaving the box without a current item.
    m_gridStep = new QComboBox(main);
    m_gridStep->setObjectName(QStringLiteral("gridStep"));
    for (double step : {0.5, 1.0, 2.0, 2.5, 5.0, 10.0})
        m_gridStep->addItem(QStringLiteral("%1 mm").arg(step), step);
    m_gridStep->setToolTip(QStringLiteral("网格间距"));
    m_gridStep->setCurrentIndex(m_gridStep->findData(m_scene->gridStep()));
    // activated fires only on the operator's choice, not on setCurrentIndex, so loadSettings
    // setting the index does not write the step back to the scene.
    connect(m_gridStep, &QComboBox::activated, this, [this](int index) {
        m_scene->setGridStep(m_gridStep->itemData(index).toDouble());
    });
    main->addWidget(m_gridStep);
    main->addAction(a("showData"));

    // Puts the object toolbar on its own row below the standard one.
    addToolBarBreak();
    QToolBar *objects = addToolBar(QStringLiteral("对象"));
    objects->setObjectName(QStringLiteral("objectToolBar"));
    objects->addActions({a("insertText"), a("insertLine"), a("insertRectangle"),
                         a("insertPicture"), a("insertBarcode")});
    // The button pops up the same band menu as the Insert menu, so both run the same actions.
    auto *bandButton = new QToolButton(objects);
    bandButton->setText(QStringLiteral("加入区域"));
    bandButton->setMenu(bands);
    bandButton->setPopupMode(QToolButton::InstantPopup);
    objects->addWidget(bandButton);
    objects->addAction(a("removeBand"));
    objects->addAction(a("pageSetup"));
    objects->addAction(a("pageBackground"));
    objects->addSeparator();
    objects->addActions({a("alignLeft"), a("alignRight"), a("alignTop"), a("alignBottom"),
                         a("alignHCentre"), a("alignVCentre"), a("sameWidth"),
                         a("sameHeight"), a("fitToBox")});
}

void DesignerWindow::createDocks()
{
    m_propertyDock = new QDockWidget(QStringLiteral("属性"), this);
    m_propertyDock->setObjectName(QStringLiteral("propertyDock"));
    m_propertyDock->setWidget(m_properties);
    addDockWidget(Qt::RightDockWidgetArea, m_propertyDock);

    m_fieldDock = new QDockWidget(QStringLiteral("数据字段"), this);
    m_fieldDock->setObjectName(QStringLiteral("fieldDock"));
    m_fieldDock->setWidget(m_fields);
    addDockWidget(Qt::LeftDockWidgetArea, m_fieldDock);
    // Room for the page first; a saved layout replaces this.
    resizeDocks({m_fieldDock, m_propertyDock}, {150, 290}, Qt::Horizontal);
}

// Rules: editing text needs exactly one object; cut, copy, duplicate and delete need at least one;
// aligning and equal sizes need at least two, one of them serving as the reference.
void DesignerWindow::updateActions()
{
    const int selected = int(m_scene->selectedObjectIds().size());
    action(QStringLiteral("editText"))->setEnabled(selected == 1);
    for (const char *name : {"cut", "copy", "duplicate", "delete"})
        action(QString::fromLatin1(name))->setEnabled(selected > 0);
    for (const char *name : {"alignLeft", "alignRight", "alignTop", "alignBottom", "alignHCentre",
                             "alignVCentre", "sameWidth", "sameHeight"})
        action(QString::fromLatin1(name))->setEnabled(selected > 1);
    const QList<int> ids = m_scene->selectedObjectIds();
    // fitToBox also requires that single object to be text and the scene to have form boxes from a
    // page background.
    const report::ReportObject *single = ids.size() == 1 ? m_document->report().object(ids.first())
                                                         : nullptr;
    action(QStringLiteral("fitToBox"))
        ->setEnabled(single && single->type == report::ObjectType::Text
                     && !m_scene->formBoxes().isEmpty());
    // Inserting, pasting and the band commands all act on the current band; an id below zero means
    // none is chosen.
    const bool hasBand = m_scene->currentBandId() >= 0;
    for (const char *name : {"insertText", "insertLine", "insertRectangle", "insertPicture", "insertBarcode",
                             "removeBand", "bandSettings", "paste"})
        action(QString::fromLatin1(name))->setEnabled(hasBand);
    // Kept enabled while checked even without a dataset, so the operator can always turn the data
    // display off.
    action(QStringLiteral("showData"))->setEnabled(m_dataset != nullptr
                                                   || action(QStringLiteral("showData"))->isChecked());
}

QString DesignerWindow::promptFileName() const
{
    // The whole path as the report remembers it: the operator sees exactly which file a Yes
    // overwrites (another printpf.fr3 may sit elsewhere).
    const QString name = m_document->fileName();
    return name.isEmpty() ? QStringLiteral("Untitled.fr3") : name;
}

void DesignerWindow::updateTitle()
{
    // The [*] placeholder shows the platform's modified mark only while windowModified is true.
    setWindowTitle(QStringLiteral("报表设计 - %1[*]").arg(promptFileName()));
    setWindowModified(m_document->isModified());
}

// Defaults apply on first run: grid shown, snap on, 1 mm step, zoom 1.0. restoreState with no
// stored state changes nothing, leaving the dock sizes set in createDocks.
void DesignerWindow::loadSettings()
{
    QSettings settings = designerSettings();
    // Within the screen it opens on: 1200 × 850 is taller than a 1366 × 768 laptop's.
    WindowPlacement::restore(this, settings, QStringLiteral("window"), QSize(1200, 850));
    restoreState(settings.value(QStringLiteral("state")).toByteArray());
    const bool grid = settings.value(QStringLiteral("grid"), true).toBool();
    const bool snap = settings.value(QStringLiteral("snap"), true).toBool();
    const double step = settings.value(QStringLiteral("gridStep"), 1.0).toDouble();
    m_scene->setGridVisible(grid);
    m_scene->setSnapEnabled(snap);
    m_scene->setGridStep(step);
    action(QStringLiteral("grid"))->setChecked(grid);
    action(QStringLiteral("snap"))->setChecked(snap);
    // A stored step that is not in the list (say 3 mm) still reaches the scene, but the combo box
    // keeps its previous choice.
    const int stepIndex = m_gridStep->findData(m_scene->gridStep());
    if (stepIndex >= 0)
        m_gridStep->setCurrentIndex(stepIndex);
    m_view->setZoom(settings.value(QStringLiteral("zoom"), 1.0).toDouble());
}

// Called only from closeEvent, after any unsaved changes are settled and the close goes ahead.
void DesignerWindow::saveSettings() const
{
    QSettings settings = designerSettings();
    WindowPlacement::save(this, settings, QStringLiteral("window"));
    settings.setValue(QStringLiteral("state"), saveState());
    settings.setValue(QStringLiteral("grid"), m_scene->gridVisible());
    settings.setValue(QStringLiteral("snap"), m_scene->snapEnabled());
    settings.setValue(QStringLiteral("gridStep"), m_scene->gridStep());
    settings.setValue(QStringLiteral("zoom"), m_view->zoom());
}

// A document without a file name goes to saveAs. DesignDocument::save throws Error on failure, so
// rememberRecent is skipped and the error reaches the caller's ErrorBox. Returns false only when
// the name dialog is cancelled.
bool DesignerWindow::save()
{
    if (m_document->fileName().isEmpty())
        return saveAs();
    m_document->save(m_document->fileName());
    rememberRecent(m_document->fileName());
    return true;
}

// The suggestion is the current file, or m_defaultPath for a design never saved.
bool DesignerWindow::saveAs()
{
    const QString suggested = m_document->fileName().isEmpty() ? m_defaultPath
                                                               : m_document->fileName();
    QString name = m_askFileName(this, suggested);
    if (name.isEmpty())
        return false;
    // The check ignores case: "a.FR3" stays as is, "a" becomes "a.fr3", and "a.txt" becomes
    // "a.txt.fr3".
    if (!name.endsWith(QStringLiteral(".fr3"), Qt::CaseInsensitive))
        name += QStringLiteral(".fr3");
    m_document->save(name);
    rememberRecent(name);
    return true;
}

// Without a preview callback only an information box appears. Otherwise the data comes from
// previewData and any note about it stays 10 s in the status bar.
void DesignerWindow::preview()
{
    if (!m_preview) {
        QMessageBox::information(this, QStringLiteral("预览"),
                                 QStringLiteral("预览尚不可用。请保存后关闭设计窗口，"
                                                "在主窗口按“打印”查看。"));
        return;
    }
    QString note;
    report::Dataset *data = previewData(&note);
    if (!note.isEmpty())
        statusBar()->showMessage(note, 10000);
    m_preview(m_document->report(), data);
}

// Returns the real dataset only when it opens and has at least one row; the dataset is closed
// again after counting, so preview opens it itself. An Error from it closes the dataset and falls
// back. The sample is built once and reused; the window owns it, so the pointer stays valid while
// the window lives. note is cleared only for real data and set in every other case.
report::Dataset *DesignerWindow::previewData(QString *note)
{
    if (m_dataset) {
        try {
            m_dataset->open();
            const int rows = m_dataset->rowCount();
            m_dataset->close();
            if (rows > 0) {
                note->clear();
                return m_dataset;
            }
            *note = QStringLiteral("还没有保存的票据：预览用的是示例数据");
        } catch (const Error &error) {
            m_dataset->close();
            *note = QStringLiteral("读不到保存的票据（%1）：预览用的是示例数据").arg(error.message());
        }
    } else {
        *note = QStringLiteral("预览用的是示例数据");
    }
    if (!m_sample)
        m_sample = std::make_unique<SampleDataset>(m_datasetName, m_fieldNames);
    return m_sample.get();
}

// The current page's size, or an empty size without a page, goes to the dialog as a starting
// point; a null choice means cancelled. The whole replacement is one undo step named after the
// paper.
void DesignerWindow::newTemplate()
{
    const report::Page *page = m_scene->page();
    const auto choice = NewTemplate::ask(this, page ? page->size() : QSizeF(), m_askPaper);
    if (!choice)
        return;
    m_scene->selectObjects({}); // the ids of the new design name other objects
    m_document->replaceReport(choice->report, QStringLiteral("新建 %1").arg(choice->paperName));
    // The old band ids no longer exist, so no band is current and updateActions disables inserting
    // until one is chosen.
    m_scene->setCurrentBandId(-1);
    updateActions();
    const bool prePrinted = choice->layout == report::StartingLayout::PrePrinted;
    statusBar()->showMessage(QStringLiteral("已按 %1 排好%2的起始布局；保存后替换 %3（可以撤销）")
                                 .arg(choice->paperName,
                                      prePrinted ? QStringLiteral("预印票据纸（只有字段）")
                                                 : QStringLiteral("白纸（带标题文字）"),
                                      promptFileName()),
                             8000);
}

// The dialog works on a copy of the page; only paper, orientation and margins are taken from it,
// as one undo step, and only when accepted.
void DesignerWindow::pageSetup()
{
    const report::Page *page = m_scene->page();
    if (!page)
        return;
    PageSetupDialog dialog(*page, this);
    if (dialog.exec() == QDialog::Accepted)
        m_document->setPageSetup(m_scene->pageIndex(), PageSetup::of(dialog.page()));
}

void DesignerWindow::pageBackground()
{
    const report::Page *page = m_scene->page();
    if (!page)
        return;
    // The scan is registered to this page's sheet, whatever its size.
    BackgroundDialog dialog(*page, this);
    if (dialog.exec() == QDialog::Accepted)
        m_document->setPageBackground(m_scene->pageIndex(), dialog.background());
}

// A negative bandId means the scene's current band; an id naming no band leaves everything
// unchanged.
void DesignerWindow::bandSettings(int bandId)
{
    if (bandId < 0)
        bandId = m_scene->currentBandId();
    const report::Band *band = m_document->report().band(bandId);
    if (!band)
        return;
    const BandSettings old = BandSettings::of(*band);
    BandDialog dialog(old, {m_datasetName}, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    BandSettings settings = dialog.settings();
    // A blank name from the dialog keeps the band's old name, so a band cannot lose its name
    // through an empty field.
    if (settings.name.isEmpty())
        settings.name = old.name;
    m_document->setBandSettings(bandId, settings);
}

// Turning off detaches the scene before the values are freed: the scene holds a raw pointer to
// them, and resetting first would leave it pointing at freed memory.
void DesignerWindow::setShowData(bool show)
{
    if (!show) {
        m_scene->setFieldValues(nullptr);
        m_fieldValues.reset();
        updateActions();
        return;
    }
    // setChecked emits toggled, not triggered, so unchecking here does not run this slot again.
    if (!m_dataset) {
        action(QStringLiteral("showData"))->setChecked(false);
        return;
    }
    // If reading the data fails the check is undone before the Error is thrown on to the ErrorBox
    // that ran the command.
    try {
        m_fieldValues = std::make_unique<FieldValues>(FieldValues::fromDataset(*m_dataset));
    } catch (const Error &) {
        action(QStringLiteral("showData"))->setChecked(false);
        throw;
    }
    m_scene->setFieldValues(m_fieldValues.get());
}

// Places an object at once, without drawing. Only top-left corners count as taken: with objects at
// (2, 1) and (4, 3) the new one lands at (6, 5). The band pointer is still valid in the loop
// because nothing edits the document before addObject.
void DesignerWindow::insertObject(const report::ReportObject &object)
{
    const int bandId = m_scene->currentBandId();
    const report::Band *band = m_document->report().band(bandId);
    if (!band)
        return;
    // Not on top of an object put there before: each new one stays in sight.
    report::ReportObject placed = object;
    const auto taken = [&](const QRectF &geometry) {
        return std::any_of(band->objects.begin(), band->objects.end(),
                           [&](const report::ReportObject &o) {
                               return o.geometry.topLeft() == geometry.topLeft();
                           });
    };
    while (taken(placed.geometry))
        placed.geometry.translate(PasteOffset, PasteOffset);
    const int id = m_document->addObject(bandId, placed);
    m_scene->selectObjects({id});
    m_view->setFocus();
}

// Without a current band nothing starts. The scene then waits for a click or drag to place the
// prototype and signals insertFinished when done.
void DesignerWindow::drawObject(const report::ReportObject &prototype)
{
    if (m_scene->currentBandId() < 0)
        return;
    m_scene->beginInsert(prototype);
    statusBar()->showMessage(QStringLiteral("在区域上单击放置对象，或拖出它的大小；Esc 取消"));
    m_view->setFocus();
}

void DesignerWindow::insertText()
{
    // A 30 × 5 mm text whose placeholder text is replaced through the property panel.
    drawObject(report::ReportObject::makeText(QString(), QRectF(DefaultPlace, QSizeF(30.0, 5.0)),
                                              QStringLiteral("文本")));
}

void DesignerWindow::insertField(const QString &expression)
{
    // The expression becomes the object's text, so the field prints in its place.
    insertObject(report::ReportObject::makeText(QString(), QRectF(DefaultPlace, QSizeF(30.0, 5.0)),
                                                expression));
}

void DesignerWindow::insertLine()
{
    report::ReportObject line;
    line.type = report::ObjectType::Line;
    line.geometry = QRectF(DefaultPlace, QSizeF(40.0, 0.0));
    line.style.frame.sides = report::Frame::AllSides;
    drawObject(line);
}

void DesignerWindow::insertRectangle()
{
    report::ReportObject box;
    box.type = report::ObjectType::Rectangle;
    box.geometry = QRectF(DefaultPlace, QSizeF(30.0, 10.0));
    box.style.frame.sides = report::Frame::AllSides;
    drawObject(box);
}

// m_askPicture, when set, replaces the file dialog; an empty path means cancelled. Both read
// failures throw Error naming the path, shown by the command's ErrorBox.
void DesignerWindow::insertPicture()
{
    const QString path = m_askPicture
        ? m_askPicture(this)
        : QFileDialog::getOpenFileName(this, QStringLiteral("插入图片"), QString(),
                                       QStringLiteral("图片(%1)").arg(report::ImageReader::fileNamePatterns().join(u' ')));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("无法读取图片文件 %1：%2。请确认文件存在并可读取。")
                        .arg(path, file.errorString()));
    report::RasterImage::Embedded embedded;
    try {
        // The bytes kept for embedding come from forEmbedding, which throws Error for data it
        // cannot use.
        embedded = report::RasterImage::forEmbedding(file.readAll());
    } catch (const Error &error) {
        throw Error(QStringLiteral("%1：%2").arg(path, error.message()));
    }
    const QImage &image = embedded.image;
    report::ReportObject picture;
    picture.type = report::ObjectType::Picture;
    picture.imageData = embedded.data; // embedded: the template does not depend on the file staying
    const double width = 30.0;
    // Width is fixed at 30 mm and height keeps the image's proportions: a 400 × 200 image gives 15
    // mm; an image of zero width gets a 30 mm square.
    const double height = image.width() > 0 ? width * image.height() / image.width() : width;
    picture.geometry = QRectF(DefaultPlace, QSizeF(width, DesignLayout::roundMm(height)));
    drawObject(picture);
}

void DesignerWindow::insertBarcode()
{
    // A QR code of the receipt number: the code most receipts carry, square, 20 mm a side.
    report::ReportObject code;
    code.type = report::ObjectType::Barcode;
    // The text is a field expression, so each printed receipt encodes its own number.
    code.text = QStringLiteral("[frxDBDataset1.\"发票号码\"]");
    code.geometry = QRectF(DefaultPlace, QSizeF(20.0, 20.0));
    drawObject(code);
}

// The band and the code's geometry come from ReceiptNumberCode::place; when it finds no room it
// returns nothing and a hint names the smallest side it needs. The code is added at once, as one
// undo step, and selected.
void DesignerWindow::insertReceiptNumberCode()
{
    const report::Page *page = m_scene->page();
    if (!page)
        return;
    const std::optional<report::ReceiptNumberCode> placed = report::ReceiptNumberCode::place(*page);
    if (!placed) {
        statusBar()->showMessage(QStringLiteral("标题区域没有放得下 %1 mm 二维码的空白角落；"
                                                "请用“条码”自己画出它的位置。")
                                     .arg(report::ReceiptNumberCode::SmallestSide),
                                 8000);
        return;
    }
    const int id = m_document->addObject(placed->bandId, placed->code);
    m_scene->selectObjects({id});
}

// The new band's name avoids every name in use by bands and objects; it is appended to the current
// page and made current, so the insert commands become available for it.
void DesignerWindow::addBand(int type)
{
    const report::Band band = BandDescription::newBand(report::BandType(type),
                                                       m_document->objectNames(), m_datasetName);
    const int id = m_document->addBand(m_scene->pageIndex(), band);
    m_scene->setCurrentBandId(id);
    updateActions();
}

void DesignerWindow::removeBand()
{
    const int bandId = m_scene->currentBandId();
    const report::Band *band = m_document->report().band(bandId);
    if (!band)
        return;
    // Only a band with objects asks first; an empty band goes without a question. Either way one
    // undo step brings it back.
    if (!band->objects.isEmpty()) {
        const auto answer = QMessageBox::question(
            this, QStringLiteral("确认"),
            QStringLiteral("删除区域 %1 和其中的 %2 个对象？（可以撤销）")
                .arg(band->name)
                .arg(band->objects.size()));
        if (answer != QMessageBox::Yes)
            return;
    }
    m_document->removeBand(bandId);
}

// Each selected id is taken to name an existing object, as the result of object() is used without
// a check. With nothing selected the clipboard keeps what it had.
void DesignerWindow::copy()
{
    QList<report::ReportObject> objects;
    for (int id : m_scene->selectedObjectIds())
        objects.append(*m_document->report().object(id));
    if (!objects.isEmpty())
        QApplication::clipboard()->setMimeData(ObjectClipboard::toMimeData(objects));
}

void DesignerWindow::cut()
{
    // Copy first, while the selected objects still exist in the report.
    copy();
    m_document->removeObjects(m_scene->selectedObjectIds(), QStringLiteral("剪切"));
}

// Needs both clipboard objects and a current band. Geometries already in the band go to
// moveOffTaken, which shifts copies off them by PasteOffset; the new ids become the selection.
void DesignerWindow::paste()
{
    QList<report::ReportObject> objects =
        ObjectClipboard::fromMimeData(QApplication::clipboard()->mimeData());
    const int bandId = m_scene->currentBandId();
    const report::Band *band = m_document->report().band(bandId);
    if (objects.isEmpty() || !band)
        return;
    // A copy landing exactly on an object of the band moves off it, so both stay visible.
    QList<QRectF> taken;
    for (const report::ReportObject &object : band->objects)
        taken.append(object.geometry);
    ObjectClipboard::moveOffTaken(objects, taken, PasteOffset);
    m_scene->selectObjects(m_document->addObjects(bandId, objects, QStringLiteral("粘贴")));
    m_view->setFocus();
}

// Goes through the system clipboard, so it replaces what the clipboard held, and the copies land
// in the current band, which may not be the band of the originals.
void DesignerWindow::duplicate()
{
    copy();
    paste();
}

void DesignerWindow::deleteSelection()
{
    m_document->removeObjects(m_scene->selectedObjectIds(), QStringLiteral("删除"));
}

// Only the first showing scrolls to the start of the page; later ones keep the operator's scroll
// position.
void DesignerWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        m_view->showPageStart();
    }
}

// Returns true with nothing unsaved, or when the operator chooses No and the edits are dropped.
// Cancel, or a save-as dialog cancelled after Yes, returns false. A failing save throws Error to
// the caller instead of returning.
bool DesignerWindow::settleChanges()
{
    if (!m_document->isModified())
        return true;
    // The file's name in the question; where it lies below it, so the operator still sees
    // which file a Yes overwrites (another printpf.fr3 may sit elsewhere).
    QMessageBox box(QMessageBox::Question, QStringLiteral("确认"),
                    QStringLiteral("保存修改至 ") + QFileInfo(promptFileName()).fileName() + QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Yes);
    // A design never saved has no folder to show, so the location line appears only with a file
    // name.
    if (!m_document->fileName().isEmpty())
        box.setInformativeText(QStringLiteral("位置：") + QDir::toNativeSeparators(QFileInfo(promptFileName()).absolutePath()));
    const auto answer = QMessageBox::StandardButton(box.exec());
    if (answer == QMessageBox::Cancel)
        return false;
    if (answer == QMessageBox::Yes)
        return save();
    return true;
}

void DesignerWindow::closeEvent(QCloseEvent *event)
{
    // The edits must not be lost with the window: when the file cannot be written, the box says
    // why and the window stays.
    bool settled = false;
    // An Error from saving is shown by ErrorBox::run and leaves settled false, so the close is
    // refused.
    ErrorBox::run(this, [&] { settled = settleChanges(); });
    if (!settled) {
        event->ignore();
        return;
    }
    // Settings are written and closed() emitted only once the close goes ahead.
    saveSettings();
    event->accept();
    Q_EMIT closed();
}

void DesignerWindow::open()
{
    // The dialog opens in the current file's folder, or that of m_defaultPath for a design never
    // saved; m_askOpenFile, when set, replaces the dialog.
    const QString current = m_document->fileName().isEmpty() ? m_defaultPath : m_document->fileName();
    const QString folder = QFileInfo(current).absolutePath();
    const QString path = m_askOpenFile
        ? m_askOpenFile(this, folder)
        : QFileDialog::getOpenFileName(this, QStringLiteral("打开报表格式"), folder,
                                       QStringLiteral("报表格式(*.fr3)"));
    if (!path.isEmpty())
        openFile(path);
}

bool DesignerWindow::openFile(const QString &path)
{
    // Unsaved edits are settled first; cancelling there leaves the current design open.
    if (!settleChanges())
        return false;
    // The file is read into a separate report, so a failing read leaves the design being edited
    // unchanged; the error box is opened without blocking.
    report::Report opened;
    QStringList breaches;
    try {
        if (!QFileInfo(path).isFile())
            throw Error(QStringLiteral("文件不存在。"));
        report::loadTemplate(opened, path, &breaches);
    } catch (const Error &error) {
        auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("打开"),
                                    QStringLiteral("无法打开 %1：\n%2\n\n正在设计的模板没有改变。")
                                        .arg(QDir::toNativeSeparators(path), error.message()),
                                    QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("openFailedBox"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return false;
    }
    // Limit problems come from two places: those loadTemplate collects and the band-fit problems
    // of each page.
    ReportDesigner::ensurePage(opened);
    for (const report::Page &page : opened.pages())
        breaches += report::BandFit::problems(page);
    // Selection and current band are cleared before the swap because their ids name objects and
    // bands of the old design.
    m_scene->selectObjects({});
    m_scene->setCurrentBandId(-1);
    m_document->open(opened);
    rememberRecent(path);
    updateActions();
    m_view->showPageStart();
    // open started a clean stack with no undo steps, so the repair is the only step: undoing it
    // brings back the values exactly as the file held them, and the design now counts as modified.
    if (!breaches.isEmpty()) {
        // Mended as the designer mends the template it starts with: one step to undo.
        m_document->clampToLimits(QStringLiteral("修正超出范围的值"));
        auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("模板需要修正"),
                                    ReportDesigner::limitBreachMessage(path, breaches),
                                    QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
    statusBar()->showMessage(QStringLiteral("已打开 %1").arg(QDir::toNativeSeparators(path)), 8000);
    return true;
}

QStringList DesignerWindow::recentFiles() const
{
    // An empty list when nothing has been remembered yet.
    return designerSettings().value(QStringLiteral("recentFiles")).toStringList();
}

// Keeps absolute paths, most recent first, without duplicates and at most Kept of them:
// remembering b in [a, b, c] gives [b, a, c]. The menu is refilled straight away.
void DesignerWindow::rememberRecent(const QString &path)
{
    constexpr int Kept = 8;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList files = recentFiles();
    files.removeAll(absolute);
    files.prepend(absolute);
    QSettings settings = designerSettings();
    settings.setValue(QStringLiteral("recentFiles"), files.mid(0, Kept));
    fillRecentMenu();
}

void DesignerWindow::fillRecentMenu()
{
    // Entries are numbered 1, 2 ... with & so each number is a keyboard mnemonic; the label shows
    // only the file name, and the full path goes to the tooltip and status tip.
    m_recentMenu->clear();
    const QStringList files = recentFiles();
    for (int i = 0; i < files.size(); ++i) {
        const QString path = files.at(i);
        QAction *entry = m_recentMenu->addAction(
            QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()));
        entry->setToolTip(QDir::toNativeSeparators(path));
        entry->setStatusTip(QDir::toNativeSeparators(path));
        // The path is captured by value for each entry; openFile settles unsaved changes before it
        // reads the file.
        connect(entry, &QAction::triggered, this, ErrorBox::command(this, [this, path] { openFile(path); }));
    }
    // With no remembered files the submenu is disabled instead of opening empty.
    m_recentMenu->setEnabled(!files.isEmpty());
}

} // namespace designer
