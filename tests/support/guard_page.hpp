// Memory that ends at an inaccessible page: a read one element past the end
// of such an array is a segmentation fault, whatever the allocator would
// have put there.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <new>

namespace test_support {

template <class T> class guarded_array {
  public:
    explicit guarded_array(std::size_t count) {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t bytes = count * sizeof(T);
        length_ = ((bytes + page - 1) / page + 1) * page;
        void* p = mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        base_ = static_cast<char*>(p);
        mprotect(base_ + length_ - page, page, PROT_NONE);
        data_ = reinterpret_cast<T*>(base_ + length_ - page - bytes);
        for (std::size_t i = 0; i < count; ++i)
            new (data_ + i) T();
    }
    ~guarded_array() { munmap(base_, length_); }
    guarded_array(const guarded_array&) = delete;
    guarded_array& operator=(const guarded_array&) = delete;

    T* data() { return data_; }
    T& operator[](std::size_t i) { return data_[i]; }

  private:
    char* base_ = nullptr;
    std::size_t length_ = 0;
    T* data_ = nullptr;
};

} // namespace test_support
