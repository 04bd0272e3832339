/*
 * Opens the scan module by its base name and takes its FormScan from the exported entry function.
 */
#include "form/formscanmodule.h"

namespace report {

FormScanModule::FormScanModule()
    : m_library(QString::fromLatin1(BaseName), QStringLiteral("扫描件的读取和定位"))
{
    using Entry = const FormScan *(*)();
    m_scan = reinterpret_cast<Entry>(m_library.entry(FormScanEntry))();
}

} // namespace report
