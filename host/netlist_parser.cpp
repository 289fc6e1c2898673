/*
 * Turns netlist text into a netlist structure. logical_lines folds the text into whole lines,
 * tokenize splits each one, and a line_reader hands the tokens to a parser chosen by the line's
 * first word. A problem is thrown as netlist_error with its line number, so parsing stops at the
 * first one. Voltage probes are checked against the known nodes only after all lines are read,
 * because a .print may stand above the elements it refers to.
 */
#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <sstream>

#include "engineering_value.hpp"
#include "netlist.hpp"
#include "number_text.hpp"

namespace korvi_host {
namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Quoted text has its own kind, so "4" in quotes stays text and an '=' inside quotes is not taken
// for a symbol.
struct token {
    enum class kind { word, text, symbol };
    kind type;
    std::string value;
};

// The number is that of the line where the text starts, so an error in a "+" continuation is
// reported at the line it continues.
struct logical_line {
    int number;
    std::string text;
};

bool is_symbol(char c) { return c == '=' || c == '(' || c == ')' || c == '[' || c == ']' || c == ','; }

// Symbols split words even without blanks: M=4 gives M, = and 4. A colon is no symbol, so
// instance:output stays one word for parse_probe to split.
std::vector<token> tokenize(const logical_line& line) {
    std::vector<token> tokens;
    const std::string& s = line.text;
    std::size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == ';') {
            break;  // the rest of the line is a comment
        } else if (c == '"') {
            std::size_t close = s.find('"', i + 1);
            if (close == std::string::npos) throw netlist_error(line.number, "unterminated quoted text");
            tokens.push_back({token::kind::text, s.substr(i + 1, close - i - 1)});
            i = close + 1;
        } else if (is_symbol(c)) {
            tokens.push_back({token::kind::symbol, std::string(1, c)});
            ++i;
        } else {
            // The character at i has failed all the tests above, so the loop takes at least one
            // and a word is never empty. parse_netlist relies on this when it looks at key[0].
            std::size_t start = i;
            while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])) && !is_symbol(s[i]) && s[i] != '"' &&
                   s[i] != ';')
                ++i;
            tokens.push_back({token::kind::word, s.substr(start, i - start)});
        }
    }
    return tokens;
}

// Joins "+" continuations onto the line they continue and drops comments and blank lines; the
// first line is the title and stays out of the list.
std::vector<logical_line> logical_lines(const std::string& text, std::string& title) {
    std::vector<logical_line> lines;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        // getline leaves the carriage return of a CRLF line ending in place.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        if (number == 1) {
            title = raw;
            continue;
        }
        // Skipped lines add nothing to the list, so a comment or blank line may stand between a
        // line and its "+" continuation.
        std::size_t first = raw.find_first_not_of(" \t");
        if (first == std::string::npos || raw[first] == '*') continue;
        if (raw[first] == '+') {
            if (lines.empty()) throw netlist_error(number, "continuation line without a line to continue");
            // The added blank keeps the last word of one line from running into the first word of
            // the next.
            lines.back().text.append(" ").append(raw, first + 1);
            continue;
        }
        lines.push_back({number, raw.substr(first)});
    }
    return lines;
}

// Walks the tokens of one line.
class line_reader {
public:
    line_reader(std::vector<token> tokens, int line) : tokens_(std::move(tokens)), line_(line) {}

    bool done() const { return at_ >= tokens_.size(); }
    int line() const { return line_; }
    // Null past the last token, which makes next_is_symbol and next_is_word answer false there, so
    // callers can look ahead without checking the length.
    const token* peek(std::size_t ahead = 0) const {
        return at_ + ahead < tokens_.size() ? &tokens_[at_ + ahead] : nullptr;
    }
    bool next_is_symbol(const char* symbol, std::size_t ahead = 0) const {
        const token* t = peek(ahead);
        return t && t->type == token::kind::symbol && t->value == symbol;
    }
    bool next_is_word(std::size_t ahead = 0) const {
        const token* t = peek(ahead);
        return t && t->type == token::kind::word;
    }

    [[noreturn]] void fail(const std::string& message) const { throw netlist_error(line_, message); }

