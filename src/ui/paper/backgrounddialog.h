// ui/paper: dialogs about the paper: page setup, the scanned form as background, calibration.
#pragma once

#include "form/formscanmodule.h"
#include "form/scanregistration.h"
#include "report/pagebackground.h"

#include <QDialog>
#include <QImage>
#include <QPointF>
#include <QStringList>
#include <QSizeF>
#include <QTransform>

#include <array>
#include <optional>

namespace report {
struct Page;
}

class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QRadioButton;
class ScanView;

// "票据底图": the operator picks the scan of the paper form; the dialog places it on the page by
// itself and draws, over the scan, where it put the paper's outline, the template's fields and
// the rules it found, so a misplacement shows before it is accepted. What registration refuses is
// said in the dialog with its cause; two reference marks clicked on the zoomable scan, with where
// they lie on the paper (mm), then place it; a scan lying turned is turned by a button. The
// designer shows the scan under the objects; it is embedded in the template.
class BackgroundDialog : public QDialog
{
    Q_OBJECT

public:
    // pageSize: the sheet as printed (mm), what the scan is registered to.
    BackgroundDialog(const report::PageBackground &current, const QSizeF &pageSize,
                     QWidget *parent = nullptr);
    // For an A4 portrait page.
    explicit BackgroundDialog(const report::PageBackground &current, QWidget *parent = nullptr);
    // For a page of the template: its sheet, its background and its fields.
    explicit BackgroundDialog(const report::Page &page, QWidget *parent = nullptr);

    // The template's fields (page mm), drawn over the scan where the registration puts them.
    void setFields(const QList<QRectF> &fields);
    static QList<QRectF> fieldsOf(const report::Page &page);

    // The background chosen: empty when the operator removed it.
    report::PageBackground background() const { return m_background; }

    // What the buttons and clicks do, for callers and tests. loadImage and setImageData throw
    // Error saying why when the file is no readable image; both register the scan by itself.
    void loadImage(const QString &path);
    void setImageData(const QByteArray &data);
    // Places the scan by itself; false (with the reason shown) when it cannot.
    bool registerAutomatically();
    void setMark(int index, const QPointF &pixel, const QPointF &mm);
    // Places the scan from the two marks; false (with the reason shown) when they give none.
    bool registerMarks();
    // Turns the scan a quarter clockwise against the page and places it again.
    void turnRight();
    QString message() const;
    // How the scan is placed now, while it is.
    std::optional<report::ScanRegistration::Result> placement() const { return m_placement; }

    void accept() override;

private:
    void chooseFile();
    void removeBackground();
    void imageClicked(const QPointF &pixel);
    void updateMarks();
    void showImage(const QByteArray &data);
    void showPlacement(const QTransform &pixelToPage, const QList<report::FormRule> &rules);
    void setPlaced(const report::ScanRegistration::Result &result, const QString &message);
    void setRefused(const QString &message);
    // The scan module, opened when the dialog first reads or places a scan. Throws Error.
    const report::FormScan &scanModule();

    std::optional<report::FormScanModule> m_scanModule;
    QSizeF m_pageSize;
    QList<QRectF> m_fields;
    report::PageBackground m_background;
    std::optional<report::ScanRegistration::Result> m_placement;
    std::optional<int> m_turns; // the operator turned the scan
    QByteArray m_imageData;
    QImage m_image;
    QPointF m_scanDpi;      // of m_image; {0, 0} when the file states none
    QStringList m_scanNotes; // how the file was read (turned upright, scaled, first page ...)
    bool m_manual = false; // the marks placed the scan, not the automatic registration
    std::array<QPointF, 2> m_pixels;
    std::array<bool, 2> m_picked{false, false};
    ScanView *m_view;
    std::array<QRadioButton *, 2> m_markButtons;
    std::array<QLabel *, 2> m_pixelLabels;
    std::array<QDoubleSpinBox *, 4> m_mmBoxes; // x1 y1 x2 y2
    QLabel *m_message;
    QDialogButtonBox *m_buttons;
};
