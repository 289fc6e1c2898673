/*
 * Reads, writes, compares and hashes plain parameter records through static functions that work on
 * a record the caller passes in. Names given to the setters are folded to upper case first; reals
 * are then found through a map, the other kinds by scanning the table's arrays. The modifiers'
 * set_real and set_text try a store first and ask kind_of only when it fails, to tell a value of
 * another type from a name the record lacks. Comparison and hashing walk the table's lists, so a
 * field left out of them affects neither.
 */
#pragma once
// Translates a parameter name into a field of a plain parameter record. Each record type R states
// its fields once, in a specialisation of parameter_table<R>; the descriptor builds its key table
// from that list on first use and never changes it afterwards.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace korvi {

// How a real value is kept in its field: 0 double, 1 signed byte, 3 unsigned byte, any other code a
// signed 32-bit integer. The code follows from the field's type.
template <class R>
using real_member = std::variant<double R::*, int8_t R::*, int32_t R::*, uint8_t R::*>;

template <class R>
struct real_field {
    // Must be upper case, because names are folded before the lookup and a key with a to z in it
    // would never match. The pointer is not owned, so its text has to outlive the table.
    const char* key;
    real_member<R> member;
};

template <class R>
struct text_field {
    const char* key;
    std::string R::*member;
};

template <class R>
struct real_vector_field {
    const char* key;
    std::vector<double> R::*member;
};

template <class R>
struct text_vector_field {
    const char* key;
    std::vector<std::string> R::*member;
};

// One side of a permitted range.
struct bound_check {
    const char* text;
    // A plain function pointer, so a bound can carry no state and the tables can stay constexpr.
    bool (*permits)(double value);
};

// A parameter without an entry here takes every value; store_real then answers 1 straight away.
struct range_entry {
    const char* key;
    bound_check lower;
    bound_check upper;
};

// Every record type specialises this with its field lists:
//   static constexpr std::array<real_field<R>, n> reals; texts; real_vectors; text_vectors; ranges;
template <class R>
struct parameter_table;

// Scalar covers both reals and texts, so set_real, after a failed store, reads scalar as a text
// field and stores the number as text.
enum class parameter_kind { none, scalar, vector };

// The index subscripts a four-entry array unchecked, so it must be 0 to 3. Reordering the
// alternatives of real_member would change the codes.
uint32_t storage_code_of(size_t variant_index);

// Folds only the letters a to z, whatever the locale: "pwm_freq" becomes "PWM_FREQ", and other
// bytes pass unchanged.
std::string fold_key(std::string_view name);

template <class R>
class parameter_descriptor {
    using table = parameter_table<R>;

public:
    using real_key_table = std::map<std::string, real_field<R>, std::less<>>;

    static const real_key_table& real_keys() {
        // Initialisation of a local static runs once even when several threads arrive together,
        // and later calls only read the map.
        static const real_key_table keys = [] {
            real_key_table built;
            // With a duplicate key emplace keeps the first field, which matches the scans of the
            // other lists, where the first match wins.
            for (const auto& field : table::reals) built.emplace(field.key, field);
            return built;
        }();
        return keys;
    }

    // The key is used exactly as passed: only the upper-case key finds a parameter.
    static std::optional<double> read_real(const R& record, std::string_view key) {
        const auto& keys = real_keys();
        const auto found = keys.find(key);
        if (found == keys.end()) return std::nullopt;
        return field_value(record, found->second);
    }

    static double field_value(const R& record, const real_field<R>& field) {
        // Each integer alternative has at most 32 bits, so the conversion to double is exact.
        return std::visit([&record](auto member) { return static_cast<double>(record.*member); }, field.member);
    }

    static uint32_t storage_code(const real_field<R>& field) { return storage_code_of(field.member.index()); }

    // 0: not a real parameter; 1: stored; 2: stored, but outside its range.
    static int store_real(R& record, std::string_view name, double value) {
        const auto& keys = real_keys();
        const std::string key = fold_key(name);
        const auto found = keys.find(key);
        if (found == keys.end()) return 0;
        std::visit(
            [&record, value](auto member) {
                using field_type = std::remove_reference_t<decltype(record.*member)>;
                if constexpr (std::is_same_v<field_type, double>) {
                    record.*member = value;
                } else {
                    // Integer fields keep the value truncated toward zero to 32 bits, then their low bits.
                    record.*member = static_cast<field_type>(truncate_to_int32(value));
                }
            },
            found->second.member);
        // The check comes after the store and sees the value as passed, not as truncated: with an
        // upper limit of 10, an integer field given 10.5 holds 10 and the answer is still 2.
        const range_entry* range = find_range(key);
        if (range == nullptr) return 1;
        return range->lower.permits(value) && range->upper.permits(value) ? 1 : 2;
    }

    // An unknown name gives an empty string, which the caller can't tell from a stored empty text.
    static std::string read_text(const R& record, std::string_view name) {
        const auto* field = find_text_field(name);
        return field ? record.*(field->member) : std::string();
    }

    static bool store_text(R& record, std::string_view name, std::string_view text) {
        const auto* field = find_text_field(name);
        if (field == nullptr) return false;
        (record.*(field->member)).assign(text);
        return true;
    }

    // The pointer leads into the record itself, so callers resize or write the field in place; it
    // is valid only while that record lives.
    static std::vector<double>* find_real_vector(R& record, std::string_view name) {
        const std::string key = fold_key(name);
        for (const auto& field : table::real_vectors)
            if (key == field.key) return &(record.*(field.member));
        return nullptr;
    }

