/*
 * Turns argv into an options value in two stages: one pass stores what the arguments say, then
 * checks on combinations run once everything has been seen, so options may come in any order.
 * Anything unacceptable throws usage_error with the message to show. The help text spells out the
 * same options by hand and has to be changed along with the parser.
 */
#include "command_line.hpp"

#include <string_view>

namespace korvi_host {

const char* usage_text() {
    return "usage: korvi-host NETLIST [--out DIR] [--plot] [--report] [--sigmf] [--quiet | --verbose]\n"
           "                  [--sigmf-datatype cf32_le|cf64_le] [--sigmf-scale peak] [--library PATH]\n"
           "       korvi-host --models | --params MODEL [--library PATH]\n"
           "\n"
           "Runs the analyses of a netlist with the device models of libkorvi_models.so.\n"
           "\n"
           "  NETLIST         the circuit: a title line, then elements and .tran/.op/.print lines\n"
           "  --out DIR       folder for the results (tran.csv, op.csv, <instance>_iq.csv, figures);\n"
           "                  default: the netlist's name without extension, in the current folder\n"
           "  --plot          also draw PNG figures (needs /usr/bin/python3 with matplotlib)\n"
           "  --report        also write a signal-quality report: report.md, report.json and\n"
           "                  figures (needs /usr/bin/python3 with numpy, scipy, matplotlib)\n"
           "  --sigmf         also write each I/Q waveform as a SigMF recording\n"
           "                  (<instance>.sigmf-data as cf64_le, <instance>.sigmf-meta)\n"
           "  --sigmf-datatype cf32_le|cf64_le\n"
           "                  the recording's sample type; GNU Radio and most SDR tools read cf32_le\n"
           "  --sigmf-scale peak\n"
           "                  scale the recording so the largest |I + jQ| is 1 (SDR full scale)\n"
           "  --quiet         show only errors\n"
           "  --verbose       show every library message, information included\n"
           "  --library PATH  the model library; default: next to korvi-host, then ../src relative\n"
           "                  to it, then the library folder of its install prefix, then\n"
           "                  libkorvi_models.so through the dynamic loader\n"
           "  --models        list the library's models\n"
           "  --params MODEL  list a model's terminals and parameters: kind, default, meaning\n"
           "  --help          show this text\n";
}

// A repeated option such as --out keeps its last value, while a second netlist is refused.
options parse_command_line(int argc, const char* const* argv) {
    options o;
    // sigmf_shaped records that a shaping option was typed, which the stored values cannot show:
    // --sigmf-datatype cf64_le leaves the default as it was. quiet and verbose are held apart so
    // that giving both can be detected.
    bool quiet = false, verbose = false, sigmf_shaped = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Takes the following argument and advances i through the reference, so the loop does not
        // see the value again. A leading dash makes no difference: "--out -x" sets out_dir to
        // "-x".
        auto value = [&](const char* option) -> std::string {
            if (i + 1 >= argc) throw usage_error(std::string(option) + " needs a value");
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h")
            o.help = true;
        else if (arg == "--out")
            o.out_dir = value("--out");
        else if (arg == "--library")
            o.library = value("--library");
        else if (arg == "--plot")
            o.plot = true;
        else if (arg == "--report")
            o.report = true;
        else if (arg == "--sigmf")
            o.sigmf = true;
        else if (arg == "--sigmf-datatype") {
            o.sigmf_datatype = value("--sigmf-datatype");
            // Only these two exact spellings pass, so the returned sigmf_datatype is one of them.
            if (o.sigmf_datatype != "cf32_le" && o.sigmf_datatype != "cf64_le")
                throw usage_error("--sigmf-datatype takes cf32_le or cf64_le, not " + o.sigmf_datatype);
            sigmf_shaped = true;
        } else if (arg == "--sigmf-scale") {
            std::string scale = value("--sigmf-scale");
            if (scale != "peak") throw usage_error("--sigmf-scale takes peak, not " + scale);
            o.sigmf_peak_scale = sigmf_shaped = true;
        } else if (arg == "--models")
            o.list_models = true;
        else if (arg == "--params")
            o.params_model = value("--params");
        else if (arg == "--quiet")
            quiet = true;
        else if (arg == "--verbose")
            verbose = true;
        else if (arg.starts_with("-"))
            throw usage_error("unknown option " + std::string(arg));
        else if (o.netlist.empty())
            o.netlist = arg;
        else
            throw usage_error("more than one netlist given");
    }
    // Help skips the checks on combinations, but the loop has already finished, so "--help
    // --bogus" still throws.
    if (o.help) return o;
    // Listings need no netlist, so they return before one is demanded, and level keeps its
    // default. A netlist given as well is refused rather than silently ignored.
    if (o.list_models || !o.params_model.empty()) {
        if (!o.netlist.empty()) throw usage_error("--models and --params run no netlist");
        return o;
    }
    if (quiet && verbose) throw usage_error("--quiet and --verbose exclude each other");
    if (o.netlist.empty()) throw usage_error("no netlist given");
    // Tested after the loop because --sigmf may follow the option that needs it.
    if (sigmf_shaped && !o.sigmf)
        throw usage_error("--sigmf-datatype and --sigmf-scale shape the SigMF recording: add --sigmf");
    o.level = quiet ? verbosity::quiet : verbose ? verbosity::verbose : verbosity::normal;
    return o;
}

}  // namespace korvi_host
