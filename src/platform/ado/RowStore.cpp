/*
 * Appends each cell as a kind byte and a 64-bit word at the same index of two arrays. The kind
 * decides how the word is read: a number, a packed date, a place in the shared byte buffer or an
 * index into the list of QVariants. Indexes are not checked, and the typed readers other than
 * number() trust the caller to have looked at the kind.
 */
#include "platform/ado/RowStore.h"
#include "base/Variant.h"
#include <cstring>

namespace ado {

namespace {
constexpr std::uint64_t kMaxLength = (std::uint64_t(1) << 24) - 1;
constexpr std::uint64_t kMaxOffset = (std::uint64_t(1) << 40) - 1;
} // namespace

void RowStore::reserve(size_t cells, size_t textBytes) {
    m_kind.reserve(cells);
    m_word.reserve(cells);
    m_bytes.reserve(textBytes);
}

void RowStore::clear() {
    m_kind.clear();
    m_word.clear();
    m_bytes.clear();
    m_other.clear();
    // The refilled store counts as a new read, so the zone is looked at afresh.
    m_dates.restart();
}

// Slack up to an eighth is left: 800 values in room for 900 are not reallocated.
void RowStore::shrink() {
    if (m_kind.capacity() > m_kind.size() + m_kind.size() / 8) m_kind.shrink_to_fit();
    if (m_word.capacity() > m_word.size() + m_word.size() / 8) m_word.shrink_to_fit();
    if (m_bytes.capacity() > m_bytes.size() + m_bytes.size() / 8) m_bytes.shrink_to_fit();
}

void RowStore::pushDouble(double v) {
    // Copies the bits; a cast would drop the fraction.
    std::uint64_t w;
    std::memcpy(&w, &v, sizeof w);
    push(Double, w);
}

void RowStore::pushBytes(Kind k, const char* data, size_t n) {
    const size_t offset = m_bytes.size();
    // Lengths or offsets too big for their bit fields would run into each other, so such a value
    // is kept whole as Other.
    if (n > kMaxLength || offset + n > kMaxOffset) {
        m_other.push_back(k == Text ? QVariant(QString::fromUtf8(data, qsizetype(n)))
                                    : QVariant(QByteArray(data, qsizetype(n))));
        push(Other, m_other.size() - 1);
        return;
    }
    if (n > 0) m_bytes.append(data, n);
    // Offset 5 with length 3 becomes (5 << 24) | 3.
    push(k, (std::uint64_t(offset) << 24) | std::uint64_t(n));
}

void RowStore::pushVariant(const QVariant& v) {
    if (base::IsNull(v)) return pushNull();
    switch (v.typeId()) {
    case QMetaType::LongLong: return pushInt(v.toLongLong());
    case QMetaType::Double: return pushDouble(v.toDouble());
    case QMetaType::Bool: return pushBool(v.toBool());
    default: break;
    }
    // A 32-bit int or a QString also ends here, so its kind is Other and number() answers 0 for
    // it.
    m_other.push_back(v);
    push(Other, m_other.size() - 1);
}

// The view points into the shared buffer, which later pushes or shrink() may move.
std::string_view RowStore::text(size_t i) const {
    const std::uint64_t w = m_word[i];
    return std::string_view(m_bytes.data() + (w >> 24), size_t(w & kMaxLength));
}

double RowStore::number(size_t i) const {
    const std::uint64_t w = m_word[i];
    switch (Kind(m_kind[i])) {
    case Int: return double(qint64(w));
    case Bool: return w != 0 ? 1.0 : 0.0;
    case Double: {
        double d;
        std::memcpy(&d, &w, sizeof d);
        return d;
    }
    default: return 0;
    }
}

// Text bytes the cell had stay in the buffer, so other cells' offsets still hold.
void RowStore::setDate(size_t i, const datetext::Parts& p) {
    m_kind[i] = Date;
    m_word[i] = packDate(p);
}

QVariant RowStore::value(size_t i) const {
    const std::uint64_t w = m_word[i];
    switch (Kind(m_kind[i])) {
    case Null: return base::Null();
    case Int: return QVariant(qint64(w));
    case Double: {
        double d;
        std::memcpy(&d, &w, sizeof d);
        return QVariant(d);
    }
    case Bool: return QVariant(w != 0);
    case Date: return QVariant(m_dates.of(unpackDate(w)));
    case Text: {
        const std::string_view t = text(i);
        return QVariant(QString::fromUtf8(t.data(), qsizetype(t.size())));
    }
    case Blob: {
        const std::string_view t = text(i);
        return QVariant(QByteArray(t.data(), qsizetype(t.size())));
    }
    case Other: return m_other[size_t(w)];
    }
    return base::Null();
}

size_t RowStore::bytesHeld() const {
    return m_kind.capacity() + m_word.capacity() * sizeof(std::uint64_t) + m_bytes.capacity() +
           m_other.capacity() * sizeof(QVariant);
}

// year 14 bits, month 4, day 5, hour 5, minute 6, second 6, millisecond 10
std::uint64_t RowStore::packDate(const datetext::Parts& p) {
    // Nothing is masked, so a part outside its range would spill into its neighbours.
    return (std::uint64_t(p.year) << 36) | (std::uint64_t(p.month) << 32) | (std::uint64_t(p.day) << 27) |
           (std::uint64_t(p.hour) << 22) | (std::uint64_t(p.minute) << 16) | (std::uint64_t(p.second) << 10) |
           std::uint64_t(p.msec);
}

datetext::Parts RowStore::unpackDate(std::uint64_t w) {
    datetext::Parts p;
    p.year = int(w >> 36);
    p.month = int((w >> 32) & 0xF);
    p.day = int((w >> 27) & 0x1F);
    p.hour = int((w >> 22) & 0x1F);
    p.minute = int((w >> 16) & 0x3F);
    p.second = int((w >> 10) & 0x3F);
    p.msec = int(w & 0x3FF);
    // The flag is not packed: a date stored without a time comes back as midnight with hasTime
    // set.
    p.hasTime = true;
    return p;
}

} // namespace ado
