#pragma once
// What the host reads back from a model card or an instance, by name.
#include <cstdint>
#include <string>

#include "korvi/no_throw.hpp"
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
    void aim(const R* record) { record_ = record; }
    const R* record() const { return record_; }

    // The key is looked up as passed: the host asks for "FB", not "Fb".
    bool get_real(const char* name, double* out) const override {
        if (record_ == nullptr || name == nullptr || out == nullptr) return false;
        const auto value = descriptor::read_real(*record_, name);
        if (!value) return false;
        *out = *value;
        return true;
    }

    // The answer stays valid until the next text read of the same reader type, from any batch.
    bool get_text(const char* name, const char** out) const override {
        if (record_ == nullptr || name == nullptr || out == nullptr) return false;
        return answer_or(false, [&] {
            std::string text = descriptor::read_text(*record_, name);
            if (text.empty()) return false;
            std::string& buffer = text_buffer();
            buffer = std::move(text);
            *out = buffer.c_str();
            return true;
        });
    }

    bool get_vector_element(const char* name, double* out, uint32_t index) const override {
        if (record_ == nullptr || name == nullptr || out == nullptr) return false;
        const std::vector<double>* vector = descriptor::find_real_vector(*record_, name);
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

    const R* record_ = nullptr;
};

}  // namespace korvi
