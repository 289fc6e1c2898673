/*
 * Holds the texts in two fixed tables, one for models and one for parameters, and finds them by
 * searching from the top. The model lookup compares names exactly. The parameter lookup needs a
 * row to pass both applies, for the model, and same_name, for the parameter, and takes the first
 * that does. The order of the parameter rows is therefore part of the logic.
 */
#include "parameter_meanings.hpp"

#include "netlist.hpp"

namespace korvi_host {
namespace {

// In the models table the name stays empty and is not read.
struct meaning {
    const char* model;  // "iq" for all three I/Q sources
    const char* name;
    const char* text;
};

const meaning models[] = {
    {"cpm_iq_source", "",
     "continuous-phase-modulation I/Q source between n1 and n2 (bits -> frequency pulse -> phase)"},
    {"psk_iq_source", "", "phase-shift-keying I/Q source between n1 and n2 (bits -> M-PSK points -> pulse shaping)"},
    {"qam_iq_source", "", "quadrature-amplitude-modulation I/Q source between n1 and n2 (bits -> square M-QAM grid)"},
    {"svpwm", "", "three-phase space-vector PWM gate driver: six gate sources of 0 or vout_mag with a dead band"},
};

// A row for one model must stand above the iq row of the same name. The cpm_iq_source row for
// filtChoice is such a case: there 4 is rectangular and 5 Gaussian, while the shared row gives 4
// as Gaussian, so swapping the two would describe the wrong pulse. As an example of the rates, M =
// 16 gives k = 4, and Fb = 4e6 with upfactor 8 makes 1e6 symbols and 8e6 samples per second.
const meaning parameters[] = {
    {"iq", "M", "alphabet size, a power of 2; k = log2 M bits per symbol"},
    {"iq", "Fb", "bit rate, bit/s; symbol rate Fb/k, sample rate Fb*upfactor/k"},
    {"iq", "seed", "seed of the random bits when neither bitfile nor bitlist is given; not given: the clock"},
    {"iq", "bitlist", "bits as text, \"#\" then one 0 or 1 per bit; repeated to cover the transient"},
    {"iq", "bitfile", "file holding a bit list (blanks and line breaks ignored), relative to the netlist's folder"},
    {"psk_iq_source", "offset_phase", "added to every constellation angle, rad"},
    {"qam_iq_source", "d", "spacing of neighbouring levels on each axis, V (levels -3 -1 1 3 for M=16, d=2)"},
    {"iq", "upChoice", "upsampling: 0 hold each symbol, 1 zero-stuffing (I/Q gain upfactor; CPM no gain)"},
    {"iq", "upfactor", "samples per symbol, an integer"},
    {"psk_iq_source", "symFrac", "delay of Q against I as a fraction of a symbol, 0 to 1 (0.5: offset PSK)"},
    {"cpm_iq_source", "filtChoice",
     "frequency pulse: 1 raised-cosine spectrum, 2 root-raised-cosine, 3 cosine, 4 rectangular, 5 Gaussian"},
    {"iq", "filtChoice", "pulse: 1 raised-cosine spectrum, 2 root-raised-cosine, 3 cosine, 4 Gaussian"},
    {"iq", "nTaps", "filter length, samples; (nTaps-1)/2 samples of delay for choices 1 and 2"},
    {"cpm_iq_source", "freq_deviation", "frequency deviation, Hz; sets the modulation index h with M and Fb"},
    {"iq", "rollOff", "roll-off factor of filter choices 1 and 2, 0 to 1"},
    {"iq", "normalizeScheme", "kept with the filter settings; changes no waveform"},
    {"iq", "BT", "bandwidth-time product of the Gaussian pulse"},
    {"iq", "fc", "carrier frequency of the played source, Hz; 0 plays the baseband I"},
    {"iq", "td", "delay of the played waveform, s"},
    {"iq", "V0", "offset of the played source, V"},
    {"iq", "V", "amplitude of the played source, V; not given: 1"},
    {"iq", "VA", "accepted, not used"},
    {"iq", "ALPHA", "passed to the host source; korvi-host keeps it but does not play it"},
    {"iq", "THETA", "passed to the host source; korvi-host keeps it but does not play it"},
    {"iq", "noisefile", "a number passed to the host source; korvi-host keeps it but does not play it"},
    {"iq", "noisevec", "vector passed to the host source; korvi-host keeps it but does not play it"},
    {"iq", "fundname", "text passed to the host source; korvi-host keeps it but does not play it"},
    {"iq", "tone", "passed to the host source; korvi-host keeps it but does not play it"},
    {"svpwm", "vout_mag", "gate level of a switch that is on, V"},
    {"svpwm", "pwm_freq", "PWM frequency, Hz; sets the period against which the dead time counts"},
    {"svpwm", "dead_time_igbt",
     "dead band, s: both switches of a leg off while the carrier is within dead_time_igbt*pwm_freq below a threshold; "
     "a 0-1 triangle gives each edge half of it, a rising sawtooth the upper turn-on all of it; below 1/pwm_freq"},
};

// A row fits its own model, or, when marked iq, any model whose name ends in _iq_source. So
// psk_iq_source takes its own rows and the shared ones, while svpwm takes only its own. A new
// model with that ending picks up the shared texts without further change, so they must hold for
// it too.
bool applies(const meaning& m, const std::string& model) {
    std::string group = m.model;
    return group == model || (group == "iq" && model.ends_with("_iq_source"));
}

}  // namespace

// Gives the text of the first row whose model name is the same, letter case included.
std::string model_meaning(const std::string& model) {
    for (const meaning& m : models)
        if (model == m.model) return m.text;
    return "";
}

// For filtChoice on qam_iq_source the scan passes over the cpm_iq_source row and stops at the
// shared one; on svpwm no row fits and the answer is empty.
std::string parameter_meaning(const std::string& model, const std::string& parameter) {
    // A model's own entry comes before the shared one of the same name.
    for (const meaning& m : parameters)
        if (applies(m, model) && same_name(m.name, parameter)) return m.text;
    return "";
}

}  // namespace korvi_host
