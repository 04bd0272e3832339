// core: reading a device whose size nobody vouches for, without allocating for the worst case.
#pragma once

#include <QByteArray>

class QIODevice;

// Reads device to its end, in pieces, but no more than limit + 1 bytes: a result longer than
// limit says the device holds too much. Reading "at most limit" in one call would allocate all
// of limit first, whatever the device holds.
QByteArray readBounded(QIODevice &device, qint64 limit);
