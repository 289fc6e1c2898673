#pragma once
// A parameter record of this test suite's own: the integer storage codes and a ranged real, which
// none of the models has, and a modifier over it that answers -1 for names it lacks.
#include <array>
#include <cstdint>

#include "korvi/parameters/model_parameter_tables.hpp"
#include "korvi/parameters/parameter_modifier.hpp"

namespace korvi_test {

struct probe_record {
    double real = 0;
    int8_t small = 0;
    int32_t whole = 0;
    uint8_t octet = 0;
    double level = 5;
};

// Counts how often each bound of LEVEL was asked.
struct probe_bounds {
    static inline int lower_asked = 0;
    static inline int upper_asked = 0;
    static bool at_least_two(double value) {
        ++lower_asked;
        return value >= 2;
    }
    static bool at_most_ten(double value) {
        ++upper_asked;
        return value <= 10;
    }
};

template <class R>
class probe_modifier final : public korvi::record_modifier<R, probe_modifier<R>> {
    using base = korvi::record_modifier<R, probe_modifier<R>>;

public:
    using base::base;
    int32_t resize_vector(const char*, uint32_t) override { return korvi::status_refused; }
    uint32_t is_instance_modifier() const override { return 1; }
    bool is_modifying_existing() const override { return false; }
    korvi::device_batch_base* batch() const override { return nullptr; }

    static int32_t unknown_answer(const char*) { return korvi::status_refused; }
    static int32_t unknown_bool_answer(const char*) { return korvi::status_refused; }
};

}  // namespace korvi_test

namespace korvi {

template <>
struct parameter_table<korvi_test::probe_record> {
    using R = korvi_test::probe_record;
    static constexpr std::array<real_field<R>, 5> reals{
        {{"REAL", &R::real}, {"SMALL", &R::small}, {"WHOLE", &R::whole}, {"OCTET", &R::octet}, {"LEVEL", &R::level}}};
    static constexpr std::array<text_field<R>, 0> texts{};
    static constexpr std::array<real_vector_field<R>, 0> real_vectors{};
    static constexpr std::array<text_vector_field<R>, 0> text_vectors{};
    static constexpr std::array<range_entry, 1> ranges{
        {{"LEVEL", {"2", &korvi_test::probe_bounds::at_least_two}, {"10", &korvi_test::probe_bounds::at_most_ten}}}};
};

}  // namespace korvi