    // The reference points into tokens_, which is not changed after construction, so it holds as
    // long as the reader does.
    const token& take(const std::string& what) {
        if (done()) fail("missing " + what);
        return tokens_[at_++];
    }
    std::string word(const std::string& what) {
        const token& t = take(what);
        if (t.type != token::kind::word) fail("expected " + what + ", found '" + t.value + "'");
        return t.value;
    }
    void symbol(const char* s) {
        const token& t = take(std::string("'") + s + "'");
        if (t.type != token::kind::symbol || t.value != s)
            fail(std::string("expected '") + s + "', found '" + t.value + "'");
    }
    double number(const std::string& what) {
        std::string w = word(what);
        auto value = parse_engineering_value(w);
        if (!value) fail("expected a number for " + what + ", found '" + w + "'");
        return *value;
    }
    // Numbers up to the closing symbol, separated by blanks or commas.
    std::vector<double> number_list(const char* close, const std::string& what) {
        std::vector<double> values;
        // A list without its closing symbol does not loop forever: at the end of the line number()
        // fails with a missing value.
        while (!next_is_symbol(close)) {
            if (next_is_symbol(",")) {
                ++at_;
                continue;
            }
            values.push_back(number(what));
        }
        symbol(close);
        return values;
    }
    void expect_end() {
        if (!done()) fail("unexpected '" + tokens_[at_].value + "'");
    }

private:
    std::vector<token> tokens_;
    std::size_t at_ = 0;
    int line_;
};

// A step count a hair above an integer comes from rounding, not from a wanted extra step.
double step_count(double tstep, double tstop) { return std::ceil(tstop / tstep * (1.0 - 1e-12)); }

resistor parse_resistor(line_reader& r, const std::string& name) {
    // Braced initialisers are evaluated from left to right, so the nodes are read in the order
    // they are written. Parentheses would not promise that.
    resistor element{name, canonical_node(r.word("first node")), canonical_node(r.word("second node")), 0.0, r.line()};
    element.ohms = r.number("the resistance");
    r.expect_end();
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(element.ohms > 0.0)) r.fail("resistance of " + name + " must be positive");
    return element;
}

voltage_source parse_voltage_source(line_reader& r, const std::string& name) {
    voltage_source element{
        name, canonical_node(r.word("positive node")), canonical_node(r.word("negative node")), {}, r.line()};
    std::string kind_word = lower(r.word("a source value"));
    static const std::vector<std::pair<std::string, source_waveform::shape>> functions = {
        {"sin", source_waveform::shape::sin},
        {"saw", source_waveform::shape::saw},
        {"tri", source_waveform::shape::tri},
        {"pwl", source_waveform::shape::pwl}};
    auto function =
        std::find_if(functions.begin(), functions.end(), [&](const auto& f) { return f.first == kind_word; });
    if (function != functions.end()) {
        element.wave.kind = function->second;
        r.symbol("(");
        // The arguments are only collected here; whether they suit the shape is decided by
        // waveform_problem below.
        element.wave.args = r.number_list(")", kind_word + " arguments");
    } else if (kind_word == "dc") {
        // "dc 5" and a bare "5" both end as a single argument with the wave's kind left at its
        // default.
        element.wave.args = {r.number("the dc value")};
    } else if (auto value = parse_engineering_value(kind_word)) {
        element.wave.args = {*value};
    } else {
        r.fail("unknown source value '" + kind_word + "' (use dc, sin, saw, tri or pwl)");
    }
    r.expect_end();
    std::string problem = waveform_problem(element.wave);
    if (!problem.empty()) r.fail(name + ": " + problem);
    return element;
}

// The first token decides the type: an opening bracket starts a vector, quoted text is kept as it
// is, and anything else must read as a number.
parameter_value parse_parameter_value(line_reader& r, const std::string& name) {
    parameter_value value;
    if (r.next_is_symbol("[")) {
        r.symbol("[");
        value.type = parameter_value::kind::vector;
        value.elements = r.number_list("]", "elements of " + name);
        return value;
    }
    const token& t = r.take("a value for " + name);
    if (t.type == token::kind::text) {
        value.type = parameter_value::kind::text;
        value.text = t.value;
        return value;
    }
    // A stray symbol such as a comma gives no number either, so it ends in the same message as an
    // unreadable word.
    auto number = t.type == token::kind::word ? parse_engineering_value(t.value) : std::nullopt;
    if (!number) r.fail("value of " + name + " must be a number, a quoted text or a [vector], found '" + t.value + "'");
    value.number = *number;
    return value;
}

