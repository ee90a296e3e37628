#pragma once
// A growable array of plain values kept with malloc/realloc. The rows of a long result grow to tens
// of megabytes: realloc grows or trims such a block where it lies when it can, where a std::vector
// copies every value it holds each time it grows, and again when it gives back the room it did not
// use.
//
// Fresh memory also costs a page fault for every page first written (a quarter of reading a big
// result). So each thread keeps the largest block of each kind that a finished buffer gives back,
// and the next buffer that grows big takes it instead of asking the system for new pages.
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace ado {

template <typename T>
class PodBuffer {
    static_assert(std::is_trivially_copyable_v<T>, "PodBuffer holds plain values only");
    static constexpr size_t kKeepFrom = (size_t(256) << 10) / sizeof(T); // 256 KiB
    static constexpr size_t kKeepUpTo = (size_t(32) << 20) / sizeof(T);  // 32 MiB

    // Trivially destructible, so it is still there for buffers freed during the thread's (or the
    // program's) end after the kept block itself was given back.
    struct Kept {
        T* data = nullptr;
        size_t cap = 0;
        bool closed = false;
    };
    static Kept& kept() {
        thread_local Kept k;
        thread_local struct Cleanup {
            Kept& k;
            ~Cleanup() {
                std::free(k.data);
                k.data = nullptr;
                k.cap = 0;
                k.closed = true;
            }
        } cleanup{k};
        return k;
    }

public:
    // The room (in values) of the block this thread keeps for the next big buffer; 0 when none.
    static size_t keptCapacity() { return kept().cap; }

    PodBuffer() = default;
    PodBuffer(const PodBuffer& o) { append(o.m_data, o.m_size); }
    PodBuffer(PodBuffer&& o) noexcept
        : m_data(std::exchange(o.m_data, nullptr)), m_size(std::exchange(o.m_size, 0)), m_cap(std::exchange(o.m_cap, 0)) {}
    PodBuffer& operator=(const PodBuffer& o) {
        if (this != &o) {
            clear();
            append(o.m_data, o.m_size);
        }
        return *this;
    }
    PodBuffer& operator=(PodBuffer&& o) noexcept {
        if (this != &o) {
            release();
            m_data = std::exchange(o.m_data, nullptr);
            m_size = std::exchange(o.m_size, 0);
            m_cap = std::exchange(o.m_cap, 0);
        }
        return *this;
    }
    ~PodBuffer() { release(); }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    size_t capacity() const { return m_cap; }
    const T* data() const { return m_data; }
    T& operator[](size_t i) { return m_data[i]; }
    const T& operator[](size_t i) const { return m_data[i]; }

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
        if (n > m_cap && (n < kKeepFrom || !takeKept(n))) resize(n);
    }
    void clear() { m_size = 0; }
    void shrink_to_fit() {
        if (m_cap > m_size) resize(m_size);
    }

private:
    void grow(size_t needed) {
        size_t cap = m_cap ? m_cap * 2 : 256;
        while (cap < needed) cap *= 2;
        if (cap >= kKeepFrom && takeKept(needed)) return;
        resize(cap);
    }
    // Moves the values into the kept block when it holds `needed`.
    bool takeKept(size_t needed) {
        Kept& k = kept();
        if (!k.data || k.cap < needed || k.cap <= m_cap) return false;
        if (m_size > 0) std::memcpy(k.data, m_data, m_size * sizeof(T));
        std::free(m_data);
        m_data = std::exchange(k.data, nullptr);
        m_cap = std::exchange(k.cap, 0);
        return true;
    }
    void resize(size_t cap) {
        if (cap == 0) {
            release();
            return;
        }
        void* p = std::realloc(m_data, cap * sizeof(T));
        if (!p) throw std::bad_alloc();
        m_data = static_cast<T*>(p);
        m_cap = cap;
    }
    void release() {
        Kept& k = kept();
        if (!k.closed && m_cap >= kKeepFrom && m_cap <= kKeepUpTo && m_cap > k.cap) {
            std::free(k.data);
            k.data = m_data;
            k.cap = m_cap;
        } else {
            std::free(m_data);
        }
        m_data = nullptr;
        m_cap = 0;
    }

    T* m_data = nullptr;
    size_t m_size = 0;
    size_t m_cap = 0;
};

} // namespace ado
