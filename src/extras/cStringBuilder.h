#pragma once
// Collects text piece by piece in one buffer that grows by whole chunks, so a long run of small
// appends copies each piece once. Besides appending it replaces, inserts, removes and finds text.
// Counts follow the classic limits: a count of characters whose byte count (two per character)
// would leave the signed 32-bit range fails with an overflow error.
#include <QString>
#include <cstdint>
#include <memory>

namespace extras {

class cStringBuilder {
public:
    enum class Comparacion { Binaria, Texto };
    static constexpr std::int32_t kMaxCaracteres = 1073741823;

    std::int32_t Length() const { return m_length; }
    std::int32_t Capacity() const { return m_capacity; }
    std::int32_t ChunkSize() const { return m_chunk; }
    // Raises overflow above kMaxCaracteres; a value below 1 raises error 5 (growth by nothing
    // could never end).
    void setChunkSize(std::int32_t iChunkSize);

    QString toString() const;
    void setTheString(const QString& sThis);
    void Clear();
    void AppendNL(const QString& sThis);
    void Append(const QString& sThis);
    void AppendByVal(QString sThis) { Append(sThis); }
    // Error 9 when the index is negative or beyond the length; nothing changes then.
    void Insert(std::int32_t iIndex, const QString& sThis);
    void InsertByVal(std::int32_t iIndex, QString sThis) { Insert(iIndex, sThis); }
    // Error 9 when the range leaves the text (negative values included); nothing changes then.
    void Remove(std::int32_t iIndex, std::int32_t lLen);
    // 1-based position of the first occurrence at or after lStartIndex lying wholly in the text;
    // 0 when none. An empty sToFind is found at the start position when that lies in the text.
    std::int32_t Find(const QString& sToFind, std::int32_t lStartIndex = 1,
                      Comparacion compare = Comparacion::Binaria) const;
    void HeapMinimize();

private:
    void crece(std::int64_t necesario);
    void reubica(std::int32_t capacidad);

    std::unique_ptr<QChar[]> m_buffer;
    std::int32_t m_length = 0;
    std::int32_t m_capacity = 0;
    std::int32_t m_chunk = 8192;
};

} // namespace extras
