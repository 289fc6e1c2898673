/*
 * Takes one run from a netlist path to result files in an output folder. The netlist is parsed and
 * its model instances committed; the circuit is then built from both, and its initial solution is
 * handed to the operating point and after that to the transient. Recorders gather rows during an
 * analysis and are written as CSV when it ends, while the I/Q tables come straight from the
 * committed instances. If figures or a report are wanted, a manifest naming the CSV files is
 * written before the scripts run on the folder.
 */
#include "simulation.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "analyses.hpp"
#include "circuit.hpp"
#include "elaboration.hpp"
#include "iq_timing.hpp"
#include "korvi_library.hpp"
#include "parameter_json.hpp"
#include "plot_figures.hpp"
#include "run_warnings.hpp"
#include "sigmf_recording.hpp"
#include "svpwm_run_watch.hpp"

namespace korvi_host {
namespace {

namespace fs = std::filesystem;
using column_list = std::vector<std::pair<std::string, column_reader>>;

// A relative bit file is found next to the netlist, the way SPICE finds an .include, so a netlist
// runs the same from any folder.
void resolve_relative_paths(netlist& nets, const fs::path& netlist_folder) {
    // A netlist named without a folder has an empty parent path; its relative bit files already
    // resolve from the current folder.
    if (netlist_folder.empty()) return;
    for (model_instance& element : nets.instances) {
        for (instance_parameter& p : element.parameters) {
            bool path = same_name(p.name, "bitfile") && p.value.type == parameter_value::kind::text;
            if (!path || p.value.text.empty()) continue;
            fs::path file(p.value.text);
            // With the netlist at sim/run.cir, bits.txt becomes sim/bits.txt; an absolute path
            // stays as written.
            if (file.is_relative()) p.value.text = (netlist_folder / file).string();
        }
    }
}

// An empty file gives an empty string: the insertion then only sets a fail bit on the local
// stream, which does not throw by default.
std::string read_file(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The order of the probes becomes the order of the columns, and the reader paired with each label
// later picks the value out of a solution.
column_list printed_columns(const netlist& nets, const circuit& c) {
    column_list columns;
    for (const probe& p : nets.probes) {
        if (p.type == probe::kind::voltage)
            columns.emplace_back(p.label, c.voltage(p.a, p.b, p.line));
        else
            columns.emplace_back(p.label, c.output(p.instance, p.output));
    }
    if (nets.probes.empty()) {
        for (const std::string& n : c.node_names()) columns.emplace_back("v(" + n + ")", c.voltage(n, "0", 0));
    }
    return columns;
}

// What a pulse-width modulator's figure and report show: its carrier, six gates, three phase
// references and bus as terminal pairs, and its switching thresholds and sector as outputs.
const char* const pwm_voltages[][3] = {{"carrier", "vtrp", "vtrm"}, {"g1", "t1", "t1n"},    {"g2", "t2", "t2n"},
                                       {"g3", "t3", "t3n"},         {"g4", "t4", "t4n"},    {"g5", "t5", "t5n"},
                                       {"g6", "t6", "t6n"},         {"va", "vap", "vam"},   {"vb", "vbp", "vbm"},
                                       {"vc", "vcp", "vcm"},        {"vdc", "vdcp", "vdcm"}};
// draws_pwm and pwm_columns both walk these two lists, so a new entry adds a column and also makes
// the test for a drawable instance stricter.
const char* const pwm_outputs[] = {"t1_internq", "t2_internq", "t3_internq", "t4_internq",
                                   "t5_internq", "t6_internq", "sector_out"};

bool contains(const std::vector<std::string>& list, const char* name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Goes by the terminals and outputs a model has, not by its name. pwm_columns depends on a true
// answer here, because it looks up the same terminals without checking that they were found.
bool draws_pwm(const committed_instance& i) {
    const model_topology& t = i.batch->topology();
    for (const auto& v : pwm_voltages)
        if (!contains(t.node_names, v[1]) || !contains(t.node_names, v[2])) return false;
    return std::all_of(std::begin(pwm_outputs), std::end(pwm_outputs),
                       [&](const char* o) { return contains(t.output_names, o); });
}

column_list pwm_columns(const committed_instance& i, const circuit& c) {
    const model_topology& t = i.batch->topology();
    // A terminal's rank in the model's node_names is also its rank in the element's nodes: the
    // third terminal of the model is wired to the third node on the netlist line.
    auto node_of = [&](const std::string& terminal) {
        auto index = std::find(t.node_names.begin(), t.node_names.end(), terminal) - t.node_names.begin();
        return i.element->nodes[static_cast<std::size_t>(index)];
    };
    column_list columns;
    for (const auto& v : pwm_voltages)
        columns.emplace_back(v[0], c.voltage(node_of(v[1]), node_of(v[2]), i.element->line));
    for (const char* o : pwm_outputs) columns.emplace_back(o, c.output(i.element->name, o));
    return columns;
}

// Needs an instance that created at least one source, since the carrier is read from the first
// one; the caller tests for that. An absent fc is given as 0. The csv name must stay the one
// write_iq_tables builds, or the manifest points to no file.
nlohmann::json iq_figure_of(const committed_instance& i) {
    iq_timing timing = timing_of(i);
    return {{"name", i.element->name},
            {"model", i.batch->model()},
            {"csv", i.element->name + "_iq.csv"},
            {"parameters", parameter_json(*i.batch, i.id)},
            {"bits_per_symbol", timing.bits_per_symbol},
            {"symbol_rate", timing.symbol_rate},
            {"sample_rate", timing.sample_rate},
            {"fc", i.scope->created.front()->real("fc", 0.0)}};
}

void write_iq_tables(const elaboration& devices, const fs::path& out) {
    for (const committed_instance& i : devices.instances()) {
        for (const vsiq_source* source : i.scope->created) {
            result_table table({"time", "I", "Q"});
            // samples() gives an empty column for a vector that was not handed off.
            table.columns = {source->samples("times"), source->samples("I_t"), source->samples("Q_t")};
            table.write_csv(out / (i.element->name + "_iq.csv"));
        }
    }
}

void report(const options& o, const fs::path& file, std::size_t rows) {
    if (o.level != verbosity::quiet) std::cout << "wrote " << file.string() << " (" << rows << " rows)\n";
}

// The base names come back without a folder, so out is put in front of them for the message only.
void write_sigmf(const options& o, const elaboration& devices, const fs::path& out) {
    for (const committed_instance& i : devices.instances()) {
        for (const std::string& base : write_sigmf_recordings(i, fs::path(o.netlist).filename().string(), out,
                                                              {o.sigmf_datatype, o.sigmf_peak_scale}))
            if (o.level != verbosity::quiet)
                std::cout << "wrote " << (out / base).string() << ".sigmf-meta and .sigmf-data\n";
    }
}

}  // namespace

// The order of the steps matters: bit file paths are settled before elaboration sees the netlist,
// and the warnings, the choice of modulators, the circuit and the I/Q tables all work on committed
// instances.
void run_simulation(const options& o) {
    message_log::instance().set_verbosity(o.level);
    netlist nets = parse_netlist(read_file(o.netlist));
    resolve_relative_paths(nets, fs::path(o.netlist).parent_path());
    // An op_line of 0 means there is no .op. The run still goes on, since the I/Q tables need no
    // analysis.
    if (!nets.tran && nets.op_line == 0 && o.level != verbosity::quiet)
        std::cerr << "warning: the netlist asks for no analysis (.tran or .op)\n";
    // Without an output folder, sim/run.cir writes to a folder "run" under the current one, not
    // beside the netlist.
    fs::path out = o.out_dir.empty() ? fs::current_path() / fs::path(o.netlist).stem() : fs::path(o.out_dir);

    korvi_library library(o.library.empty() ? default_library_path() : o.library);
    // The host is told the stop time only when there is a transient.
    host_services host(nets.tran ? std::optional(nets.tran->tstop) : std::nullopt);
    elaboration devices(library, nets);
    devices.commit_all(host);
    if (o.level != verbosity::quiet) {
        for (const run_warning& w : run_warnings(nets, devices))
            std::cerr << o.netlist << ":" << w.line << ": warning: " << w.text << "\n";
    }

    // The circuit takes this list at construction, so the instances of printed outputs and of
    // drawn modulators must both be collected first. A name can occur more than once, for example
    // when an instance is both probed and drawn.
    std::vector<std::string> output_instances;
    for (const probe& p : nets.probes)
        if (p.type == probe::kind::output) output_instances.push_back(p.instance);
    bool figures = o.plot || o.report;
    std::vector<const committed_instance*> pwm_drawn;
    if (figures && nets.tran) {
        for (const committed_instance& i : devices.instances()) {
            if (!draws_pwm(i)) continue;
            pwm_drawn.push_back(&i);
            output_instances.push_back(i.element->name);
        }
    }
    circuit c(nets, devices, output_instances);
    // Created only now, so that an error in parsing, elaboration or building the circuit leaves no
    // new folder behind.
    fs::create_directories(out);
    column_list columns = printed_columns(nets, c);
    std::vector<double> solution = c.initial_solution();

    if (nets.op_line != 0) {
        recorder op("lambda", columns);
        run_operating_point(c, solution, {&op});
        op.table.write_csv(out / "op.csv");
        report(o, out / "op.csv", op.table.rows());
    }
    plot_manifest manifest;
    if (nets.tran) {
        recorder tran("time", columns);
        // Held by pointer because "all" keeps raw addresses: recorders stored directly in a
        // growing vector would move and leave those addresses dangling.
        std::vector<std::unique_ptr<recorder>> pwm;
        std::vector<recorder*> all{&tran};
        for (const committed_instance* i : pwm_drawn) {
            pwm.push_back(std::make_unique<recorder>("time", pwm_columns(*i, c)));
            all.push_back(pwm.back().get());
        }
        // In a quiet run the watch still gets every point passed to it but has no stream to print
        // to.
        svpwm_run_watch watch(devices, c, o.netlist, o.level != verbosity::quiet ? &std::cerr : nullptr);
        run_transient(c, *nets.tran, solution, all, o.level != verbosity::quiet,
                      [&](double time, const std::vector<double>& at) { watch.accept(time, at); });
        // Must follow the last time point, and prints the warnings the observers add on closing.
        watch.finish();
        tran.table.write_csv(out / "tran.csv");
        report(o, out / "tran.csv", tran.table.rows());
        // pwm and pwm_drawn were filled in the same order, so index k means the same instance in
        // both.
        for (std::size_t k = 0; k < pwm.size(); ++k) {
            const committed_instance& i = *pwm_drawn[k];
            std::string csv = i.element->name + "_pwm.csv";
            pwm[k]->table.write_csv(out / csv);
            manifest.pwm.push_back(
                {{"name", i.element->name}, {"csv", csv}, {"parameters", parameter_json(*i.batch, i.id)}});
        }
        // Only the probe labels are listed; the time column is not among them.
        std::vector<std::string> printed;
        for (const auto& column : columns) printed.push_back(column.first);
        manifest.transient = {
            {"csv", "tran.csv"}, {"tstep", nets.tran->tstep}, {"tstop", nets.tran->tstop}, {"columns", printed}};
    }
    write_iq_tables(devices, out);
    if (o.sigmf) write_sigmf(o, devices, out);
    if (!figures) return;
    // The test for a created source is what lets iq_figure_of read the first one.
    for (const committed_instance& i : devices.instances())
        if (!i.scope->created.empty()) manifest.iq.push_back(iq_figure_of(i));
    // The scripts are given just the folder, so the manifest has to be on disk before either
    // starts.
    manifest.write(out / "plots.json");
    if (o.plot) {
        if (o.level != verbosity::quiet) std::cerr << "drawing figures\n";
        run_figure_script("plot_results.py", out);
        if (o.level != verbosity::quiet) std::cout << "figures in " << out.string() << "\n";
    }
    if (o.report) {
        if (o.level != verbosity::quiet) std::cerr << "measuring signal quality\n";
        run_figure_script("signal_report.py", out);
        if (o.level != verbosity::quiet) std::cout << "report in " << (out / "report.md").string() << "\n";
    }
}

}  // namespace korvi_host
