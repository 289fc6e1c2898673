/*
 * Answers what a parameter means and which values it accepts from two constant tables, one of
 * models and one of parameters. Small builder functions make the ranges that the table rows hold.
 * describe_parameter scans the rows in order, so the first match wins, and answers a pointer into
 * the table. The range test and the range text read the same fields separately, so a new kind of
 * restriction has to go into both. The parameter table is built during static initialisation, so
 * look nothing up from another file's static constructor.
 */
#include "korvi_client/parameter_description.hpp"

#include <cmath>
#include <cstdio>

#include "korvi_client/parameter_name.hpp"

namespace korvi::client {
namespace {

// Ten digits print the largest bound, 1073741824, in full; six would turn it into 1.07374e+09.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

constexpr double inf = std::numeric_limits<double>::infinity();

// The lower end is open: above(0.0) refuses 0 itself.
value_range above(double min) {
    value_range r;
    r.min = min;
    r.min_inclusive = false;
    return r;
}
value_range at_least(double min) {
    value_range r;
    r.min = min;
    return r;
}
value_range between(double min, double max) {
    value_range r;
    r.min = min;
    r.max = max;
    return r;
}
// contains accepts 3.0 for whole(1.0) and refuses 3.5; without an upper end the text reads "an
// integer, at least 1".
value_range whole(double min, double max = inf) {
    value_range r = between(min, max);
    r.integer = true;
    return r;
}
// contains and text look at the choices first and return, so bounds or flags set beside them would
// have no effect.
value_range one_of(std::vector<double> choices) {
    value_range r;
    r.choices = std::move(choices);
    return r;
}
value_range powers_of_two(bool of_four) {
    // The upper end is 2^30, which is also 4^15, so both kinds can reach it. The lower end keeps
    // out 1, which power_of would accept as the zeroth power.
    value_range r = whole(of_four ? 4.0 : 2.0, 1073741824.0);
    (of_four ? r.power_of_four : r.power_of_two) = true;
    return r;
}

struct model_row {
    std::string_view model;
    std::string_view meaning;
};

// "iq" stands for all three I/Q sources; a model's own row comes before the shared one.
struct parameter_row {
    // An exact model name or the group "iq"; applies() decides which models the row covers.
    std::string_view model;
    parameter_description description;
};

// The description keeps views of the characters passed here, so pass string literals or other text
// that lives as long as the table.
parameter_row row(std::string_view model, std::string_view name, std::string_view unit, std::string_view meaning,
                  value_range range = {}, bool offered_in_ngspice = true) {
    return {model, {name, unit, meaning, std::move(range), offered_in_ngspice}};
}

const model_row models[] = {
    {"cpm_iq_source", "continuous-phase-modulation I/Q source between n1 and n2 (bits -> frequency pulse -> phase)"},
    {"psk_iq_source", "phase-shift-keying I/Q source between n1 and n2 (bits -> M-PSK points -> pulse shaping)"},
    {"qam_iq_source", "quadrature-amplitude-modulation I/Q source between n1 and n2 (bits -> square M-QAM grid)"},
    {"svpwm", "three-phase space-vector PWM gate driver: six gate sources of 0 or vout_mag with a dead band"},
};

// Order decides: for qam_iq_source its own M row (powers of 4) hides the shared one (powers of 2),
// and for cpm_iq_source its own filtChoice row (1 to 5) hides the shared 1 to 4. A shared row
// moved above them would win instead.
const parameter_row parameters[] = {
    row("qam_iq_source", "M", "", "alphabet size; k = log2 M bits per symbol, half on I and half on Q",
        powers_of_two(true)),
    row("iq", "M", "", "alphabet size; k = log2 M bits per symbol", powers_of_two(false)),
    row("iq", "Fb", "bit/s", "bit rate; symbol rate Fb/k, sample rate Fb*upfactor/k", above(0.0)),
    row("iq", "seed", "", "seed of the random bits when neither bitfile nor bitlist is given; not given: the clock"),
    row("iq", "bitlist", "", "bits as text, \"#\" then one 0 or 1 per bit; repeated to cover the transient"),
    row("iq", "bitfile", "",
        "file holding a bit list (blanks and line breaks ignored), relative to the netlist's folder"),
    row("psk_iq_source", "offset_phase", "rad", "added to every constellation angle"),
    row("qam_iq_source", "d", "V", "spacing of neighbouring levels on each axis (levels -3 -1 1 3 for M=16, d=2)",
        above(0.0)),
    row("iq", "upChoice", "", "upsampling: 0 hold each symbol, 1 zero-stuffing (I/Q gain upfactor; CPM no gain)",
        one_of({0.0, 1.0})),
    row("iq", "upfactor", "", "samples per symbol", whole(1.0)),
    row("psk_iq_source", "symFrac", "", "delay of Q against I as a fraction of a symbol (0.5: offset PSK)",
        between(0.0, 1.0)),
    row("cpm_iq_source", "filtChoice", "",
        "frequency pulse: 1 raised-cosine spectrum, 2 root-raised-cosine, 3 cosine, 4 rectangular, 5 Gaussian",
        whole(1.0, 5.0)),
    row("iq", "filtChoice", "", "pulse: 1 raised-cosine spectrum, 2 root-raised-cosine, 3 cosine, 4 Gaussian",
        whole(1.0, 4.0)),
    row("iq", "nTaps", "", "filter length in samples; (nTaps-1)/2 samples of delay for choices 1 and 2",
        whole(1.0, 1048576.0)),
    row("cpm_iq_source", "freq_deviation", "Hz", "frequency deviation; sets the modulation index h with M and Fb",
        at_least(0.0)),
    row("iq", "rollOff", "", "roll-off factor of filter choices 1 and 2", between(0.0, 1.0)),
    row("iq", "normalizeScheme", "", "kept with the filter settings; changes no waveform"),
    row("iq", "BT", "", "bandwidth-time product of the Gaussian pulse", above(0.0)),
    row("iq", "fc", "Hz", "carrier frequency of the played source; 0 plays the baseband I"),
    row("iq", "td", "s", "delay of the played waveform"),
    row("iq", "V0", "V", "offset of the played source"),
    row("iq", "V", "V", "amplitude of the played source; not given: 1"),
    row("iq", "VA", "", "accepted, not used"),
    row("iq", "ALPHA", "", "passed to the host source; kept but not played"),
    row("iq", "THETA", "", "passed to the host source; kept but not played"),
    row("iq", "noisefile", "", "a number passed to the host source; kept but not played"),
    // XSPICE has no optional array parameter, so the code models cannot offer it.
    row("iq", "noisevec", "", "vector passed to the host source; kept but not played", {}, false),
    row("iq", "fundname", "", "text passed to the host source; kept but not played"),
    row("iq", "tone", "", "passed to the host source; kept but not played"),
    row("svpwm", "vout_mag", "V", "gate level of a switch that is on"),
    row("svpwm", "pwm_freq", "Hz", "PWM frequency; sets the period against which the dead time counts", above(0.0)),
    row("svpwm", "dead_time_igbt", "s",
        "dead band: both switches of a leg off while the carrier is within dead_time_igbt*pwm_freq below a threshold; "
        "a 0-1 triangle gives each edge half of it, a rising sawtooth the upper turn-on all of it; below 1/pwm_freq",
        at_least(0.0)),
};

// The suffix has 10 characters and the name must be longer, so the bare suffix matches nothing.
// Model names are compared with their letter case, unlike parameter names.
bool applies(std::string_view group, std::string_view model) {
    return group == model || (group == "iq" && model.size() > 10 && model.substr(model.size() - 10) == "_iq_source");
}

// Divides while nothing remains and asks whether 1 is left: 64 with base 4 goes 16, 4, 1 and
// passes, 8 goes to 2 and fails. Values below 1 fail without a division.
bool power_of(double value, double base) {
    while (value > 1.0 && std::fmod(value, base) == 0.0) value /= base;
    return value == 1.0;
}

}  // namespace

bool value_range::contains(double value) const {
    // Needed even for the default range: its ends are infinite and inclusive, so infinity would
    // pass below, and so would NaN, for which both comparisons are false.
    if (!std::isfinite(value)) return false;
    if (!choices.empty()) {
        for (double c : choices)
            if (value == c) return true;
        return false;
    }
    if (min_inclusive ? value < min : value <= min) return false;
    if (max_inclusive ? value > max : value >= max) return false;
    if (integer && std::floor(value) != value) return false;
    if (power_of_two && !power_of(value, 2.0)) return false;
    if (power_of_four && !power_of(value, 4.0)) return false;
    return true;
}

std::string value_range::text() const {
    if (!choices.empty()) {
        std::string text;
        // Commas between the choices and "or" before the last: 0 and 1 give "0 or 1", three
        // choices would give "1, 2 or 3".
        for (std::size_t k = 0; k < choices.size(); ++k)
            text += (k == 0 ? "" : k + 1 == choices.size() ? " or " : ", ") + number(choices[k]);
        return text;
    }
    // The power flags come before integer because powers_of_two sets both, and the narrower
    // wording has to win.
    std::string kind = power_of_four  ? "an even power of 2"
                       : power_of_two ? "an integer power of 2"
                       : integer      ? "an integer"
                                      : "";
    bool low = std::isfinite(min), high = std::isfinite(max);
    std::string bounds;
    // Only two finite, inclusive ends read as "from 0 to 1". Other cases are put together from
    // halves, so an open 0 and an inclusive 1 would give "above 0 and at most 1".
    if (low && high && min_inclusive && max_inclusive)
        bounds = "from " + number(min) + " to " + number(max);
    else {
        if (low) bounds = (min_inclusive ? "at least " : "above ") + number(min);
        if (high)
            bounds +=
                (bounds.empty() ? "" : " and ") + std::string(max_inclusive ? "at most " : "below ") + number(max);
    }
    if (kind.empty()) return bounds;
    // whole(1.0, 4.0) ends as "an integer, from 1 to 4"; the default range has neither kind nor
    // bounds and gives an empty text.
    return bounds.empty() ? kind : kind + ", " + bounds;
}

// Leaves out the parts that are empty: upfactor has no unit and reads "samples per symbol; valid:
// an integer, at least 1".
std::string parameter_description::text() const {
    std::string line(meaning);
    if (!unit.empty()) line += " [" + std::string(unit) + "]";
    std::string accepted = range.text();
    if (!accepted.empty()) line += "; valid: " + accepted;
    return line;
}

const parameter_description* describe_parameter(std::string_view model, std::string_view parameter) {
    // The returned pointer belongs to the table; the caller must not free it.
    for (const parameter_row& row : parameters)
        if (applies(row.model, model) && same_parameter_name(row.description.name, parameter)) return &row.description;
    return nullptr;
}

std::string_view describe_model(std::string_view model) {
    for (const model_row& row : models)
        if (row.model == model) return row.meaning;
    return {};
}

}  // namespace korvi::client
