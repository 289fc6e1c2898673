/*
 * Rebuilds the pulse designs and measures them. Spectrum magnitudes are taken on the frequency
 * grid that the tap count sets and turned into taps by a cosine sum; the taps are then read at
 * symbol spacing for the interference, or reduced to an area for the modulation index. The tap
 * search runs the whole interference calculation once per candidate length. The shorter pi serves
 * wherever a design is reproduced, the full one only in the textbook filter.
 */
#include "korvi_client/pulse_figures.hpp"

#include <algorithm>
#include <cmath>

namespace korvi::client {
namespace {

// The designs' own constant: pi cut after nine decimals.
constexpr double design_pi = 3.141592653;

// `frequency` counts in symbol rates and is not negative. At 0.5 the cosine's argument is pi/4 for
// any positive roll-off, so the raised cosine gives 0.5 and the root 0.707.
double spectrum_magnitude(double frequency, double roll_off, bool root) {
    double pass = (1.0 - roll_off) / 2.0, stop = (1.0 + roll_off) / 2.0;
    // With a roll-off of 0 both edges are 0.5, so one of these two returns is taken and the
    // division by the roll-off is not reached.
    if (frequency <= pass) return 1.0;
    if (frequency > stop) return 0.0;
    double c = std::cos((2.0 * frequency - 1.0 + roll_off) * design_pi / (4.0 * roll_off));
    return root ? std::fabs(c) : c * c;
}

// Tap n of the frequency-sampled design: (H0 + 2 sum H_m cos(2 pi m (n - (N-1)/2) / N)) / N.
double spectrum_tap(const std::vector<double>& magnitudes, int taps, double n) {
    double sum = magnitudes[0];
    // For an even tap count the centre falls between two taps, hence the division by 2.0 and not
    // by 2.
    double offset = n - (taps - 1) / 2.0;
    for (std::size_t m = 1; m < magnitudes.size(); ++m)
        sum += 2.0 * magnitudes[m] * std::cos(2.0 * design_pi * double(m) * offset / taps);
    return sum / taps;
}

std::vector<double> spectrum_magnitudes(int taps, double samples_per_symbol, double roll_off, bool root) {
    // Bins 0 to (taps - 1) / 2: 9 taps at 4 samples per symbol give 5 bins, from 0 to 16/9 symbol
    // rates. An even count leaves out the bin at taps / 2.
    std::vector<double> h(static_cast<std::size_t>((taps - 1) / 2 + 1));
    for (std::size_t m = 0; m < h.size(); ++m)
        h[m] = spectrum_magnitude(double(m) * samples_per_symbol / taps, roll_off, root);
    return h;
}

}  // namespace

std::vector<double> spectrum_pulse(int taps, double samples_per_symbol, double roll_off, bool root) {
    std::vector<double> h = spectrum_magnitudes(taps, samples_per_symbol, roll_off, root);
    std::vector<double> pulse(static_cast<std::size_t>(taps));
    for (int n = 0; n < taps; ++n) pulse[std::size_t(n)] = spectrum_tap(h, taps, n);
    return pulse;
}

std::vector<double> textbook_root_raised_cosine(int taps, double samples_per_symbol, double roll_off) {
    const double pi = 3.14159265358979323846;
    std::vector<double> h(static_cast<std::size_t>(taps));
    double sum = 0.0;
    for (int k = 0; k < taps; ++k) {
        double x = (k - (taps - 1) / 2.0) / samples_per_symbol;
        double& v = h[std::size_t(k)];
        // The general formula is 0/0 at the centre and where |x| is 1 / (4 roll_off), so both
        // points take their limit values. With a roll-off of 0.25 the second lies one symbol from
        // the centre.
        if (std::fabs(x) < 1e-12) {
            v = 1.0 + roll_off * (4.0 / pi - 1.0);
        } else if (roll_off > 0.0 && std::fabs(std::fabs(x) - 1.0 / (4.0 * roll_off)) < 1e-9) {
            v = roll_off / std::sqrt(2.0) *
                ((1.0 + 2.0 / pi) * std::sin(pi / (4.0 * roll_off)) +
                 (1.0 - 2.0 / pi) * std::cos(pi / (4.0 * roll_off)));
        } else {
            v = (std::sin(pi * x * (1.0 - roll_off)) + 4.0 * roll_off * x * std::cos(pi * x * (1.0 + roll_off))) /
                (pi * x * (1.0 - (4.0 * roll_off * x) * (4.0 * roll_off * x)));
        }
        sum += v;
    }
    for (double& v : h) v /= sum;
    return h;
}

double spectrum_interference(int taps, int samples_per_symbol, double roll_off, bool root) {
    std::vector<double> pulse = spectrum_pulse(taps, samples_per_symbol, roll_off, root);
    std::vector<double> matched =
        root ? textbook_root_raised_cosine(taps, samples_per_symbol, roll_off) : std::vector<double>{1.0};
    const int length = taps + int(matched.size()) - 1;
    const int centre = root ? taps - 1 : (taps - 1) / 2;
    // The combined response only where symbol centres fall.
    auto response = [&](int n) {
        double sum = 0.0;
        // The bounds keep both j and n - j inside their arrays.
        for (int j = std::max(0, n - int(matched.size()) + 1); j <= std::min(n, taps - 1); ++j)
            sum += pulse[std::size_t(j)] * matched[std::size_t(n - j)];
        return sum;
    };
    double main = response(centre), others = 0.0;
    // Starts at the first index that lies whole symbols from the centre: a raised cosine of 9 taps
    // at 4 samples has centre 4 and sums over 0 and 8.
    for (int n = centre % samples_per_symbol; n < length; n += samples_per_symbol)
        if (n != centre) others += response(n) * response(n);
    return std::sqrt(others) / std::fabs(main);
}

std::optional<int> taps_for_interference(int samples_per_symbol, double roll_off, bool root, double limit,
                                         int shortest_symbols, int longest_symbols) {
    // Lengths an eighth apart: each try costs the square of the length, so a search that finds
    // nothing still ends in a bounded time.
    for (int symbols = std::max(1, shortest_symbols); symbols <= longest_symbols; symbols += std::max(1, symbols / 8)) {
        // The extra tap puts the first and last taps a whole number of symbols apart. The step's
        // division rounds down, so lengths run 14, 15, 16, 18, 20.
        int taps = symbols * samples_per_symbol + 1;
        if (spectrum_interference(taps, samples_per_symbol, roll_off, root) < limit) return taps;
    }
    return std::nullopt;
}

std::optional<double> cpm_index_ratio(const cpm_pulse& p) {
    const double T = p.symbol_period, Ts = T / p.upfactor;
    const int N = p.taps;
    // Written as negated comparisons so that NaN is refused too.
    if (!(N >= 1) || !(p.upfactor >= 1.0) || !(T > 0.0)) return std::nullopt;
    double sum = 0.0;
    switch (p.filter) {
        case 1:
        case 2: {
            std::vector<double> h = spectrum_magnitudes(N, p.upfactor, p.roll_off, p.filter == 2);
            if (!p.normalised) return 2.0 * Ts * h[0];  // taps summing to H0 = 1, taken as 1/s
            int symbols = static_cast<int>((N - 1) / p.upfactor);
            double peak = spectrum_tap(h, N, (N - 1) / 2);  // the middle tap is the largest
            if (symbols < 1 || !(peak > 0.0)) return std::nullopt;
            // The taps sum to 1, so only the scaling remains: a peak of 0.125 at 8 samples over 4
            // symbols gives 2 / (8 * 0.125 * 4) = 0.5.
            return 2.0 / (p.upfactor * peak * symbols);
        }
        case 3:
        case 5: {
            int sps = static_cast<int>(T / Ts);
            int symbols = sps >= 1 ? static_cast<int>(static_cast<double>(N - 1) / sps) : 0;
            // The cosine pulse divides by its length in symbols and needs at least one; the
            // Gaussian does not and goes on with its centre at 0.
            if (sps < 1 || (p.filter == 3 && symbols < 1)) return std::nullopt;
            for (int n = 0; n < N; ++n) {
                double t = n * Ts;
                if (p.filter == 3) {
                    sum += (1.0 - std::cos(2.0 * design_pi * t / (symbols * T))) / (2.0 * symbols * T);
                } else {
                    double b = p.bt / T, c = symbols * T / 2.0, scale = 2.0 * design_pi * b / std::sqrt(std::log(2.0));
                    double lo = (t - c - T / 2.0) * scale, hi = (t - c + T / 2.0) * scale;
                    sum += (std::erf(hi / std::sqrt(2.0)) - std::erf(lo / std::sqrt(2.0))) / 2.0 / (2.0 * T);
                }
            }
            return 2.0 * Ts * sum;
        }
        case 4: {
            int sps = static_cast<int>(p.upfactor);
            // One symbol of 8 samples may come as 8 taps or as 9; both hold 8 samples, so length
            // is 2. The ratio still counts all taps: 1 for 8 taps, 1.125 for 9.
            int held = N == sps ? N : N - 1;
            int length = 2 * (held / sps);
            if (length < 1) return std::nullopt;
            return 2.0 * Ts * N / (length * T);
        }
        default: return std::nullopt;
    }
}

}  // namespace korvi::client
