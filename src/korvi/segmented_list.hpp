#pragma once
// A list that grows at its end without moving its elements: storage comes in segments, each twice
// the size of the one before. Growing never copies the list nor frees what was touched, so each
// page of a batch of 10^5 instances is faulted in once, where a doubling vector touches every
// element's page again at each regrowth and hands the old pages back.
#include <array>
#include <bit>
#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>

#include "korvi/huge_page_allocator.hpp"

namespace korvi {

template <class T>
class segmented_list {
public:
    segmented_list() = default;
    segmented_list(const segmented_list&) = delete;
    segmented_list& operator=(const segmented_list&) = delete;
    segmented_list(segmented_list&& other) noexcept { steal(other); }
    segmented_list& operator=(segmented_list&& other) noexcept {
        if (this != &other) {
            release();
            steal(other);
        }
        return *this;
    }
    ~segmented_list() { release(); }

    template <class... Args>
    T& emplace_back(Args&&... args) {
        if (next_ == segment_end_) open_segment();
        T* element = std::construct_at(next_, std::forward<Args>(args)...);
        ++next_;
        ++size_;
        return *element;
    }

    T& operator[](size_t i) {
        const place at = locate(i);
        return segments_[at.segment][at.offset];
    }
    const T& operator[](size_t i) const {
        const place at = locate(i);
        return segments_[at.segment][at.offset];
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& back() { return next_[-1]; }
    const T& back() const { return next_[-1]; }

    template <class List, class Element>
    class walker {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = Element*;
        using reference = Element&;

        walker() = default;
        walker(List* list, size_t i) : list_(list), i_(i) {}
        reference operator*() const { return (*list_)[i_]; }
        pointer operator->() const { return &(*list_)[i_]; }
        walker& operator++() {
            ++i_;
            return *this;
        }
        walker operator++(int) {
            walker before = *this;
            ++i_;
            return before;
        }
        friend bool operator==(const walker& a, const walker& b) { return a.i_ == b.i_; }

    private:
        List* list_ = nullptr;
        size_t i_ = 0;
    };
    using iterator = walker<segmented_list, T>;
    using const_iterator = walker<const segmented_list, const T>;

    iterator begin() { return {this, 0}; }
    iterator end() { return {this, size_}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

private:
    using allocator = huge_page_allocator<T>;
    // Segment k holds first_capacity << k elements and starts at element first_capacity * (2^k - 1).
    static constexpr size_t first_capacity = 64;
    static constexpr size_t max_segments = 48;

    struct place {
        size_t segment;
        size_t offset;
    };

    static size_t capacity_of(size_t segment) { return first_capacity << segment; }

    static place locate(size_t i) {
        const size_t segment = std::bit_width(i / first_capacity + 1) - 1;
        return {segment, i - first_capacity * ((size_t{1} << segment) - 1)};
    }

    // The segment that the next element starts; the list is full up to it.
    void open_segment() {
        const size_t segment = locate(size_).segment;
        next_ = segments_[segment] = allocator{}.allocate(capacity_of(segment));
        segment_end_ = next_ + capacity_of(segment);
    }

    void release() noexcept {
        for (size_t i = 0; i < size_; ++i) std::destroy_at(&(*this)[i]);
        for (size_t k = 0; k < max_segments; ++k)
            if (segments_[k] != nullptr) allocator{}.deallocate(segments_[k], capacity_of(k));
        segments_ = {};
        next_ = segment_end_ = nullptr;
        size_ = 0;
    }

    void steal(segmented_list& other) noexcept {
        segments_ = std::exchange(other.segments_, {});
        next_ = std::exchange(other.next_, nullptr);
        segment_end_ = std::exchange(other.segment_end_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }

    std::array<T*, max_segments> segments_{};
    T* next_ = nullptr;         // where the next element goes
    T* segment_end_ = nullptr;  // the end of the last segment
    size_t size_ = 0;
};

}  // namespace korvi
