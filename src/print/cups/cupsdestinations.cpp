// print/cups: the CUPS module, opened on demand; the only code that links libcups.
#include "core/error.h"
#include "print/cupsqueues.h"

#include <QStringList>

#include <cups/cups.h>

#include <algorithm>

namespace {

// The queue as CUPS lists it: QPrinter may add "/instance" to the name.
struct Destination
{
    explicit Destination(const QString &printerName)
        : dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT,
                                printerName.section(u'/', 0, 0).toLocal8Bit().constData(), nullptr))
    {
    }
    ~Destination()
    {
        if (dest)
            cupsFreeDests(1, dest);
    }
    Destination(const Destination &) = delete;
    Destination &operator=(const Destination &) = delete;

    const char *option(const char *name) const
    {
        return cupsGetOption(name, dest->num_options, dest->options);
    }

    cups_dest_t *dest;
};

// The module's CupsQueues, through libcups' destination calls.
class CupsDestinations final : public CupsQueues
{
public:
    void checkAccepts(const QString &printerName) const override
    {
        const Destination queue(printerName);
        if (!queue.dest)
            throw Error(QStringLiteral("找不到打印机“%1”。").arg(printerName));
        const char *accepting = queue.option("printer-is-accepting-jobs");
        if (accepting && qstrcmp(accepting, "false") == 0)
            throw Error(QStringLiteral("打印机“%1”目前不接受打印作业，请在打印机管理中启用它。")
                            .arg(printerName));
        // IPP printer-state 5 is "stopped" (cupsdisable, or paused after an error): the queue
        // takes the job and holds it, and the receipt would come out later, unasked, on whatever
        // is loaded.
        const char *state = queue.option("printer-state");
        if (state && qstrcmp(state, "5") == 0) {
            const QString reasons = QString::fromUtf8(queue.option("printer-state-reasons"));
            throw Error(QStringLiteral("打印机“%1”已暂停（停用）%2，作业不会打印出来；没有发送。"
                                       "请在打印机管理中恢复它后再打印。")
                            .arg(printerName,
                                 reasons.isEmpty() || reasons == u"none"
                                     ? QString()
                                     : QStringLiteral("，状态：%1").arg(reasons)));
        }
    }

    double driverDpi(const QString &printerName) const override
    {
        const Destination queue(printerName);
        if (!queue.dest)
            return 0;
        double dpi = 0;
        if (const char *chosen = queue.option("Resolution")) {
            // "180dpi", "360x180dpi": the coarser direction decides.
            const QString text = QString::fromLatin1(chosen).remove(QStringLiteral("dpi"));
            const QStringList sides = text.split(u'x');
            dpi = sides.first().toDouble();
            if (sides.size() > 1)
                dpi = std::min(dpi, sides.last().toDouble());
        }
        if (dpi <= 0) {
            if (cups_dinfo_t *info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, queue.dest)) {
                if (ipp_attribute_t *resolution = cupsFindDestDefault(
                        CUPS_HTTP_DEFAULT, queue.dest, info, "printer-resolution")) {
                    int y = 0;
                    ipp_res_t units = IPP_RES_PER_INCH;
                    const int x = ippGetResolution(resolution, 0, &y, &units);
                    dpi = std::min(x, y) * (units == IPP_RES_PER_CM ? 2.54 : 1.0);
                }
                cupsFreeDestInfo(info);
            }
        }
        return std::max(dpi, 0.0);
    }

    QString lastRequestRefusal() const override
    {
        if (cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE)
            return {};
        return QString::fromUtf8(cupsLastErrorString());
    }
};

} // namespace

extern "C" const CupsQueues *piaoju_cups_queues()
{
    static const CupsDestinations queues;
    return &queues;
}
