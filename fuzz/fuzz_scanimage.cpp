// A scan's bytes never crash the image reading, the resolution the file states, or the
// registration: any failure is an Error with a message.

#include "core/error.h"
#include "report/scanimage.h"
#include "report/scanregistration.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>

#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Image format plugins (JPEG) are found through the application object.
    static int argc = 1;
    static char name[] = "fuzz_scanimage";
    static char *argv[] = {name, nullptr};
    static const auto app = std::make_unique<QGuiApplication>(argc, argv);

    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QPointF dpi = report::ScanImage::statedDpi(bytes);
    QImage image;
    try {
        image = report::ScanImage::decode(bytes);
    } catch (const Error &) {
        return 0;
    }
    // Small images only: the registration of a large one takes longer than a fuzzer's turn.
    if (image.width() > 300 || image.height() > 300)
        return 0;
    try {
        report::ScanRegistration::registerScan(image, dpi, QSizeF(100, 50));
    } catch (const Error &) {
    }
    return 0;
}
