#pragma once

#include "core/modulelibrary.h"
#include "print/cupsqueues.h"

// Opens the CUPS module (libpiaoju_cups.so beside the program) and hands out its CupsQueues, so
// that the program starts without libcups and the dozen libraries it brings. Throws Error naming
// the file when the module cannot be opened.
class CupsModule
{
public:
    CupsModule();

    const CupsQueues &queues() const { return *m_queues; }
    const CupsQueues *operator->() const { return m_queues; }

    static constexpr auto BaseName = "piaoju_cups";

private:
    ModuleLibrary m_library;
    const CupsQueues *m_queues = nullptr;
};
