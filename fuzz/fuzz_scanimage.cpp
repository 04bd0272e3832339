// A scan's or a picture's bytes never crash the image reader (JPEG, PNG, TIFF, PDF ...), the
// resolution it reports, the copy made for embedding, or the registration: any failure is an
// Error with a message, and nothing decodes beyond the reader's limits.

#include "core/error.h"
#include "form/formscan.h"
#include "form/scanregistration.h"
#include "report/imagereader.h"
#include "report/rasterimage.h"
#include "report/scanimage.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Image format plugins (JPEG, TIFF) are found through the application object.
    static int argc = 1;
    static char name[] = "fuzz_scanimage";
    static char *argv[] = {name, nullptr};
    static const auto app = std::make_unique<QGuiApplication>(argc, argv);

    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    report::ImageReader::truncation(bytes);

    // As a template's picture: within the display limit or a null image with a reason.
    const QImage picture = report::RasterImage::decode(bytes);
    if (picture.isNull() && report::RasterImage::unreadableReason(bytes).isEmpty())
        std::abort(); // a refusal always says why
    if (qint64(picture.width()) * picture.height() > report::ImageReader::displayLimits().maxPixels)
        std::abort();

    report::ScanImage::Scan scan;
    try {
        scan = report::ScanImage::read(bytes, piaoju_form_scan());
    } catch (const Error &) {
        return 0;
    }
    if (qint64(scan.image.width()) * scan.image.height() > report::ScanImage::MaxScanPixels)
        std::abort();
    // Small images only: the registration of a large one takes longer than a fuzzer's turn.
    if (scan.image.width() > 300 || scan.image.height() > 300)
        return 0;
    try {
        const QByteArray stored = report::ScanImage::forStorage(bytes, scan.image, 600);
        if (report::RasterImage::decode(stored).isNull())
            std::abort(); // what is embedded can always be shown
        report::ScanRegistration::registerScan(scan.image, scan.dpi, QSizeF(100, 50));
    } catch (const Error &) {
    }
    return 0;
}
