// The circuit as the netlist describes it, before anything is built from it.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "source_waveform.hpp"

namespace korvi_host {

// A problem tied to a netlist line (0 when no line applies).
class netlist_error : public std::runtime_error {
public:
    netlist_error(int line, const std::string& message) : std::runtime_error(message), line_(line) {}
    int line() const { return line_; }

private:
    int line_;
};

struct parameter_value {
    enum class kind { number, text, vector };
    kind type = kind::number;
    double number = 0.0;
    std::string text;
    std::vector<double> elements;
};

struct instance_parameter {
    std::string name;
    parameter_value value;
};

struct resistor {
    std::string name;
    std::string a, b;
    double ohms = 0.0;
    int line = 0;
};

struct voltage_source {
    std::string name;
    std::string plus, minus;
    source_waveform wave;
    int line = 0;
};

// An instance of one of the library's models: `name node... model key=value...`.
struct model_instance {
    std::string name;
    std::vector<std::string> nodes;
    std::string model;
    std::vector<std::string> words;  // the nodes and the model name as written
    std::vector<instance_parameter> parameters;
    int line = 0;
};

// One column of the results: v(a), v(a,b) or instance:output.
struct probe {
    enum class kind { voltage, output };
    kind type = kind::voltage;
    std::string label;             // as the results name it
    std::string a, b;              // voltage: nodes, b is "0" for v(a)
    std::string instance, output;  // output: instance name and output name
    int line = 0;
};

// Every step is kept in memory until tran.csv is written, so the count is bounded.
inline constexpr long long max_transient_steps = 10'000'000;

struct transient_analysis {
    double tstep = 0.0;
    double tstop = 0.0;
    int line = 0;

    // Steps after t = 0; the last one is shortened to land on tstop.
    long long steps() const;
};

struct netlist {
    std::string title;
    std::vector<resistor> resistors;
    std::vector<voltage_source> sources;
    std::vector<model_instance> instances;
    std::vector<probe> probes;
    std::optional<transient_analysis> tran;
    int op_line = 0;  // non-zero when .op is requested
};

// Element and parameter names are compared without regard to letter case.
bool same_name(const std::string& a, const std::string& b);

// Node names are case-insensitive and "gnd" is ground, written "0".
std::string canonical_node(const std::string& name);

// "X2: 'M 4' after the model psk_iq_source lacks '=': write M=4", for the words of an instance
// line that were meant as parameters.
std::string missing_equals_problem(const std::string& element, const std::string& model,
                                   const std::vector<std::string>& words);

// Parses a whole netlist. The first line is its title. Throws netlist_error.
netlist parse_netlist(const std::string& text);

}  // namespace korvi_host
