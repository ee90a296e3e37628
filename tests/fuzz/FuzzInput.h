#pragma once
// What every fuzz target shares: the input as text the way the program receives it.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace fuzz {

inline QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Text typed, read from a UTF-8 file or received from a peer.
inline QString text(const uint8_t* data, size_t size) { return QString::fromUtf8(bytes(data, size)); }

} // namespace fuzz
