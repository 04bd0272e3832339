#include "core/boundedread.h"

#include <QIODevice>

#include <algorithm>

namespace {
constexpr qint64 Piece = 1024 * 1024;
}

QByteArray readBounded(QIODevice &device, qint64 limit)
{
    QByteArray data;
    if (!device.isSequential())
        data.reserve(qsizetype(std::clamp<qint64>(device.size() - device.pos(), 0, limit + 1)));
    while (data.size() <= limit) {
        const QByteArray piece = device.read(std::min(Piece, limit + 1 - data.size()));
        if (piece.isEmpty())
            break; // the end, or a read error the caller sees on the device
        data += piece;
    }
    return data;
}
