/*
 * Opens the module and takes its CupsQueues from the entry point.
 */
#include "print/cupsmodule.h"

CupsModule::CupsModule()
    : m_library(QString::fromLatin1(BaseName), QStringLiteral("打印"))
{
    using Entry = const CupsQueues *(*)();
    m_queues = reinterpret_cast<Entry>(m_library.entry(CupsQueuesEntry))();
}