    static const std::vector<double>* find_real_vector(const R& record, std::string_view name) {
        // The cast only reuses the lookup above, which takes an address and writes nothing; the
        // result is const again.
        return find_real_vector(const_cast<R&>(record), name);
    }

    static std::vector<std::string>* find_text_vector(R& record, std::string_view name) {
        const std::string key = fold_key(name);
        for (const auto& field : table::text_vectors)
            if (key == field.key) return &(record.*(field.member));
        return nullptr;
    }

    static parameter_kind kind_of(std::string_view name) {
        const std::string key = fold_key(name);
        if (real_keys().count(key) != 0) return parameter_kind::scalar;
        for (const auto& field : table::real_vectors)
            if (key == field.key) return parameter_kind::vector;
        for (const auto& field : table::texts)
            if (key == field.key) return parameter_kind::scalar;
        return parameter_kind::none;
    }

    static std::string range_text(std::string_view name) {
        const range_entry* range = find_range(fold_key(name));
        if (range == nullptr) return {};
        // The two texts carry their own brackets, if any: "[0" and "1]" would give "[0,1]".
        return std::string(range->lower.text) + "," + range->upper.text;
    }

    // Records are equal when their fields are byte-for-byte equal.
    static bool equal(const R& a, const R& b) { return compare(a, b) == 0; }

    // Equal records hash alike: the same fields, bit for bit, as the order compares.
    static uint32_t hash(const R& record) {
        uint64_t h = 0;
        // The added constant moves h away from zero; without it, leading zero words would leave no
        // trace in the result.
        const auto mix = [&h](uint64_t word) { h = (h ^ word) * 0x100000001b3u + 0x9e3779b97f4a7c15u; };
        for (const auto& field : table::reals)
            std::visit(
                [&](auto member) {
                    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(record.*member)>, double>)
                        mix(std::bit_cast<uint64_t>(record.*member));
                    else
                        mix(static_cast<uint64_t>(record.*member));
                },
                field.member);
        for (const auto& field : table::texts) mix(std::hash<std::string>{}(record.*(field.member)));
        for (const auto& field : table::real_vectors) {
            // Mixing the length first keeps neighbouring vectors apart: {1}, {} and {}, {1} would
            // otherwise feed in the same words.
            mix((record.*(field.member)).size());
            for (const double x : record.*(field.member)) mix(std::bit_cast<uint64_t>(x));
        }
        for (const auto& field : table::text_vectors) {
            mix((record.*(field.member)).size());
            for (const auto& text : record.*(field.member)) mix(std::hash<std::string>{}(text));
        }
        // Multiplication carries changes only towards higher bits, so the shifts bring the high
        // half down before the result is cut to 32 bits.
        h ^= h >> 31;
        h *= 0xbf58476d1ce4e5b9u;
        return static_cast<uint32_t>(h ^ (h >> 29));
    }

private:
    static int32_t truncate_to_int32(double value) {
        // The limits admit whatever truncates into range, such as -2147483648.5. Values beyond
        // them, infinities and NaN give 0, since casting them would be undefined.
        if (!(value > -2147483649.0 && value < 2147483648.0)) return 0;
        return static_cast<int32_t>(value);
    }

    static const text_field<R>* find_text_field(std::string_view name) {
        const std::string key = fold_key(name);
        for (const auto& field : table::texts)
            if (key == field.key) return &field;
        return nullptr;
    }

    // Expects a key already folded; store_real and range_text both do that before calling.
    static const range_entry* find_range(std::string_view key) {
        for (const auto& range : table::ranges)
            if (key == range.key) return &range;
        return nullptr;
    }

    // Orders the patterns as unsigned integers: 0.0 and -0.0 differ, a NaN equals one with the
    // same bits, and negative numbers sort above positive ones.
    static int compare_bits(double a, double b) {
        const auto x = std::bit_cast<uint64_t>(a);
        const auto y = std::bit_cast<uint64_t>(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }

    // Takes the lists in turn, and the first non-zero answer ends the walk.
    static int compare(const R& a, const R& b) {
        for (const auto& field : table::reals) {
            const int c = std::visit(
                [&a, &b](auto member) {
                    using field_type = std::remove_reference_t<decltype(a.*member)>;
                    if constexpr (std::is_same_v<field_type, double>)
                        return compare_bits(a.*member, b.*member);
                    else
                        return a.*member < b.*member ? -1 : (b.*member < a.*member ? 1 : 0);
                },
                field.member);
            if (c != 0) return c;
        }
        for (const auto& field : table::texts)
            if (const int c = (a.*(field.member)).compare(b.*(field.member)); c != 0) return c < 0 ? -1 : 1;
        for (const auto& field : table::real_vectors) {
            const auto& x = a.*(field.member);
            const auto& y = b.*(field.member);
            const size_t common = std::min(x.size(), y.size());
            for (size_t i = 0; i < common; ++i)
                if (const int c = compare_bits(x[i], y[i]); c != 0) return c;
            // Reached when the common part matches, so the shorter vector sorts first: {1, 2}
            // comes before {1, 2, 0}.
            if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
        }
        for (const auto& field : table::text_vectors) {
            const auto& x = a.*(field.member);
            const auto& y = b.*(field.member);
            if (x != y) return x < y ? -1 : 1;
        }
        return 0;
    }
};

}  // namespace korvi
