// form/scan: a greyscale QImage seen by OpenCV.
#pragma once

#include <QImage>

#include <opencv2/core.hpp>

// An 8-bit greyscale image (QImage::Format_Grayscale8) as an OpenCV matrix over the same pixels,
// not copied: grey must outlive it, and it must not be written to.
inline cv::Mat greyMat(const QImage &grey)
{
    return cv::Mat(grey.height(), grey.width(), CV_8UC1, const_cast<uchar *>(grey.constBits()),
                   size_t(grey.bytesPerLine()));
}
