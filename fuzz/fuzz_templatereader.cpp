// The template reader never crashes on any bytes; what it accepts writes back, reads again equal,
// and writes the same bytes again.

#include "core/error.h"
#include "report/report.h"
#include "report/templatereader.h"
#include "report/templatewriter.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    report::Report report;
    try {
        report = report::TemplateReader::read(bytes);
    } catch (const Error &) {
        return 0; // refused with a message: fine
    }
    const QByteArray written = report::TemplateWriter::toByteArray(report);
    report::Report again;
    try {
        again = report::TemplateReader::read(written);
    } catch (const Error &) {
        std::abort(); // what we wrote ourselves must read back
    }
    if (!(again == report) || report::TemplateWriter::toByteArray(again) != written)
        std::abort();
    return 0;
}
