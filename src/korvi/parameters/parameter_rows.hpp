#pragma once
// A record type's parameters written once, one row each: the name the host sees and the member it
// names. The key (the name with a to z raised) is derived at compile time, and the field lists the
// descriptor reads (reals, texts, real vectors, text vectors, names in host order) are derived from
// the rows, so a parameter cannot be listed in one place and forgotten in another.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "korvi/parameters/parameter_descriptor.hpp"

namespace korvi {

// The first four alternatives are those of real_member<R>, in its order.
template <class R>
using parameter_member = std::variant<double R::*, int8_t R::*, int32_t R::*, uint8_t R::*, std::string R::*,
                                      std::vector<double> R::*, std::vector<std::string> R::*>;

inline constexpr size_t first_text_alternative = 4;
inline constexpr size_t real_vector_alternative = 5;
inline constexpr size_t text_vector_alternative = 6;

// A name raised to its key while the table is built.
struct parameter_key {
    static constexpr size_t capacity = 32;

    constexpr parameter_key() = default;
    constexpr explicit parameter_key(const char* name) {
        for (size_t i = 0; name[i] != '\0'; ++i) {
            // Reached only by a name of 32 bytes or more, which stops the compilation.
            if (i + 1 == capacity) throw "a parameter name too long for its key";
            const char c = name[i];
            text[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        }
    }

    std::array<char, capacity> text{};
};

template <class R>
struct parameter_row {
    constexpr parameter_row() = default;
    constexpr parameter_row(const char* row_name, parameter_member<R> row_member)
        : name(row_name), key(row_name), member(row_member) {}

    const char* name = nullptr;
    parameter_key key;
    parameter_member<R> member;
};

// The parameter lists of R, derived from its rows. Rows is a namespace-scope array of parameter_row<R>.
template <class R, const auto& Rows>
class parameter_rows {
    template <class Keep>
    static constexpr size_t count(Keep keep) {
        size_t n = 0;
        for (const auto& row : Rows)
            if (keep(row.member.index())) ++n;
        return n;
    }

    template <class Field, size_t N, class Keep, class Make>
    static constexpr std::array<Field, N> select(Keep keep, Make make) {
        std::array<Field, N> fields{};
        size_t n = 0;
        for (const auto& row : Rows)
            if (keep(row.member.index())) fields[n++] = make(row);
        return fields;
    }

    static constexpr bool is_real(size_t alternative) { return alternative < first_text_alternative; }
    static constexpr bool is_text(size_t alternative) { return alternative == first_text_alternative; }
    static constexpr bool is_real_vector(size_t alternative) { return alternative == real_vector_alternative; }
    static constexpr bool is_text_vector(size_t alternative) { return alternative == text_vector_alternative; }

    static constexpr real_member<R> real_of(const parameter_member<R>& member) {
        switch (member.index()) {
            case 0: return std::get<0>(member);
            case 1: return std::get<1>(member);
            case 2: return std::get<2>(member);
            default: return std::get<3>(member);
        }
    }

public:
    static constexpr auto reals = select<real_field<R>, count(is_real)>(is_real, [](const parameter_row<R>& row) {
        return real_field<R>{row.key.text.data(), real_of(row.member)};
    });
    static constexpr auto texts = select<text_field<R>, count(is_text)>(is_text, [](const parameter_row<R>& row) {
        return text_field<R>{row.key.text.data(), std::get<first_text_alternative>(row.member)};
    });
    static constexpr auto real_vectors =
        select<real_vector_field<R>, count(is_real_vector)>(is_real_vector, [](const parameter_row<R>& row) {
            return real_vector_field<R>{row.key.text.data(), std::get<real_vector_alternative>(row.member)};
        });
    static constexpr auto text_vectors =
        select<text_vector_field<R>, count(is_text_vector)>(is_text_vector, [](const parameter_row<R>& row) {
            return text_vector_field<R>{row.key.text.data(), std::get<text_vector_alternative>(row.member)};
        });
    // No parameter of a row table has a range.
    static constexpr std::array<range_entry, 0> ranges{};
    // Every name in row order: the order the host sees them in the topology.
    static constexpr auto names = [] {
        std::array<const char*, Rows.size()> all{};
        for (size_t i = 0; i < Rows.size(); ++i) all[i] = Rows[i].name;
        return all;
    }();
};

// Rows of several groups, one after the other.
template <class Row, size_t... N>
constexpr auto join_rows(const std::array<Row, N>&... groups) {
    std::array<Row, (N + ...)> all{};
    size_t n = 0;
    (..., [&] {
        for (const Row& row : groups) all[n++] = row;
    }());
    return all;
}

}  // namespace korvi
