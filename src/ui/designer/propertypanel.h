#pragma once

#include "report/reportobject.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace designer { class BarcodeEditor; }

namespace designer {

class DesignDocument;
class DesignScene;

// The properties of the selected objects: shows the first one's values and turns every edit into
// property commands, one undo step for all selected objects together. Only the rows that apply to
// every selected kind of object show (no font for a line); without a selection none do. Entries
// keep within the object limits the template file has (report::ObjectLimits). Without a selected
// object, the band the operator picked shows its top on the page and its height, edited through
// the same undo stack.
class PropertyPanel : public QWidget
{
    Q_OBJECT

public:
    PropertyPanel(DesignDocument *document, DesignScene *scene, QWidget *parent = nullptr);

    // Fills the fields from the selection again.
    void refresh();
    // Puts the cursor into the text of the selected object.
    void editText();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using Change = std::function<QVariant(const report::ReportObject &)>;
    void apply(report::ObjectProperty property, const Change &change, const QString &text);
    void applyFont(const std::function<void(report::FontSpec &)> &change);
    void applyFrame(const std::function<void(report::Frame &)> &change);
    void applyGeometry(int coordinate, double value);
    void commitText();
    void setColourButton(QPushButton *button, const QColor &colour);
    void showBand(int bandId);

    enum Kind { Text = 1, Line = 2, Rectangle = 4, Picture = 8, Barcode = 16 };
    static int kindBit(report::ObjectType type);
    struct Row
    {
        QWidget *field;
        int kinds; // Kind bits
    };

    DesignDocument *m_document;
    DesignScene *m_scene;
    bool m_updating = false;

    QLabel *m_summary;
    QLineEdit *m_name;
    QPlainTextEdit *m_text;
    QDoubleSpinBox *m_geometry[4]; // left, top, width, height
    QFontComboBox *m_fontFamily;
    QDoubleSpinBox *m_fontSize;
    QCheckBox *m_bold;
    QCheckBox *m_italic;
    QCheckBox *m_underline;
    QPushButton *m_fontColour;
    QComboBox *m_hAlign;
    QComboBox *m_vAlign;
    QCheckBox *m_wordWrap;
    QCheckBox *m_shrinkToFit;
    QCheckBox *m_frameSides[4]; // left, top, right, bottom
    QDoubleSpinBox *m_frameWidth;
    QPushButton *m_frameColour;
    QCheckBox *m_fillOn;
    QPushButton *m_fillColour;
    QComboBox *m_format;
    QCheckBox *m_keepAspect;
    BarcodeEditor *m_barcode;
    QDoubleSpinBox *m_bandTop;
    QDoubleSpinBox *m_bandHeight;
    QFormLayout *m_form;
    QList<QWidget *> m_editors;
    QList<Row> m_rows;
};

} // namespace designer
