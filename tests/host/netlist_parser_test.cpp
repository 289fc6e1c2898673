// The netlist parser: what a netlist means, and where its errors are reported.
#include <gtest/gtest.h>

#include <cmath>

#include "engineering_value.hpp"
#include "netlist.hpp"

namespace korvi_host {
namespace {

// A suffix scales the number in either letter case and unit letters after it are ignored, so 5kHz
// is 5000 and 10V is 10. 1m is milli while 2meg is mega, so meg must not be read as m followed by
// a unit. An exponent and a suffix combine: 1.5e3k is 1500 times 1000.
TEST(EngineeringValue, ReadsSuffixesAndUnits) {
    const std::pair<const char*, double> cases[] = {{"4.7k", 4700.0}, {"2meg", 2e6}, {"2MEG", 2e6},  {"1m", 1e-3},
                                                    {"10us", 10e-6},  {"5kHz", 5e3}, {"1e-6", 1e-6}, {"-3", -3.0},
                                                    {"+2", 2.0},      {"3f", 3e-15}, {"3p", 3e-12},  {"3n", 3e-9},
                                                    {"3G", 3e9},      {"3t", 3e12},  {"10V", 10.0},  {"1.5e3k", 1.5e6}};
    for (const auto& [text, value] : cases) {
        auto parsed = parse_engineering_value(text);
        ASSERT_TRUE(parsed) << text;
        EXPECT_DOUBLE_EQ(*parsed, value) << text;
    }
    // Digits after a suffix are refused, as in 1k2, and so is a value that overflows only once
    // scaled: 1e308 is a finite double, 1e308k is not.
    for (const char* bad : {"", "k", "abc", "1k2", "1.5.2", "--1", "inf", "1e308k", "-1e308meg"})
        EXPECT_FALSE(parse_engineering_value(bad)) << bad;
}

TEST(NetlistParser, ReadsEveryKindOfLine) {
    netlist n = parse_netlist(
        "demo title\n"
        "* a comment\n"
        "R1 in MID 1k ; inline comment\n"
        "Vdc in gnd dc 5\n"
        "Vs a 0 sin(0 1 50 1m 0 90)\n"
        "Vc c 0 saw(0, 1, 5k)\n"
        "Vt t 0 TRI(0 1 1k)\n"
        "Vp p 0 pwl(0 0 1m 1)\n"
        "Xq out 0 psk_iq_source M=4 bitlist=\"#0110\"\n"
        "+ noisevec=[1 2m 3] Fb=1meg\n"
        ".tran 1u 2m\n"
        ".op\n"
        ".print tran v(mid) v(in, MID) Xq:sector_out\n"
        ".end\n"
        "R9 this is ignored\n");
    EXPECT_EQ(n.title, "demo title");
    // A count of one also shows that R9, which stands after .end, was not read.
    ASSERT_EQ(n.resistors.size(), 1u);
    EXPECT_EQ(n.resistors[0].a, "in");
    EXPECT_EQ(n.resistors[0].b, "mid");
    EXPECT_DOUBLE_EQ(n.resistors[0].ohms, 1000.0);
    EXPECT_EQ(n.resistors[0].line, 3);

    ASSERT_EQ(n.sources.size(), 5u);
    // gnd is another name for node 0, and the parser stores it as 0.
    EXPECT_EQ(n.sources[0].minus, "0");
    EXPECT_EQ(n.sources[0].wave.kind, source_waveform::shape::dc);
    EXPECT_EQ(n.sources[1].wave.args, (std::vector<double>{0, 1, 50, 1e-3, 0, 90}));
    EXPECT_EQ(n.sources[2].wave.kind, source_waveform::shape::saw);
    // Commas between arguments count as separators, just as spaces do in the other sources.
    EXPECT_EQ(n.sources[2].wave.args, (std::vector<double>{0, 1, 5e3}));
    EXPECT_EQ(n.sources[3].wave.kind, source_waveform::shape::tri);
    EXPECT_EQ(n.sources[4].wave.kind, source_waveform::shape::pwl);

    ASSERT_EQ(n.instances.size(), 1u);
    const model_instance& x = n.instances[0];
    EXPECT_EQ(x.model, "psk_iq_source");
    EXPECT_EQ(x.nodes, (std::vector<std::string>{"out", "0"}));
    EXPECT_EQ(x.line, 9);
    // Four parameters include the two from the + line, which belong to the instance above it.
    ASSERT_EQ(x.parameters.size(), 4u);
    auto find = [&](const char* name) {
        for (const instance_parameter& p : x.parameters)
            if (same_name(p.name, name)) return &p.value;
        // The cast gives both returns the same pointer type, which the deduced return type of the
        // lambda requires.
        return static_cast<const parameter_value*>(nullptr);
    };
    EXPECT_EQ(find("m")->number, 4.0);
    EXPECT_EQ(find("BITLIST")->type, parameter_value::kind::text);
    EXPECT_EQ(find("bitlist")->text, "#0110");
    EXPECT_EQ(find("noisevec")->elements, (std::vector<double>{1, 2e-3, 3}));
    EXPECT_DOUBLE_EQ(find("fb")->number, 1e6);

    ASSERT_TRUE(n.tran);
    EXPECT_DOUBLE_EQ(n.tran->tstep, 1e-6);
    EXPECT_DOUBLE_EQ(n.tran->tstop, 2e-3);
    EXPECT_EQ(n.op_line, 12);
    ASSERT_EQ(n.probes.size(), 3u);
    EXPECT_EQ(n.probes[0].label, "v(mid)");
    // A probe of a single node is measured against ground, so its second node is 0.
    EXPECT_EQ(n.probes[0].b, "0");
    // The label is built from the parsed nodes, so v(in, MID) loses its space and its capitals.
    EXPECT_EQ(n.probes[1].label, "v(in,mid)");
    EXPECT_EQ(n.probes[2].type, probe::kind::output);
    EXPECT_EQ(n.probes[2].instance, "Xq");
    EXPECT_EQ(n.probes[2].output, "sector_out");
}

TEST(NetlistParser, ErrorsNameTheirLine) {
    struct bad_case {
        const char* body;  // follows the title line, so its first line is line 2
        int line;
        const char* says;
    };
    const bad_case cases[] = {
        {"R1 a 0 1k\nR2 a 0 -5\n", 3, "must be positive"},
        {"R1 a 0\n", 2, "missing the resistance"},
        {"V1 a 0 sin(0 1)\n", 2, "sin takes"},
        {"V1 a 0 pwl(0 0 1)\n", 2, "pairs"},
        {"V1 a 0 square(0 1)\n", 2, "unknown source value"},
        {"X1 a 0 psk_iq_source M=four\n", 2, "must be a number, a quoted text or a [vector]"},
        {"X1 a 0 psk_iq_source bitlist=\"#01\n", 2, "unterminated"},
        {"X1 a 0 psk_iq_source M=4 m=2\n", 2, "given twice"},
        {"X1 psk_iq_source\n", 2, "expected nodes followed by a model name"},
        {"R1 a 0 1k\nr1 b 0 1k\n", 3, "defined twice"},
        {"+ M=4\n", 2, "continuation"},
        {"R1 a 0 1k\n.tran 1m 1u\n", 3, "tstep <= tstop"},
        {"R1 a 0 1k\n.tran 1u 1m\n.tran 1u 1m\n", 4, "given twice"},
        {"R1 a 0 1k\n.tran 1e-300 1\n", 3, "make tstep at least 1e-07"},
        {"R1 a 0 1k\n.tran 1e-15 1\n", 3, "needs 1e+15 steps"},
        {".four 1k v(a)\n", 2, "unknown command"},
        {"R1 a 0 1k\n\n* note\n.print v(b)\n", 5, "no node named b"},
        {"R1 a 0 1k\n.print i(a)\n", 3, "expected v(node)"},
        {"R1 a 0 1k\n.print :out\n", 3, "instance:output"},
    };
    for (const bad_case& c : cases) {
        try {
            parse_netlist(std::string("title\n") + c.body);
            // ADD_FAILURE does not leave the test, so the remaining cases still run after one is
            // wrongly accepted.
            ADD_FAILURE() << "accepted: " << c.body;
        } catch (const netlist_error& e) {
            EXPECT_EQ(e.line(), c.line) << c.body;
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

// The sin arguments are offset, amplitude, frequency, delay, damping and phase, and those left out
// count as zero. At 50 Hz a period is 20 ms, so 5 ms is a quarter of it and {1, 2, 50} gives 1 + 2
// = 3; a damping of 100 scales the peak by exp(-100 * 0.005).
TEST(SourceWaveform, FollowsItsShape) {
    auto wave = [](source_waveform::shape kind, std::vector<double> args) {
        return source_waveform{kind, std::move(args)};
    };
    using s = source_waveform::shape;
    struct point {
        source_waveform wave;
        double t, v;
    };
    // saw and tri take a low value, a high value and a frequency. A saw from -1 to 1 at 1 Hz is
    // halfway up its second ramp at 1.5 s, hence 0; tri peaks at half a period. pwl takes time and
    // value pairs and interpolates: a quarter of the way from (1, 0) to (2, 10) is 2.5.
    const point cases[] = {
        {wave(s::dc, {2.5}), 7.0, 2.5},
        {wave(s::sin, {1, 2, 50}), 0.005, 3.0},                     // a quarter period
        {wave(s::sin, {0, 1, 50, 0.01}), 0.005, 0.0},               // before the delay
        {wave(s::sin, {0, 1, 50, 0, 0, 90}), 0.0, 1.0},             // phase in degrees
        {wave(s::sin, {0, 1, 50, 0, 100}), 0.005, std::exp(-0.5)},  // damped
        {wave(s::saw, {0, 1, 5e3}), 0.5e-4, 0.25},
        {wave(s::saw, {-1, 1, 1}), 1.5, 0.0},  // second period
        {wave(s::tri, {0, 2, 1}), 0.25, 1.0},
        {wave(s::tri, {0, 2, 1}), 0.75, 1.0},
        {wave(s::tri, {0, 2, 1}), 0.5, 2.0},
        {wave(s::pwl, {1, 0, 2, 10}), 0.0, 0.0},  // held before the first point
        {wave(s::pwl, {1, 0, 2, 10}), 1.25, 2.5},
        {wave(s::pwl, {1, 0, 2, 10}), 3.0, 10.0},  // held after the last point
    };
    for (const point& p : cases) EXPECT_NEAR(p.wave.at(p.t), p.v, 1e-12) << "t = " << p.t;
}

}  // namespace
}  // namespace korvi_host
