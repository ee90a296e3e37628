#pragma once
// A growable array of plain values kept with malloc/realloc. The rows of a long result grow to tens
// of megabytes: realloc grows or trims such a block where it lies when it can, where a std::vector
// copies every value it holds each time it grows, and again when it gives back the room it did not
// use.
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace ado {

template <typename T>
class PodBuffer {
    static_assert(std::is_trivially_copyable_v<T>, "PodBuffer holds plain values only");

public:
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
        if (n > m_cap) resize(n);
    }
    void clear() { m_size = 0; }
    void shrink_to_fit() {
        if (m_cap > m_size) resize(m_size);
    }

private:
    void grow(size_t needed) {
        size_t cap = m_cap ? m_cap * 2 : 256;
        while (cap < needed) cap *= 2;
        resize(cap);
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
        std::free(m_data);
        m_data = nullptr;
        m_cap = 0;
    }

    T* m_data = nullptr;
    size_t m_size = 0;
    size_t m_cap = 0;
};

} // namespace ado
