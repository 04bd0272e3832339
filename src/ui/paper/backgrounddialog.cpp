#include "ui/paper/backgrounddialog.h"

#include "core/error.h"
#include "report/backgroundregistration.h"
#include "ui/paper/scanview.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

BackgroundDialog::BackgroundDialog(const report::PageBackground &current, QWidget *parent)
    : QDialog(parent)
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
    remove->setEnabled(!current.isEmpty());

    auto *marks = new QGroupBox(QStringLiteral("参考点：先选一个参考点，在图片上点它，再填它在纸上的位置"), this);
    auto *grid = new QGridLayout(marks);
    grid->addWidget(new QLabel(QStringLiteral("图片上（像素）"), marks), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("距纸张左边缘"), marks), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("距纸张上边缘"), marks), 0, 3);
    const double defaults[4] = {20, 20, 190, 277};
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
            connect(box, &QDoubleSpinBox::valueChanged, this, &BackgroundDialog::registerMarks);
            m_mmBoxes[i * 2 + k] = box;
            grid->addWidget(box, i + 1, 2 + k);
        }
    }
    m_markButtons[0]->setChecked(true);

    auto *top = new QHBoxLayout;
    top->addWidget(choose);
    top->addWidget(remove);
    top->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_view, 1);
    layout->addWidget(marks);
    layout->addWidget(m_message);
    layout->addWidget(m_buttons);

    connect(choose, &QPushButton::clicked, this, &BackgroundDialog::chooseFile);
    connect(remove, &QPushButton::clicked, this, &BackgroundDialog::removeBackground);
    connect(m_view, &ScanView::clicked, this, &BackgroundDialog::imageClicked);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &BackgroundDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &BackgroundDialog::reject);

    if (!current.isEmpty())
        setImageData(current.imageData);
    m_message->setText(current.isEmpty()
                           ? QStringLiteral("底图只在设计时显示在对象下面，不会打印，也不会导出。")
                           : QStringLiteral("已有底图。要重新对位，请点选两个参考点。"));
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
}

void BackgroundDialog::chooseFile()
{
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("选择扫描的票据图片"), QString(),
        QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp *.tif *.tiff)"));
    if (!path.isEmpty())
        loadImage(path);
}

void BackgroundDialog::loadImage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("无法打开图片 %1：%2。请检查文件是否存在。").arg(path, file.errorString()));
    const QByteArray data = file.readAll();
    if (QImage::fromData(data).isNull())
        throw Error(QStringLiteral("%1 不是能识别的图片，请选择 PNG 或 JPEG 格式的扫描图片。").arg(path));
    setImageData(data);
    m_picked = {false, false};
    m_markButtons[0]->setChecked(true);
    updateMarks();
    m_message->setText(QStringLiteral("请在图片上点选参考点 1。"));
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
}

void BackgroundDialog::setImageData(const QByteArray &data)
{
    m_imageData = data;
    m_view->setImage(QImage::fromData(data));
    updateMarks();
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
    const int index = m_markButtons[1]->isChecked() ? 1 : 0;
    m_pixels[index] = pixel;
    m_picked[index] = true;
    if (index == 0)
        m_markButtons[1]->setChecked(true);
    updateMarks();
    if (!registerMarks() && index == 0)
        m_message->setText(QStringLiteral("请在图片上点选参考点 2。"));
}

void BackgroundDialog::updateMarks()
{
    QList<QPointF> marks;
    for (int i = 0; i < 2; ++i) {
        marks.append(m_picked[i] ? m_pixels[i] : QPointF(-1, -1));
        m_pixelLabels[i]->setText(m_picked[i] ? QStringLiteral("(%1, %2)")
                                                    .arg(m_pixels[i].x(), 0, 'f', 0)
                                                    .arg(m_pixels[i].y(), 0, 'f', 0)
                                              : QStringLiteral("未选"));
    }
    m_view->setMarks(marks);
}

bool BackgroundDialog::registerMarks()
{
    if (!m_picked[0] || !m_picked[1] || m_imageData.isEmpty())
        return false;
    const QSize size = m_view->image().size();
    try {
        const QRectF placement = report::BackgroundRegistration::placement(
            size, m_pixels[0], QPointF(m_mmBoxes[0]->value(), m_mmBoxes[1]->value()), m_pixels[1],
            QPointF(m_mmBoxes[2]->value(), m_mmBoxes[3]->value()));
        m_background = {m_imageData, placement};
        m_message->setText(QStringLiteral("底图放在纸上 (%1, %2) 毫米处，宽 %3 毫米，高 %4 毫米。")
                               .arg(placement.left(), 0, 'f', 1)
                               .arg(placement.top(), 0, 'f', 1)
                               .arg(placement.width(), 0, 'f', 1)
                               .arg(placement.height(), 0, 'f', 1));
        m_buttons->button(QDialogButtonBox::Ok)->setEnabled(true);
        return true;
    } catch (const Error &error) {
        m_message->setText(error.message());
        m_buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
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
    QDialog::accept();
}

void BackgroundDialog::accept()
{
    if (!registerMarks())
        return;
    QDialog::accept();
}
