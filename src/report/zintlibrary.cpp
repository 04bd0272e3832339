#include "report/zintlibrary.h"

#include "core/error.h"

namespace report {

namespace {

// The soname of the Zint whose zint.h we build against: the symbol structure's layout is part of
// it, so another version must not be taken in its place.
constexpr auto LibraryName = "zint";
constexpr int LibraryMajor = 2;
constexpr int LibraryMinor = 11;

template<typename Function>
void resolve(QLibrary &library, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    if (!function)
        throw Error(QStringLiteral("条码库 %1 中没有函数 %2，版本不对；请安装软件包 libzint2.11。")
                        .arg(library.fileName(), QString::fromLatin1(name)));
}

} // namespace

ZintLibrary::ZintLibrary()
{
    m_library.setFileNameAndVersion(QString::fromLatin1(LibraryName),
                                    QStringLiteral("%1.%2").arg(LibraryMajor).arg(LibraryMinor));
    if (!m_library.load())
        throw Error(QStringLiteral("无法载入条码库 libzint.so.%1.%2（%3）；请安装软件包 libzint2.11 后再打印条码。")
                        .arg(LibraryMajor)
                        .arg(LibraryMinor)
                        .arg(m_library.errorString()));
    resolve(m_library, "ZBarcode_Create", m_create);
    resolve(m_library, "ZBarcode_Delete", m_delete);
    resolve(m_library, "ZBarcode_Encode", m_encode);
    resolve(m_library, "ZBarcode_Buffer_Vector", m_bufferVector);
}

} // namespace report
