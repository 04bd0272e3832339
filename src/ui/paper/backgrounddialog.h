#pragma once

#include "report/pagebackground.h"

#include <QDialog>
#include <QPointF>

#include <array>

class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QRadioButton;
class ScanView;

// "票据底图": the operator picks the scan of the paper form, clicks two reference marks on it and
// types where those marks lie on the paper (mm); the dialog places the scan on the page so the
// designer can show it under the objects. The scan is embedded in the template.
class BackgroundDialog : public QDialog
{
    Q_OBJECT

public:
    BackgroundDialog(const report::PageBackground &current, QWidget *parent = nullptr);

    // The background chosen: empty when the operator removed it.
    report::PageBackground background() const { return m_background; }

    // What the buttons and clicks do, for callers and tests. loadImage throws Error when the
    // file is no image.
    void loadImage(const QString &path);
    void setImageData(const QByteArray &data);
    void setMark(int index, const QPointF &pixel, const QPointF &mm);
    // Places the scan from the two marks; false (with the reason shown) when they give none.
    bool registerMarks();
    QString message() const;

    void accept() override;

private:
    void chooseFile();
    void removeBackground();
    void imageClicked(const QPointF &pixel);
    void updateMarks();

    report::PageBackground m_background;
    QByteArray m_imageData;
    std::array<QPointF, 2> m_pixels;
    std::array<bool, 2> m_picked{false, false};
    ScanView *m_view;
    std::array<QRadioButton *, 2> m_markButtons;
    std::array<QLabel *, 2> m_pixelLabels;
    std::array<QDoubleSpinBox *, 4> m_mmBoxes; // x1 y1 x2 y2
    QLabel *m_message;
    QDialogButtonBox *m_buttons;
};
