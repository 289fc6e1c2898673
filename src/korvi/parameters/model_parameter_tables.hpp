#pragma once
// Every parameter of the four models: the record fields in the order the host sees them, their keys
// and their defaults. Every real is kept as a double; no parameter has a range.
#include <array>
#include <cfloat>
#include <string>
#include <vector>

#include "korvi/model_types.hpp"
#include "korvi/parameters/parameter_descriptor.hpp"

namespace korvi {

// The default of the optional reals: the set-ups read it as "not given".
inline constexpr double not_given = DBL_MAX;

template <class M>
struct parameter_table<model_parameters<M>> {
    static constexpr std::array<real_field<model_parameters<M>>, 0> reals{};
    static constexpr std::array<text_field<model_parameters<M>>, 0> texts{};
    static constexpr std::array<real_vector_field<model_parameters<M>>, 0> real_vectors{};
    static constexpr std::array<text_vector_field<model_parameters<M>>, 0> text_vectors{};
    static constexpr std::array<range_entry, 0> ranges{};
};

// The three I/Q sources share most of their parameters: how the bits come, how the symbols are
// shaped, and what passes through to the host's source unchanged.
struct iq_bit_parameters {
    double M = 4;
    double Fb = 1228800;
    double seed = not_given;
    std::string bitlist;
    std::string bitfile;
};

struct iq_shaping_parameters {
    double upChoice = 1;
    double upfactor = 10;
    double filtChoice = 1;
    double nTaps = 31;
    double rollOff = 0.35;
    double normalizeScheme = 1;
    double BT = 0.25;
};

struct iq_pass_through_parameters {
    double fc = 1e9;
    double td = 0;
    double V0 = 0;
    double V = not_given;
    double VA = not_given;
    double ALPHA = 0;
    double THETA = 0;
    double noisefile = not_given;
    std::vector<double> noisevec;
    std::string fundname;
    double tone = not_given;
};

template <>
struct instance_parameters<cpm_iq_source> : iq_bit_parameters, iq_shaping_parameters, iq_pass_through_parameters {
    double freq_deviation = 307200;
};

template <>
struct instance_parameters<psk_iq_source> : iq_bit_parameters, iq_shaping_parameters, iq_pass_through_parameters {
    double offset_phase = 0;
    double symFrac = 0;
};

template <>
struct instance_parameters<qam_iq_source> : iq_bit_parameters, iq_shaping_parameters, iq_pass_through_parameters {
    double d = 2;
};

template <>
struct instance_parameters<svpwm> {
    double vout_mag = 1.0;
    double pwm_freq = 1000.0;
    double dead_time_igbt = 0.001;
};

// The real fields every I/Q source has, followed by the model's own.
template <class R, size_t N>
constexpr std::array<real_field<R>, 18 + N> iq_real_fields(const std::array<real_field<R>, N>& own) {
    const std::array<real_field<R>, 18> common{{
        {"M", &R::M}, {"FB", &R::Fb}, {"SEED", &R::seed}, {"UPCHOICE", &R::upChoice},
        {"UPFACTOR", &R::upfactor}, {"FILTCHOICE", &R::filtChoice}, {"NTAPS", &R::nTaps},
        {"ROLLOFF", &R::rollOff}, {"NORMALIZESCHEME", &R::normalizeScheme}, {"BT", &R::BT},
        {"FC", &R::fc}, {"TD", &R::td}, {"V0", &R::V0}, {"V", &R::V}, {"VA", &R::VA},
        {"ALPHA", &R::ALPHA}, {"THETA", &R::THETA}, {"NOISEFILE", &R::noisefile},
    }};
    std::array<real_field<R>, 18 + N> all{};
    for (size_t i = 0; i < 18; ++i) all[i] = common[i];
    for (size_t i = 0; i < N; ++i) all[18 + i] = own[i];
    return all;
}

template <class R>
struct iq_parameter_table {
    static constexpr std::array<text_field<R>, 3> texts{{
        {"BITLIST", &R::bitlist}, {"BITFILE", &R::bitfile}, {"FUNDNAME", &R::fundname}}};
    static constexpr std::array<real_vector_field<R>, 1> real_vectors{{{"NOISEVEC", &R::noisevec}}};
    static constexpr std::array<text_vector_field<R>, 0> text_vectors{};
    static constexpr std::array<range_entry, 0> ranges{};
};

template <>
struct parameter_table<instance_parameters<cpm_iq_source>> : iq_parameter_table<instance_parameters<cpm_iq_source>> {
    using R = instance_parameters<cpm_iq_source>;
    static constexpr auto reals = iq_real_fields<R, 2>({{{"FREQ_DEVIATION", &R::freq_deviation}, {"TONE", &R::tone}}});
    static constexpr std::array<const char*, 24> names{
        "M", "Fb", "seed", "bitlist", "bitfile", "upChoice", "upfactor", "filtChoice", "nTaps",
        "freq_deviation", "rollOff", "normalizeScheme", "BT", "fc", "td", "V0", "V", "VA", "ALPHA",
        "THETA", "noisefile", "noisevec", "fundname", "tone"};
};

template <>
struct parameter_table<instance_parameters<psk_iq_source>> : iq_parameter_table<instance_parameters<psk_iq_source>> {
    using R = instance_parameters<psk_iq_source>;
    static constexpr auto reals = iq_real_fields<R, 3>(
        {{{"OFFSET_PHASE", &R::offset_phase}, {"SYMFRAC", &R::symFrac}, {"TONE", &R::tone}}});
    static constexpr std::array<const char*, 25> names{
        "M", "Fb", "seed", "bitlist", "bitfile", "offset_phase", "upChoice", "upfactor", "symFrac",
        "filtChoice", "nTaps", "rollOff", "normalizeScheme", "BT", "fc", "td", "V0", "V", "VA", "ALPHA",
        "THETA", "noisefile", "noisevec", "fundname", "tone"};
};

template <>
struct parameter_table<instance_parameters<qam_iq_source>> : iq_parameter_table<instance_parameters<qam_iq_source>> {
    using R = instance_parameters<qam_iq_source>;
    static constexpr auto reals = iq_real_fields<R, 2>({{{"D", &R::d}, {"TONE", &R::tone}}});
    static constexpr std::array<const char*, 24> names{
        "M", "Fb", "d", "seed", "bitlist", "bitfile", "upChoice", "upfactor", "filtChoice", "nTaps",
        "rollOff", "normalizeScheme", "BT", "fc", "td", "V0", "V", "VA", "ALPHA", "THETA", "noisefile",
        "noisevec", "fundname", "tone"};
};

template <>
struct parameter_table<instance_parameters<svpwm>> {
    using R = instance_parameters<svpwm>;
    static constexpr std::array<real_field<R>, 3> reals{{
        {"VOUT_MAG", &R::vout_mag}, {"PWM_FREQ", &R::pwm_freq}, {"DEAD_TIME_IGBT", &R::dead_time_igbt}}};
    static constexpr std::array<text_field<R>, 0> texts{};
    static constexpr std::array<real_vector_field<R>, 0> real_vectors{};
    static constexpr std::array<text_vector_field<R>, 0> text_vectors{};
    static constexpr std::array<range_entry, 0> ranges{};
    static constexpr std::array<const char*, 3> names{"vout_mag", "pwm_freq", "dead_time_igbt"};
};

}  // namespace korvi
