#pragma once
// Every parameter of the four models: the record fields with their defaults, and one row per
// parameter in the order the host sees them. Every real is kept as a double; no parameter has a range.
#include <array>
#include <cfloat>
#include <string>
#include <vector>

#include "korvi/model_types.hpp"
#include "korvi/parameters/parameter_descriptor.hpp"
#include "korvi/parameters/parameter_rows.hpp"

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

// The rows the three I/Q sources share, in the groups between which each model puts its own.
template <class R>
inline constexpr std::array iq_alphabet_rows{
    parameter_row<R>{"M", &R::M},    // symbols in the alphabet
    parameter_row<R>{"Fb", &R::Fb},  // bit/s
};

template <class R>
inline constexpr std::array iq_bit_source_rows{
    parameter_row<R>{"seed", &R::seed},        // of the random bit source
    parameter_row<R>{"bitlist", &R::bitlist},  // "#" followed by one 0 or 1 per bit
    parameter_row<R>{"bitfile", &R::bitfile},  // path of a bit file
};

template <class R>
inline constexpr std::array iq_upsampling_rows{
    parameter_row<R>{"upChoice", &R::upChoice},  // 0 hold, 1 zero-stuffing
    parameter_row<R>{"upfactor", &R::upfactor},  // samples per symbol
};

template <class R>
inline constexpr std::array iq_filter_rows{
    parameter_row<R>{"filtChoice", &R::filtChoice},  // 1 to 5: the pulse-shaping design
    parameter_row<R>{"nTaps", &R::nTaps},            // taps
};

// From fc on, the values pass unchanged to the host's source, which gives them their meaning.
template <class R>
inline constexpr std::array iq_shape_and_pass_through_rows{
    parameter_row<R>{"rollOff", &R::rollOff},                  // of the raised-cosine spectra, no unit
    parameter_row<R>{"normalizeScheme", &R::normalizeScheme},  // kept in the filter parameters, no effect
    parameter_row<R>{"BT", &R::BT},                            // bandwidth-time product of the Gaussian pulse
    parameter_row<R>{"fc", &R::fc},                            // Hz
    parameter_row<R>{"td", &R::td},                            // s
    parameter_row<R>{"V0", &R::V0},                            // V
    parameter_row<R>{"V", &R::V},                              // V
    parameter_row<R>{"VA", &R::VA},                            // V; accepted, never passed on
    parameter_row<R>{"ALPHA", &R::ALPHA},
    parameter_row<R>{"THETA", &R::THETA},
    parameter_row<R>{"noisefile", &R::noisefile},  // a real despite its name
    parameter_row<R>{"noisevec", &R::noisevec},
    parameter_row<R>{"fundname", &R::fundname},
    parameter_row<R>{"tone", &R::tone},
};

template <class R>
using own_row = std::array<parameter_row<R>, 1>;

using cpm_record = instance_parameters<cpm_iq_source>;
inline constexpr auto cpm_iq_source_rows =
    join_rows(iq_alphabet_rows<cpm_record>, iq_bit_source_rows<cpm_record>, iq_upsampling_rows<cpm_record>,
              iq_filter_rows<cpm_record>, own_row<cpm_record>{{{"freq_deviation", &cpm_record::freq_deviation}}},  // Hz
              iq_shape_and_pass_through_rows<cpm_record>);

using psk_record = instance_parameters<psk_iq_source>;
inline constexpr auto psk_iq_source_rows =
    join_rows(iq_alphabet_rows<psk_record>, iq_bit_source_rows<psk_record>,
              own_row<psk_record>{{{"offset_phase", &psk_record::offset_phase}}},  // rad
              iq_upsampling_rows<psk_record>,
              own_row<psk_record>{{{"symFrac", &psk_record::symFrac}}},  // Q delay, fraction of a symbol
              iq_filter_rows<psk_record>, iq_shape_and_pass_through_rows<psk_record>);

using qam_record = instance_parameters<qam_iq_source>;
inline constexpr auto qam_iq_source_rows = join_rows(
    iq_alphabet_rows<qam_record>, own_row<qam_record>{{{"d", &qam_record::d}}},  // spacing of the I and Q levels
    iq_bit_source_rows<qam_record>, iq_upsampling_rows<qam_record>, iq_filter_rows<qam_record>,
    iq_shape_and_pass_through_rows<qam_record>);

using svpwm_record = instance_parameters<svpwm>;
inline constexpr std::array svpwm_rows{
    parameter_row<svpwm_record>{"vout_mag", &svpwm_record::vout_mag},              // V, gate level of a switch on
    parameter_row<svpwm_record>{"pwm_freq", &svpwm_record::pwm_freq},              // Hz
    parameter_row<svpwm_record>{"dead_time_igbt", &svpwm_record::dead_time_igbt},  // s
};

template <>
struct parameter_table<cpm_record> : parameter_rows<cpm_record, cpm_iq_source_rows> {};
template <>
struct parameter_table<psk_record> : parameter_rows<psk_record, psk_iq_source_rows> {};
template <>
struct parameter_table<qam_record> : parameter_rows<qam_record, qam_iq_source_rows> {};
template <>
struct parameter_table<svpwm_record> : parameter_rows<svpwm_record, svpwm_rows> {};

}  // namespace korvi