// Words count as nodes until one is followed by '='; the last of them is the model. "X2 a GND Amp
// M=4" gives nodes a and 0, model amp and parameter M, while `words` keeps a, GND and Amp as
// written.
model_instance parse_instance(line_reader& r, const std::string& name) {
    model_instance element{name, {}, {}, {}, {}, r.line()};
    std::vector<std::string> positional;
    while (r.next_is_word() && !r.next_is_symbol("=", 1)) positional.push_back(r.word("node"));
    if (positional.size() < 2) r.fail(name + ": expected nodes followed by a model name");
    element.words = positional;
    element.model = lower(positional.back());
    positional.pop_back();
    for (const std::string& node : positional) element.nodes.push_back(canonical_node(node));
    std::set<std::string> seen;
    while (!r.done()) {
        if (r.next_is_word() && !r.next_is_symbol("=", 1)) {
            // Words up to the next name=value lack their "=", as the words before the first one would.
            std::vector<std::string> rest;
            while (r.next_is_word() && !r.next_is_symbol("=", 1)) rest.push_back(r.word("a parameter name"));
            r.fail(missing_equals_problem(name, element.words.back(), rest));
        }
        std::string key = r.word("a parameter name");
        r.symbol("=");
        // Names go into the set in lower case, so M=4 and m=5 on one line clash.
        if (!seen.insert(lower(key)).second) r.fail("parameter " + key + " given twice");
        element.parameters.push_back({key, parse_parameter_value(r, key)});
    }
    return element;
}

// A colon marks an output probe, and the split is at the first one. Without a colon the item must
// be v followed by parentheses.
probe parse_probe(line_reader& r) {
    probe item;
    item.line = r.line();
    std::string w = r.word("an item to print");
    std::size_t colon = w.find(':');
    if (colon != std::string::npos) {
        item.type = probe::kind::output;
        item.instance = w.substr(0, colon);
        item.output = w.substr(colon + 1);
        if (item.instance.empty() || item.output.empty()) r.fail("expected instance:output, found '" + w + "'");
        item.label = w;
        return item;
    }
    if (lower(w) != "v" || !r.next_is_symbol("("))
        r.fail("expected v(node), v(node,node) or instance:output, found '" + w + "'");
    r.symbol("(");
    item.a = canonical_node(r.word("a node"));
    // The comma is optional: v(a b) reads the same as v(a,b).
    if (r.next_is_symbol(",")) r.symbol(",");
    item.b = r.next_is_symbol(")") ? std::string(1, '0') : canonical_node(r.word("a node"));
    r.symbol(")");
    // The label is built from the canonical names, not from the text: V(OUT,gnd) has b equal to
    // "0" and is labelled v(out).
    item.label = item.b == "0" ? "v(" + item.a + ")" : "v(" + item.a + "," + item.b + ")";
    return item;
}

