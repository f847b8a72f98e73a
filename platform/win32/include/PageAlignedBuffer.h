// A fixed-size byte buffer that starts on a page boundary: the kernel copies a file into such
// a buffer several times faster than into one a few bytes past a page start, where the C
// library places large blocks.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>

namespace tallyvane::registry {

class PageAlignedBuffer {
public:
    static constexpr std::size_t kAlignment = 4096;

    // Empty until Reserve.
    PageAlignedBuffer() = default;

    // At least `size` bytes (rounded up to whole pages); the contents are not kept.
    void Reserve(std::size_t size) {
        if (size <= m_size) return;
        const std::size_t rounded = (size + kAlignment - 1) / kAlignment * kAlignment;
        void* bytes = std::aligned_alloc(kAlignment, rounded);
        if (!bytes) throw std::bad_alloc();
        m_bytes.reset(static_cast<char*>(bytes));
        m_size = rounded;
    }

    char* Data() { return m_bytes.get(); }
    std::size_t Size() const { return m_size; }

private:
    struct Free {
        void operator()(char* bytes) const { std::free(bytes); }
    };
    std::unique_ptr<char, Free> m_bytes;
    std::size_t m_size = 0;
};

}  // namespace tallyvane::registry
