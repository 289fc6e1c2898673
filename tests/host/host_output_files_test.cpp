// What korvi-host writes next to the results: CSV headers every reader splits the same way, and the
// library's standard output of a commit in a log of its own.
#include <gtest/gtest.h>

#include <fstream>

#include "host_run.hpp"

namespace korvi_host_test {
namespace {

std::string first_line(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

TEST(ResultFiles, HeaderNamesWithCommasAreQuoted) {
    host_run run = run_korvi_host("quoted_header",
                                  "divider\nV1 a 0 dc 2\nR1 a b 1k\nR2 b 0 1k\n.tran 1u 2u\n"
                                  ".print v(a,b) v(b)\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(first_line(run.out_dir / "tran.csv"), "time,\"v(a,b)\",v(b)");
    csv_columns tran = run.csv("tran.csv");
    ASSERT_EQ(tran.size(), 3u);
    EXPECT_DOUBLE_EQ(tran.at("v(a,b)").back(), 1.0);
    EXPECT_DOUBLE_EQ(tran.at("v(b)").back(), 1.0);
}

// A bit file's text is echoed by the library on standard output, once per repetition: with 1000
// symbols from a 24-bit file that is hundreds of lines korvi-host's own output would drown in.
TEST(ResultFiles, TheLibrarysStandardOutputGoesToTheInstanceLog) {
    std::filesystem::path folder = test_folder("commit_log");
    std::ofstream(folder / "bits.txt") << "#000001010011100101110111\n";
    std::ofstream(folder / "net.cir") << "echo\nXq q 0 psk_iq_source M=4 Fb=20k bitfile=\"bits.txt\" fc=0\nRq q 0 50\n"
                                         ".tran 10u 100m\n";
    host_run run = run_korvi_host_from(folder, "net.cir");
    ASSERT_EQ(run.status, 0) << run.output;
    std::filesystem::path log = run.out_dir / "Xq.log";
    ASSERT_TRUE(std::filesystem::exists(log)) << run.output;
    std::ifstream in(log);
    std::size_t lines = 0, bits = 0;
    for (std::string line; std::getline(in, line); ++lines)
        bits += line.find("#000001010011100101110111") != std::string::npos;
    EXPECT_GT(bits, 0u);
    EXPECT_NE(run.output.find("Xq: the library's standard output during the commit (" + std::to_string(lines) +
                              " lines) is in out/Xq.log\n"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("#0000010100"), std::string::npos) << run.output;

    // Nothing written, no log.
    host_run quiet =
        run_korvi_host("no_commit_log", "t\nXq q 0 psk_iq_source bitlist=\"#01\" fc=0\nRq q 0 50\n.tran 1u 1m\n");
    ASSERT_EQ(quiet.status, 0) << quiet.output;
    EXPECT_FALSE(std::filesystem::exists(quiet.out_dir / "Xq.log"));
}

}  // namespace
}  // namespace korvi_host_test
