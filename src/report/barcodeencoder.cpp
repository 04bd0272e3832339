#include "report/barcodeencoder.h"

#include <zint.h>

#include <memory>

namespace report {

namespace {

constexpr int Utf8Eci = 26;
constexpr int ShownContent = 24; // characters of a content quoted in a message

int zintSymbology(const QString &name)
{
    if (name == u"qr")
        return BARCODE_QRCODE;
    if (name == u"code128")
        return BARCODE_CODE128;
    if (name == u"datamatrix")
        return BARCODE_DATAMATRIX;
    if (name == u"pdf417")
        return BARCODE_PDF417;
    if (name == u"ean13")
        return BARCODE_EANX;
    if (name == u"code39")
        return BARCODE_CODE39;
    return 0;
}

bool carriesEci(int symbology)
{
    return symbology == BARCODE_QRCODE || symbology == BARCODE_DATAMATRIX
        || symbology == BARCODE_PDF417;
}

bool isAscii(const QByteArray &bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

bool isCode39Character(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')
        || QStringView(u" -.$/+%").contains(c);
}

QString shown(const QString &content)
{
    return content.size() > ShownContent ? content.left(ShownContent) + QStringLiteral("…") : content;
}

// What went wrong in the operator's words; Zint's own text follows in brackets for the details.
QString reason(int result, const QString &symbologyName)
{
    switch (result) {
    case ZINT_ERROR_TOO_LONG:
        return QStringLiteral("内容的长度不符合 %1 的要求").arg(symbologyName);
    case ZINT_ERROR_INVALID_DATA:
        return QStringLiteral("内容中有 %1 不能携带的字符").arg(symbologyName);
    case ZINT_ERROR_INVALID_CHECK:
        return QStringLiteral("校验位不对");
    case ZINT_ERROR_INVALID_OPTION:
        return QStringLiteral("选项不适用于 %1").arg(symbologyName);
    default:
        return QStringLiteral("编码失败");
    }
}

// The quiet zone each 2D standard asks for, in modules on every side (Zint adds the same with
// BARCODE_QUIET_ZONES in its own output).
int quietZone(int symbology, bool wanted)
{
    if (!wanted)
        return 0;
    switch (symbology) {
    case BARCODE_QRCODE: return 4;
    case BARCODE_PDF417: return 2;
    default: return 1; // Data Matrix
    }
}

// A matrix or stacked code straight from the encoder's modules: each row's dark runs as one
// rectangle. Zint's vector output would give the same rectangles at several times the cost.
BarcodeSymbol fromModules(const zint_symbol &s, int quiet)
{
    BarcodeSymbol symbol;
    double y = quiet;
    for (int row = 0; row < s.rows; ++row) {
        // Rows without a height of their own (QR, Data Matrix) are one module high.
        const double height = s.row_height[row] > 0 ? s.row_height[row] : 1.0;
        int column = 0;
        while (column < s.width) {
            if (!((s.encoded_data[row][column >> 3] >> (column & 7)) & 1)) {
                ++column;
                continue;
            }
            const int start = column;
            while (column < s.width && ((s.encoded_data[row][column >> 3] >> (column & 7)) & 1))
                ++column;
            symbol.bars.append(QRectF(quiet + start, y, column - start, height));
        }
        y += height;
    }
    symbol.size = QSizeF(s.width + 2 * quiet, y + quiet);
    return symbol;
}

struct SymbolDeleter
{
    const ZintLibrary *zint;
    void operator()(zint_symbol *symbol) const { zint->destroy(symbol); }
};

BarcodeSymbol failed(const QString &message)
{
    BarcodeSymbol symbol;
    symbol.error = message;
    return symbol;
}

// A linear code from Zint's vector output, which places the human-readable text and lets EAN
// guard bars reach below the others.
BarcodeSymbol fromVector(zint_symbol &s, const ZintLibrary &zint)
{
    if (zint.bufferVector(&s) >= ZINT_ERROR || !s.vector)
        return failed(QStringLiteral("无法生成图形（%1）").arg(QString::fromUtf8(s.errtxt)));
    BarcodeSymbol encoded;
    const zint_vector &vector = *s.vector;
    encoded.size = QSizeF(vector.width, vector.height);
    for (const zint_vector_rect *rect = vector.rectangles; rect; rect = rect->next) {
        if (rect->colour == -1 || rect->colour == 7) // foreground or black; never the background
            encoded.bars.append(QRectF(rect->x, rect->y, rect->width, rect->height));
    }
    for (const zint_vector_string *string = vector.strings; string; string = string->next) {
        BarcodeSymbol::Label label;
        label.position = QPointF(string->x, string->y);
        label.size = string->fsize;
        label.anchor = string->halign == 1   ? BarcodeSymbol::Label::Anchor::Left
                       : string->halign == 2 ? BarcodeSymbol::Label::Anchor::Right
                                             : BarcodeSymbol::Label::Anchor::Centre;
        label.text = QString::fromUtf8(reinterpret_cast<const char *>(string->text), string->length);
        encoded.labels.append(label);
    }
    encoded.barHeight = s.height;
    return encoded;
}

} // namespace

BarcodeSymbol BarcodeEncoder::encode(const BarcodeOptions &options, const QString &content) const
{
    const int symbology = zintSymbology(options.symbology);
    if (!symbology)
        return failed(QStringLiteral("码制 “%1” 不存在，可用的码制：%2")
                          .arg(options.symbology,
                               BarcodeOptions::symbologies().join(QStringLiteral("、"))));
    const QString name = BarcodeOptions::displayName(options.symbology);
    if (content.isEmpty())
        return failed(QStringLiteral("内容为空，%1 没有可编码的内容").arg(name));

    // Zint would print lower-case letters in Code 39 as capitals: a code that scans as another
    // text is refused instead.
    if (symbology == BARCODE_CODE39) {
        for (const QChar c : content) {
            if (!isCode39Character(c))
                return failed(QStringLiteral("内容 “%1” 不能编成 %2：内容中有 %2 不能携带的字符 “%3”"
                                             "（只能是数字、大写字母、空格和 - . $ / + %）")
                                  .arg(shown(content), name, QString(c)));
        }
    }

    const std::unique_ptr<zint_symbol, SymbolDeleter> symbol(m_zint.create(), SymbolDeleter{&m_zint});
    if (!symbol)
        return failed(QStringLiteral("条码库无法分配内存"));
    zint_symbol *s = symbol.get();
    s->symbology = symbology;
    const QByteArray data = content.toUtf8();
    const bool ascii = isAscii(data);
    // ASCII goes in as bytes: the same symbol (Zint's UTF-8 mode would only look for characters
    // of other code pages in it), in half the time for a QR code.
    s->input_mode = ascii ? DATA_MODE : UNICODE_MODE;
    s->scale = 0.5f; // vector output in modules: Zint draws 2 units per module at scale 1
    s->show_hrt = options.humanReadable ? 1 : 0;
    s->output_options = options.quietZone ? BARCODE_QUIET_ZONES : BARCODE_NO_QUIET_ZONES;
    if (carriesEci(symbology) && !ascii)
        s->eci = Utf8Eci;
    switch (symbology) {
    case BARCODE_QRCODE:
        s->option_1 = QStringLiteral("LMQH").indexOf(options.errorCorrection) + 1; // 0: Zint's default
        break;
    case BARCODE_DATAMATRIX:
        s->option_3 = DM_SQUARE; // square symbols: every scanner reads them
        break;
    default:
        break;
    }

    const int result = m_zint.encode(s, reinterpret_cast<const unsigned char *>(data.constData()),
                                     int(data.size()));
    if (result >= ZINT_ERROR)
        return failed(QStringLiteral("内容 “%1” 不能编成 %2：%3（%4）")
                          .arg(shown(content), name, reason(result, name),
                               QString::fromUtf8(s->errtxt)));
    const BarcodeSymbol encoded = BarcodeOptions::isLinear(options.symbology)
        ? fromVector(*s, m_zint)
        : fromModules(*s, quietZone(symbology, options.quietZone));
    if (!encoded.error.isEmpty())
        return failed(QStringLiteral("内容 “%1” 编成 %2 后%3").arg(shown(content), name, encoded.error));
    if (encoded.bars.isEmpty())
        return failed(QStringLiteral("内容 “%1” 编成 %2 后没有条纹").arg(shown(content), name));
    return encoded;
}

} // namespace report
