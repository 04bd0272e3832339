// ui/designer: the template designer.
#pragma once

#include "newtemplate.h"

#include "report/report.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QDockWidget;
class QLabel;
class QMenu;

namespace report {
class Dataset;
}

namespace designer {

class DesignDocument;
class DesignScene;
class DesignView;
class FieldTree;
class FieldValues;
class PropertyPanel;

// The designer's window: the page view with rulers, the property and field docks, the menus and
// toolbars of every edit, saving and the question on closing with unsaved changes.
class DesignerWindow : public QMainWindow
{
    Q_OBJECT

public:
    // The report as loaded (its file name is where Save writes). defaultPath is offered when
    // Save has to ask for a name. fields are the dataset's field names for the field dock.
    DesignerWindow(const report::Report &report, const QString &defaultPath,
                   const QString &datasetName, const QStringList &fields,
                   QWidget *parent = nullptr);
    ~DesignerWindow() override;

    DesignDocument *document() const { return m_document; }
    DesignScene *scene() const { return m_scene; }
    DesignView *view() const { return m_view; }

    // The dataset behind "show data"; not owned, may be null.
    void setDataset(report::Dataset *dataset);
    // What the preview button runs with the report as edited (unsaved edits included) and the
    // data to fill it with: the stored receipt, or a sample receipt when none is stored yet.
    // A preview from the designer issues nothing.
    using PreviewFunction = std::function<void(const report::Report &, report::Dataset *)>;
    void setPreviewFunction(PreviewFunction preview) { m_preview = std::move(preview); }
    // How Save asks for a file name (a save dialog unless replaced, e.g. by tests); returns an
    // empty name when the operator cancels.
    using FileNameAsker = std::function<QString(QWidget *parent, const QString &suggested)>;
    void setFileNameAsker(FileNameAsker asker) { m_askFileName = std::move(asker); }

    // How 打开… asks for a template to open (an open dialog unless replaced); folder is where
    // it starts. An empty name when the operator cancels.
    using OpenFileAsker = std::function<QString(QWidget *parent, const QString &folder)>;
    void setOpenFileAsker(OpenFileAsker asker) { m_askOpenFile = std::move(asker); }

    // How 新建 asks for the paper and the kind of paper (NewTemplateDialog unless replaced, e.g.
    // by tests): one of names, or an empty name when the operator cancels.
    using PaperAsker = NewTemplate::Asker;
    void setPaperAsker(PaperAsker asker) { m_askPaper = std::move(asker); }
    // How 图片 asks for the image file (an open dialog unless replaced).
    using PictureAsker = std::function<QString(QWidget *parent)>;
    void setPictureAsker(PictureAsker asker) { m_askPicture = std::move(asker); }

    // The name the close question shows: the file as the report remembers it, or Untitled.fr3.
    QString promptFileName() const;

    // Save: to the loaded file, else as Save As. Save As: asks for a name and forces ".fr3".
    // Both return false when the operator cancelled; a failed write throws Error.
    bool save();
    bool saveAs();
    // 打开…: asks for a template, then opens it as openFile does.
    void open();
    // Puts the template at path in place of the design, after the question about unsaved
    // changes; a template that cannot be read leaves the design as it was and says why. Returns
    // whether it was opened.
    bool openFile(const QString &path);
    // The templates opened or saved last, newest first (kept per user).
    QStringList recentFiles() const;
    void preview();
    // The data 预览 fills the template with: the dataset given when it holds a receipt, else the
    // sample receipt; note says why the sample is used (empty when it is not).
    report::Dataset *previewData(QString *note);
    // A starting layout of the receipt fields for a common form paper, in place of the design
    // (one undo step; saving still writes to the loaded file).
    void newTemplate();
    void pageSetup();
    void pageBackground(); // the scanned paper form under the page
    // The settings dialog of a band (the current band when bandId is -1).
    void bandSettings(int bandId = -1);

    QAction *action(const QString &name) const;

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void createActions();
    void createMenusAndToolBars();
    void createDocks();
    void updateActions();
    void updateTitle();
    void loadSettings();
    void saveSettings() const;
    void setShowData(bool show);
    // Asks whether to save unsaved changes; false when the operator chose to stay (Cancel, or
    // a Save As cancelled). Throws Error when the save failed.
    bool settleChanges();
    void rememberRecent(const QString &path);
    void fillRecentMenu();

    void insertObject(const report::ReportObject &object);
    void drawObject(const report::ReportObject &prototype); // placed by the next click or drag
    void insertText();
    void insertField(const QString &expression);
    void insertLine();
    void insertRectangle();
    void insertPicture();
    void insertBarcode();
    void insertReceiptNumberCode();
    void addBand(int type);
    void removeBand();
    void copy();
    void cut();
    void paste();
    void duplicate();
    void deleteSelection();

    DesignDocument *m_document;
    DesignScene *m_scene;
    DesignView *m_view;
    PropertyPanel *m_properties;
    FieldTree *m_fields;
    QDockWidget *m_propertyDock;
    QDockWidget *m_fieldDock;
    QComboBox *m_gridStep;
    QLabel *m_zoomLabel;
    QString m_defaultPath;
    QString m_datasetName;
    report::Dataset *m_dataset = nullptr;
    std::unique_ptr<FieldValues> m_fieldValues;
    std::unique_ptr<report::Dataset> m_sample;
    QStringList m_fieldNames;
    PreviewFunction m_preview;
    FileNameAsker m_askFileName;
    PaperAsker m_askPaper;
    PictureAsker m_askPicture;
    OpenFileAsker m_askOpenFile;
    QMenu *m_recentMenu = nullptr;
    QHash<QString, QAction *> m_actions;
    bool m_shownOnce = false;
};

} // namespace designer
