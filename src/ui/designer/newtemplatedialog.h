#pragma once

#include "form/startingtemplate.h"

#include <QDialog>

class QComboBox;
class QRadioButton;

namespace designer {

// The question of 文件 → 新建: the form paper, and whether the receipt prints onto a pre-printed
// form (only the data; the form has its captions, lines and frames) or onto plain paper (the
// captions print with the data).
class NewTemplateDialog : public QDialog
{
    Q_OBJECT

public:
    NewTemplateDialog(const QStringList &paperNames, int current,
                      report::StartingLayout layout, QWidget *parent = nullptr);

    QString paperName() const;
    report::StartingLayout layout() const;

private:
    QComboBox *m_paper;
    QRadioButton *m_prePrinted;
    QRadioButton *m_plainPaper;
};

} // namespace designer
