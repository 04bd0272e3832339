#pragma once

// A small reader of the ESC/P 2 stream an Epson 24-pin driver sends (CUPS's rastertoepson): the
// commands that move the paper and the head and put ink down, enough to say where every dot of
// every form lands. Units are millimetres from the form's top-left corner.

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QStringList>

#include <cmath>

namespace EscP {

inline constexpr double InchMm = 25.4;

struct Form
{
    QList<QPointF> dots;     // ink, mm from the form's top-left (the head's position at top of form)
    int pageLengthLines = 0; // ESC C n: the form length in lines of the current spacing
    double pageLengthMm = 0; // that length in mm
    double feedMm = 0;       // how far the paper moved within the form before its form feed
};

struct Stream
{
    QList<Form> forms;    // one per form feed, in order
    QStringList unknown;  // commands the reader skipped without knowing them
    int resets = 0;       // ESC @
    bool endsWithFormFeed = false; // nothing but settings after the last form feed
};

// Reads the stream; throws nothing, a truncated command ends the reading.
inline Stream read(const QByteArray &data)
{
    Stream stream;
    Form form;
    double x = 0, y = 0;                // inches
    double lineSpacing = 1.0 / 6;       // inches
    int n = 0;                          // index into data
    bool anything = false;              // the current form has content or movement
    auto byte = [&](int i) { return i < data.size() ? quint8(data[i]) : 0; };
    auto need = [&](int count) { return n + count <= data.size(); };
    auto finishForm = [&] {
        form.feedMm = y * InchMm;
        stream.forms.append(form);
        const int length = form.pageLengthLines;
        const double lengthMm = form.pageLengthMm;
        form = Form();
        form.pageLengthLines = length; // the printer keeps it until set again
        form.pageLengthMm = lengthMm;
        x = y = 0;
        anything = false;
    };
    while (n < data.size()) {
        const quint8 c = byte(n);
        if (c == 0x0C) { // form feed: next top of form
            finishForm();
            ++n;
            continue;
        }
        if (c == 0x0A) { y += lineSpacing; anything = true; ++n; continue; }
        if (c == 0x0D) { x = 0; ++n; continue; }
        if (c == 0x12 || c == 0x0F || c == 0x00) { ++n; continue; } // pitch, condensed, padding
        if (c != 0x1B) { stream.unknown << QStringLiteral("byte %1").arg(c); ++n; continue; }
        if (!need(2))
            break;
        const quint8 command = byte(n + 1);
        switch (command) {
        case '@': // reset: spacing back to 1/6 inch
            ++stream.resets;
            lineSpacing = 1.0 / 6;
            n += 2;
            break;
        case '2': lineSpacing = 1.0 / 6; n += 2; break;
        case '0': lineSpacing = 1.0 / 8; n += 2; break;
        case '3': if (!need(3)) return stream; lineSpacing = byte(n + 2) / 180.0; n += 3; break;
        case 'A': if (!need(3)) return stream; lineSpacing = byte(n + 2) / 60.0; n += 3; break;
        case '+': if (!need(3)) return stream; lineSpacing = byte(n + 2) / 360.0; n += 3; break;
        case 'J': if (!need(3)) return stream; y += byte(n + 2) / 180.0; anything = true; n += 3; break;
        case 'C':
            if (!need(3)) return stream;
            if (byte(n + 2) == 0) { // ESC C 0 n: length in inches
                if (!need(4)) return stream;
                form.pageLengthLines = 0;
                form.pageLengthMm = byte(n + 3) * InchMm;
                n += 4;
            } else {
                form.pageLengthLines = byte(n + 2);
                form.pageLengthMm = byte(n + 2) * lineSpacing * InchMm;
                n += 3;
            }
            break;
        case '$': if (!need(4)) return stream; x = (byte(n + 2) + 256 * byte(n + 3)) / 60.0; n += 4; break;
        case '\\': { // relative move, 1/120 inch in draft, 1/180 in letter quality; the driver uses neither
            if (!need(4)) return stream;
            const qint16 move = qint16(byte(n + 2) | (byte(n + 3) << 8));
            x += move / 180.0;
            n += 4;
            break;
        }
        case '*': { // bit image: ESC * m nL nH d1 ... dk
            if (!need(5)) return stream;
            const int m = byte(n + 2);
            const int columns = byte(n + 3) + 256 * byte(n + 4);
            int bytesPerColumn = 1;
            double dpiX = 60, dpiY = 60;
            switch (m) {
            case 0: dpiX = 60; break;
            case 1: case 2: dpiX = 120; break;
            case 3: dpiX = 240; break;
            case 4: dpiX = 80; break;
            case 6: dpiX = 90; break;
            case 32: dpiX = 60; bytesPerColumn = 3; dpiY = 180; break;
            case 33: dpiX = 120; bytesPerColumn = 3; dpiY = 180; break;
            case 38: dpiX = 90; bytesPerColumn = 3; dpiY = 180; break;
            case 39: dpiX = 180; bytesPerColumn = 3; dpiY = 180; break;
            case 40: dpiX = 360; bytesPerColumn = 3; dpiY = 180; break;
            default: stream.unknown << QStringLiteral("ESC * %1").arg(m); break;
            }
            n += 5;
            if (!need(columns * bytesPerColumn)) return stream;
            for (int column = 0; column < columns; ++column) {
                for (int b = 0; b < bytesPerColumn; ++b) {
                    const quint8 bits = byte(n + column * bytesPerColumn + b);
                    for (int bit = 0; bit < 8; ++bit) {
                        if (bits & (0x80 >> bit)) {
                            const double dotX = x + column / dpiX;
                            const double dotY = y + (b * 8 + bit) / dpiY;
                            form.dots.append(QPointF(dotX * InchMm, dotY * InchMm));
                        }
                    }
                }
            }
            n += columns * bytesPerColumn;
            x += columns / dpiX;
            anything = true;
            break;
        }
        // Settings that move nothing: ESC P/M (pitch), ESC x (quality), ESC U (direction),
        // ESC l/Q (margins), ESC N/O (skip over perforation), ESC r (colour), ESC E/F (bold).
        case 'P': case 'M': case 'g': case 'E': case 'F': case 'O': case '4': case '5':
            n += 2;
            break;
        case 'x': case 'U': case 'l': case 'Q': case 'N': case 'r': case 'k': case 't': case 'p':
            if (!need(3)) return stream;
            n += 3;
            break;
        default:
            stream.unknown << QStringLiteral("ESC 0x%1").arg(command, 2, 16, QLatin1Char(u'0'));
            n += 2;
            break;
        }
    }
    // Settings after the last form feed (a reset) are no form; ink or a feed would be one.
    stream.endsWithFormFeed = !anything && form.dots.isEmpty();
    if (!stream.endsWithFormFeed)
        finishForm();
    return stream;
}

} // namespace EscP
