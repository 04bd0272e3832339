#pragma once

#include "core/modulelibrary.h"
#include "form/formscan.h"

namespace report {

// Opens the form's scan module (libpiaoju_formscan.so beside the program) and hands out its
// FormScan. Throws Error naming the file when the module cannot be opened.
class FormScanModule
{
public:
    FormScanModule();

    const FormScan &scan() const { return *m_scan; }
    const FormScan *operator->() const { return m_scan; }

    static constexpr auto BaseName = "piaoju_formscan";

private:
    ModuleLibrary m_library;
    const FormScan *m_scan = nullptr;
};

} // namespace report
