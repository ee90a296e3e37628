#pragma once
// The rows of a result kept compactly: one kind byte and one 8-byte word per cell, the texts and
// binaries of every cell in one buffer. Dates stay as the wall-clock values the engine stores;
// a value becomes a QVariant only when it is read, so a list of 100,000 rows costs about what its
// data weighs and no per-value objects are made while it is fetched.
#include "platform/ado/DateText.h"
#include <QDateTime>
#include <QVariant>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <string_view>
#include <vector>

namespace ado {

class RowStore {
public:
    enum Kind : std::uint8_t { Null, Int, Double, Bool, Date, Text, Blob, Other };

    size_t size() const { return m_kind.size(); }
    bool empty() const { return m_kind.empty(); }
    void reserve(size_t cells);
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

    // A growing array of plain values kept with malloc/realloc. A list of 100,000 rows grows its
    // buffers to megabytes, and fresh memory costs a page fault for every page first written: so
    // the largest buffer of each kind a finished result gives back is kept (one per thread) for
    // the next big result instead of going back to the system, and realloc grows a block in place
    // where it can.
    template <class T>
    class Buffer {
        static_assert(std::is_trivially_copyable_v<T>);
        static constexpr size_t kKeepFrom = (size_t(256) << 10) / sizeof(T); // 256 KB
        static constexpr size_t kKeepUpTo = (size_t(16) << 20) / sizeof(T); // 16 MB
        // Trivially destructible, so still there for results freed during the thread's (or the
        // program's) end after the buffer itself was given back.
        struct Kept {
            T* data = nullptr;
            size_t cap = 0;
            bool closed = false;
        };
        static Kept& kept() {
            thread_local Kept g;
            thread_local struct Cleanup {
                Kept& g;
                ~Cleanup() {
                    std::free(g.data);
                    g.data = nullptr;
                    g.cap = 0;
                    g.closed = true;
                }
            } cleanup{g};
            return g;
        }

    public:
        Buffer() = default;
        Buffer(const Buffer& o) { append(o.m_data, o.m_size); }
        Buffer(Buffer&& o) noexcept : m_data(o.m_data), m_size(o.m_size), m_cap(o.m_cap) {
            o.m_data = nullptr, o.m_size = o.m_cap = 0;
        }
        Buffer& operator=(Buffer o) noexcept {
            std::swap(m_data, o.m_data);
            std::swap(m_size, o.m_size);
            std::swap(m_cap, o.m_cap);
            return *this;
        }
        ~Buffer() { giveBack(); }
        size_t size() const { return m_size; }
        size_t capacity() const { return m_cap; }
        bool empty() const { return m_size == 0; }
        const T* data() const { return m_data; }
        T& operator[](size_t i) { return m_data[i]; }
        const T& operator[](size_t i) const { return m_data[i]; }
        void clear() { m_size = 0; }
        void push_back(T v) {
            if (m_size == m_cap) grow(m_size + 1);
            m_data[m_size++] = v;
        }
        void append(const T* v, size_t n) {
            if (n == 0) return;
            if (m_size + n > m_cap) grow(m_size + n);
            std::memcpy(m_data + m_size, v, n * sizeof(T));
            m_size += n;
        }
        void reserve(size_t n) {
            if (n > m_cap) resize(n);
        }
        void shrink_to_fit() {
            if (m_cap > m_size) resize(m_size);
        }

    private:
        void grow(size_t need) {
            const size_t cap = std::max(need, m_cap < 64 ? size_t(64) : m_cap * 2);
            // a big result takes the kept buffer as soon as it grows big (shrink() at its end gives
            // back what it did not use)
            Kept& g = kept();
            if (cap >= kKeepFrom && g.cap >= need) {
                if (m_size > 0) std::memcpy(g.data, m_data, m_size * sizeof(T));
                std::free(m_data);
                m_data = g.data;
                m_cap = g.cap;
                g.data = nullptr;
                g.cap = 0;
                return;
            }
            resize(cap);
        }
        void resize(size_t cap) {
            if (cap == 0) {
                std::free(m_data);
                m_data = nullptr;
                m_cap = 0;
                return;
            }
            void* p = std::realloc(m_data, cap * sizeof(T));
            if (!p) throw std::bad_alloc();
            m_data = static_cast<T*>(p);
            m_cap = cap;
        }
        void giveBack() {
            Kept& g = kept();
            if (!g.closed && m_cap >= kKeepFrom && m_cap <= kKeepUpTo && m_cap > g.cap) {
                std::free(g.data);
                g.data = m_data;
                g.cap = m_cap;
            } else {
                std::free(m_data);
            }
            m_data = nullptr;
            m_size = m_cap = 0;
        }
        T* m_data = nullptr;
        size_t m_size = 0;
        size_t m_cap = 0;
    };

    Buffer<std::uint8_t> m_kind;
    Buffer<std::uint64_t> m_word; // the value, or offset (40 bits) and length (24 bits) of the bytes
    Buffer<char> m_bytes;
    std::vector<QVariant> m_other; // values of no kind above (long texts, odd types)

    // Lists repeat dates (a day, a due date): the last date values made are kept, so the same
    // wall-clock value is turned into a local QDateTime once. Not copied with the rows.
    struct DateSlots {
        DateSlots() = default;
        DateSlots(const DateSlots&) {}
        DateSlots& operator=(const DateSlots&) { return *this; }
        DateSlots(DateSlots&&) = default;
        DateSlots& operator=(DateSlots&&) = default;
        std::vector<std::uint64_t> keys;
        std::vector<QDateTime> values;
    };
    mutable DateSlots m_dates;
};

} // namespace ado
