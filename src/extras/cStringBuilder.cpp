/*
 * Keeps the text in the first m_length characters of a buffer of m_capacity, with no buffer while
 * the capacity is 0. Operations that lengthen the text call crece first, which checks the limit
 * and has reubica move the text to a larger buffer, so an overflow error leaves the text as it
 * was. Removing text keeps the capacity; Clear and HeapMinimize give memory back.
 */
#include "extras/cStringBuilder.h"

#include "base/VbError.h"

#include <algorithm>
#include <cstring>

namespace extras {

namespace {
[[noreturn]] void desborde() {
    throw base::VbError(base::err::Overflow, QStringLiteral("Desbordamiento"), QStringLiteral("cStringBuilder"));
}
[[noreturn]] void fueraDeRango() {
    throw base::VbError(base::err::SubscriptOutOfRange, QStringLiteral("El subíndice está fuera del intervalo"),
                        QStringLiteral("cStringBuilder"));
}
} // namespace

void cStringBuilder::setChunkSize(std::int32_t iChunkSize) {
    if (iChunkSize > kMaxCaracteres) desborde();
    if (iChunkSize < 1)
        throw base::VbError(base::err::InvalidProcedureCall, QStringLiteral("Llamada a procedimiento no válida"),
                            QStringLiteral("cStringBuilder"));
    // Applies from the next growth on; the present buffer is left alone. crece divides by this
    // value, so it must stay at 1 or more.
    m_chunk = iChunkSize;
}

QString cStringBuilder::toString() const { return m_length == 0 ? QString() : QString(m_buffer.get(), m_length); }

// Raises the capacity by the fewest whole chunks that hold `necesario` characters.
void cStringBuilder::crece(std::int64_t necesario) {
    if (necesario <= m_capacity) return;
    if (necesario > kMaxCaracteres) desborde();
    const std::int64_t faltan = necesario - m_capacity;
    // Rounds up: from 8192 to hold 20000 with chunks of 8192, 11808 are missing, which takes 2
    // chunks and gives 24576.
    const std::int64_t chunks = (faltan + m_chunk - 1) / m_chunk;
    const std::int64_t nueva = std::int64_t(m_capacity) + chunks * m_chunk;
    // Rounding can pass the limit even when necesario does not, so the result is checked again
    // before it is narrowed to 32 bits.
    if (nueva > kMaxCaracteres) desborde();
    reubica(std::int32_t(nueva));
}

void cStringBuilder::reubica(std::int32_t capacidad) {
    if (capacidad == 0) {
        m_buffer.reset();
    } else {
        auto nuevo = std::make_unique<QChar[]>(size_t(capacidad));
        // Only the used part is copied, so capacidad must be at least m_length.
        if (m_length > 0) std::memcpy(nuevo.get(), m_buffer.get(), size_t(m_length) * sizeof(QChar));
        m_buffer = std::move(nuevo);
    }
    m_capacity = capacidad;
}

void cStringBuilder::setTheString(const QString& sThis) {
    if (sThis.isEmpty()) {
        Clear();
        return;
    }
    crece(sThis.size());
    std::memcpy(m_buffer.get(), sThis.constData(), size_t(sThis.size()) * sizeof(QChar));
    m_length = std::int32_t(sThis.size());
}

void cStringBuilder::Clear() {
    m_buffer.reset();
    m_length = 0;
    m_capacity = 0;
}

void cStringBuilder::AppendNL(const QString& sThis) {
    Append(sThis);
    Append(QStringLiteral("\r\n"));
}

void cStringBuilder::Append(const QString& sThis) {
    const std::int64_t n = sThis.size();
    // Also keeps memcpy away from a buffer that may not exist yet.
    if (n == 0) return;
    crece(m_length + n);
    std::memcpy(m_buffer.get() + m_length, sThis.constData(), size_t(n) * sizeof(QChar));
    m_length += std::int32_t(n);
}

void cStringBuilder::Insert(std::int32_t iIndex, const QString& sThis) {
    if (iIndex < 0 || iIndex > m_length) fueraDeRango();
    const std::int64_t n = sThis.size();
    if (n == 0) return;
    crece(m_length + n);
    // The tail moves right first, and memmove is needed because the ranges can overlap: "cd" put
    // at 2 in "abef" shifts "ef" to 4, giving "abcdef". An index equal to the length appends.
    std::memmove(m_buffer.get() + iIndex + n, m_buffer.get() + iIndex, size_t(m_length - iIndex) * sizeof(QChar));
    std::memcpy(m_buffer.get() + iIndex, sThis.constData(), size_t(n) * sizeof(QChar));
    m_length += std::int32_t(n);
}

void cStringBuilder::Remove(std::int32_t iIndex, std::int32_t lLen) {
    // The sum is made in 64 bits, since two large 32-bit values could overflow and slip past the
    // test.
    if (iIndex < 0 || lLen < 0 || iIndex > m_length || std::int64_t(iIndex) + lLen > m_length) fueraDeRango();
    if (lLen == 0) return;
    std::memmove(m_buffer.get() + iIndex, m_buffer.get() + iIndex + lLen, size_t(m_length - iIndex - lLen) * sizeof(QChar));
    m_length -= lLen;
}

std::int32_t cStringBuilder::Find(const QString& sToFind, std::int32_t lStartIndex, Comparacion compare) const {
    // Turns the 1-based start into an offset, with starts below 1 read as 1. In "banana", "an"
    // from 3 searches from offset 2, matches at 3 and returns 4.
    const std::int32_t desde = std::max<std::int32_t>(lStartIndex, 1) - 1;
    // Also ends the search on an empty builder, before its buffer is used.
    if (desde >= m_length) return 0;
    const QStringView texto(m_buffer.get(), m_length);
    const qsizetype p =
        texto.indexOf(sToFind, desde, compare == Comparacion::Texto ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return p < 0 ? 0 : std::int32_t(p + 1);
}

void cStringBuilder::HeapMinimize() {
    if (m_capacity - m_length <= m_chunk) return;
    // Drops whole chunks until at most one is spare: capacity 24576 with 5000 characters and
    // chunks of 8192 goes to 16384, then 8192.
    std::int32_t capacidad = m_capacity;
    while (capacidad - m_length > m_chunk) capacidad -= m_chunk;
    reubica(capacidad);
}

} // namespace extras
