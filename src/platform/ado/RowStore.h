#pragma once
// The rows of a result kept compactly: one kind byte and one 8-byte word per cell, the texts and
// binaries of every cell in one buffer. Dates stay as the wall-clock values the engine stores;
// a value becomes a QVariant only when it is read, so a list of 100,000 rows costs about what its
// data weighs and no per-value objects are made while it is fetched.
#include "platform/ado/DateText.h"
#include "platform/ado/PodBuffer.h"
#include <QDateTime>
#include <QVariant>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ado {

class RowStore {
public:
    enum Kind : std::uint8_t { Null, Int, Double, Bool, Date, Text, Blob, Other };

    size_t size() const { return m_kind.size(); }
    bool empty() const { return m_kind.empty(); }
    void reserve(size_t cells, size_t textBytes = 0);
    // Bytes of the texts and binaries held.
    size_t textBytes() const { return m_bytes.size(); }
    void clear();
    // Gives back the room the vectors grew into beyond what they hold.
    void shrink();

    void pushNull() { push(Null, 0); }
    void pushInt(qint64 v) { push(Int, std::uint64_t(v)); }
    void pushDouble(double v);
    void pushBool(bool v) { push(Bool, v ? 1 : 0); }
    void pushDate(const datetext::Parts& p) { push(Date, packDate(p)); }
    void pushText(const char* utf8, size_t n) { pushBytes(Text, utf8, n); }
    void pushBlob(const void* data, size_t n) { pushBytes(Blob, static_cast<const char*>(data), n); }
    void pushVariant(const QVariant& v);

    Kind kind(size_t i) const { return Kind(m_kind[i]); }
    QVariant value(size_t i) const;
    // The UTF-8 bytes of a Text cell.
    std::string_view text(size_t i) const;
    // A Date cell's wall-clock parts, and an Int, Double or Bool cell's number, read without
    // making a value.
    datetext::Parts date(size_t i) const { return unpackDate(m_word[i]); }
    double number(size_t i) const;
    qint64 integer(size_t i) const { return qint64(m_word[i]); } // an Int cell

    void setDate(size_t i, const datetext::Parts& p);

    // Bytes held (the vectors' capacity and the text buffer), for measurements.
    size_t bytesHeld() const;

    static std::uint64_t packDate(const datetext::Parts& p);
    static datetext::Parts unpackDate(std::uint64_t w);

private:
    void push(Kind k, std::uint64_t w) {
        m_kind.push_back(k);
        m_word.push_back(w);
    }
    void pushBytes(Kind k, const char* data, size_t n);

    PodBuffer<std::uint8_t> m_kind;
    PodBuffer<std::uint64_t> m_word; // the value, or offset (40 bits) and length (24 bits) of the bytes
    PodBuffer<char> m_bytes;
    std::vector<QVariant> m_other; // values of no kind above (long texts, odd types)

    datetext::LocalDates m_dates; // makes the Date cells' values (a copy is a read of its own)
};

} // namespace ado
