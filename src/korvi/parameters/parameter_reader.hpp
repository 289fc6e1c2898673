#pragma once
// What the host reads back from a model card or an instance, by name.
#include <cstdint>
#include <string>

#include "korvi/parameters/parameter_descriptor.hpp"

namespace korvi {

// The virtual operations stand in the order hosts call them by position.
class parameter_reader_base {
public:
    virtual ~parameter_reader_base();
    virtual bool get_real(const char* name, double* out) const = 0;
    virtual bool no_query_1() const;
    virtual bool get_text(const char* name, const char** out) const = 0;
    virtual bool no_query_3() const;
    virtual bool get_vector_element(const char* name, double* out, uint32_t index) const = 0;
    virtual bool no_query_5() const;
    virtual bool no_query_6() const;
};

template <class R>
class parameter_reader final : public parameter_reader_base {
    using descriptor = parameter_descriptor<R>;

public:
    // How the reader finds its record at each query. A batch's records move when its runs grow, break
    // down or are detached, so the reader keeps the way to the record rather than its address: a
    // record that is gone reads as none.
    struct locator {
        const R* (*find)(const void* owner, uint32_t key) = nullptr;
        const void* owner = nullptr;
        uint32_t key = 0;
    };

    // A record that stays where it is for as long as the reader is used.
    void aim(const R* record) {
        where_ = {[](const void* owner, uint32_t) { return static_cast<const R*>(owner); }, record, 0};
    }
    void aim(const locator& where) { where_ = where; }
    const R* record() const { return where_.find != nullptr ? where_.find(where_.owner, where_.key) : nullptr; }

    // The key is looked up as passed: the host asks for "FB", not "Fb".
    bool get_real(const char* name, double* out) const override {
        const R* found = record();
        if (found == nullptr || name == nullptr || out == nullptr) return false;
        const auto value = descriptor::read_real(*found, name);
        if (!value) return false;
        *out = *value;
        return true;
    }

    // The answer stays valid until the next text read of the same reader type, from any batch.
    bool get_text(const char* name, const char** out) const override {
        const R* found = record();
        if (found == nullptr || name == nullptr || out == nullptr) return false;
        std::string text = descriptor::read_text(*found, name);
        if (text.empty()) return false;
        std::string& buffer = text_buffer();
        buffer = std::move(text);
        *out = buffer.c_str();
        return true;
    }

    bool get_vector_element(const char* name, double* out, uint32_t index) const override {
        const R* found = record();
        if (found == nullptr || name == nullptr || out == nullptr) return false;
        const std::vector<double>* vector = descriptor::find_real_vector(*found, name);
        if (vector == nullptr || index >= vector->size()) return false;
        *out = (*vector)[index];
        return true;
    }

private:
    static std::string& text_buffer() {
        // Kept until the library is unloaded, so an answer handed out stays readable.
        static std::string buffer;
        return buffer;
    }

    locator where_;
};

}  // namespace korvi