// The command arrives in lower case from parse_netlist, so plain comparisons are enough.
void parse_command(line_reader& r, const std::string& command, netlist& result) {
    if (command == ".tran") {
        if (result.tran) r.fail(".tran given twice");
        transient_analysis tran{r.number("tstep"), r.number("tstop"), r.line()};
        r.expect_end();
        if (!(tran.tstep > 0.0) || !(tran.tstop > 0.0) || tran.tstep > tran.tstop)
            r.fail(".tran needs 0 < tstep <= tstop");
        // The count stays a double until it has passed the limit, because converting a huge or
        // infinite value to an integer would be undefined. The negated test refuses NaN too.
        double count = step_count(tran.tstep, tran.tstop);
        if (!(count <= static_cast<double>(max_transient_steps))) {
            // The suggested tstep is tstop divided by the limit: a tstop of 1 asks for at least
            // 1e-7.
            r.fail(".tran needs " + number_text(count) + " steps, more than the " +
                   std::to_string(max_transient_steps) + " korvi-host records: make tstep at least " +
                   at_least_text(tran.tstop / static_cast<double>(max_transient_steps)));
        }
        result.tran = tran;
    } else if (command == ".op") {
        r.expect_end();
        // Lines are counted from 1, so a requested .op is never mistaken for the 0 that means
        // none.
        result.op_line = r.line();
    } else if (command == ".print" || command == ".save") {
        // The analysis word is read and dropped: probes of all .print and .save lines go into one
        // list, whichever analysis they name.
        if (r.next_is_word() && (lower(r.peek()->value) == "tran" || lower(r.peek()->value) == "op"))
            r.word("analysis");
        if (r.done()) r.fail(command + " names nothing");
        while (!r.done()) result.probes.push_back(parse_probe(r));
    } else {
        r.fail("unknown command " + command);
    }
}

}  // namespace

// Takes the words in pairs, name then value: M 4 N 2 becomes "M=4 N=2". An odd number of words
// cannot be paired, so the general form is shown instead.
std::string missing_equals_problem(const std::string& element, const std::string& model,
                                   const std::vector<std::string>& words) {
    std::string rest, fix;
    for (std::size_t j = 0; j < words.size(); ++j) {
        rest += (rest.empty() ? "" : " ") + words[j];
        fix += j % 2 == 0 ? (fix.empty() ? "" : " ") + words[j] + "=" : words[j];
    }
    if (words.size() % 2 != 0) fix = "each parameter as name=value";
    return element + ": '" + rest + "' after the model " + model + " lacks '=': write " + fix;
}

// A tstop of 1 with a tstep of 0.3 gives 3.33, rounded up to 4 steps. A ratio of
// 3.0000000000000004 is scaled to just under 3 and gives 3. The cast relies on the limit that
// parse_command puts on the count.
long long transient_analysis::steps() const { return static_cast<long long>(step_count(tstep, tstop)); }

std::string canonical_node(const std::string& name) {
    std::string node = lower(name);
    return node == "gnd" ? "0" : node;
}

bool same_name(const std::string& a, const std::string& b) { return lower(a) == lower(b); }

netlist parse_netlist(const std::string& text) {
    netlist result;
    std::set<std::string> names;
    for (const logical_line& line : logical_lines(text, result.title)) {
        line_reader r(tokenize(line), line.number);
        // A line that holds only a ';' comment leaves no tokens.
        if (r.done()) continue;
        std::string first = r.word("an element or command");
        std::string key = lower(first);
        // Elements and commands below .end are not parsed.
        if (key == ".end") break;
        if (key[0] == '.') {
            parse_command(r, key, result);
            continue;
        }
        // One set serves all element kinds, and its names are in lower case, so R1 and r1 cannot
        // both be defined.
        if (!names.insert(key).second) r.fail("element " + first + " defined twice");
        // The first letter picks the kind: r is a resistor, v a voltage source, and any other
        // letter makes a model instance.
        switch (key[0]) {
            case 'r': result.resistors.push_back(parse_resistor(r, first)); break;
            case 'v': result.sources.push_back(parse_voltage_source(r, first)); break;
            default: result.instances.push_back(parse_instance(r, first)); break;
        }
    }
    // Ground is known even when no element touches it, because v(a) is stored with "0" as its
    // second node.
    std::set<std::string> nodes{"0"};
    for (const resistor& e : result.resistors) nodes.insert({e.a, e.b});
    for (const voltage_source& e : result.sources) nodes.insert({e.plus, e.minus});
    for (const model_instance& e : result.instances) nodes.insert(e.nodes.begin(), e.nodes.end());
    for (const probe& p : result.probes) {
        // Output probes pass unchecked here; only node names are looked up.
        if (p.type != probe::kind::voltage) continue;
        for (const std::string& node : {p.a, p.b})
            if (!nodes.count(node)) throw netlist_error(p.line, "no node named " + node);
    }
    return result;
}

}  // namespace korvi_host
