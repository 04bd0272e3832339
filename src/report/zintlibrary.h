#pragma once

#include <QLibrary>

struct zint_symbol;

namespace report {

// libzint, opened when the first barcode is encoded rather than linked: the program starts and
// prints barcode-free templates on a system without it. A typed view of the four calls we use.
// Opening it again is cheap: the system keeps one loaded copy for every instance.
class ZintLibrary
{
public:
    // Opens the library; throws Error naming the package to install when it is missing.
    ZintLibrary();

    zint_symbol *create() const { return m_create(); }
    void destroy(zint_symbol *symbol) const { m_delete(symbol); }
    int encode(zint_symbol *symbol, const unsigned char *data, int length) const
    {
        return m_encode(symbol, data, length);
    }
    int bufferVector(zint_symbol *symbol) const { return m_bufferVector(symbol, 0); }

private:
    QLibrary m_library;
    zint_symbol *(*m_create)() = nullptr;
    void (*m_delete)(zint_symbol *) = nullptr;
    int (*m_encode)(zint_symbol *, const unsigned char *, int) = nullptr;
    int (*m_bufferVector)(zint_symbol *, int) = nullptr;
};

} // namespace report
