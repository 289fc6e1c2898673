// What the host reads back: reals by their exact key, texts and vector elements by folded name, one
// shared text buffer per reader type, and false for everything a reader cannot answer.
#include <cfloat>

#include "svpwm_batch_fixture.hpp"

namespace korvi_test {
namespace {

using cpm_record = korvi::instance_parameters<korvi::cpm_iq_source>;
using cpm_reader = korvi::parameter_reader<cpm_record>;
// Pins down both halves of a reader's answer: the bool it returns and what it leaves in the
// caller's variable. The Readers tests build a record and a reader by hand and join them with
// aim(). The BatchReaders tests commit instances through a modifier and get their reader from
// read_instance, so they also cover the way from an instance id to its record. Out variables are
// loaded with a marker before a query that must fail, so an unwanted write shows up.
// expect_all_false asks every kind of query and serves both groups.
constexpr double untouched = -123.0;

TEST(Readers, RealIsFoundByItsKeyOnly) {
    cpm_record record{};
    cpm_reader reader;
    reader.aim(&record);
    double out = untouched;
    EXPECT_TRUE(reader.get_real("SEED", &out));
    // Nothing has set SEED, so this is its default. A true answer means the key exists, not that a
    // host gave it a value.
    EXPECT_EQ(out, DBL_MAX);
    // A wrong case ("seed") and names of the record's other kinds of field (bitfile is a text,
    // NOISEVEC a vector) all miss, and a miss must leave the out value alone.
    for (const char* name : {"seed", "Fb", "bitfile", "NOISEVEC", "nothing", ""}) {
        out = untouched;
        EXPECT_FALSE(reader.get_real(name, &out)) << name;
        EXPECT_EQ(out, untouched) << name;
    }
    korvi::instance_parameters<korvi::qam_iq_source> qam{};
    korvi::parameter_reader<decltype(qam)> qam_reader;
    qam_reader.aim(&qam);
    EXPECT_TRUE(qam_reader.get_real("D", &out));
    EXPECT_EQ(out, 2);
}

TEST(Readers, TextIsFoldedAndEmptyTextIsNotFound) {
    cpm_record record{};
    cpm_reader reader;
    reader.aim(&record);
    const char* out = "untouched";
    // bitfile is a field of this record, yet an empty text is answered like an unknown name, so a
    // host cannot tell the two apart.
    for (const char* name : {"bitfile", "M", "NOISEVEC", "nothing"}) EXPECT_FALSE(reader.get_text(name, &out)) << name;
    EXPECT_STREQ(out, "untouched");
    // The reader is not aimed again: it looks at the record itself, so a later change to the field
    // is seen by the next query.
    record.bitfile = "F";
    for (const char* name : {"bitfile", "BITFILE", "BitFile"}) {
        out = nullptr;
        ASSERT_TRUE(reader.get_text(name, &out)) << name;
        EXPECT_STREQ(out, "F");
    }
}

TEST(Readers, OneTextBufferPerReaderTypeAcrossRecords) {
    cpm_record first{}, second{};
    first.bitfile = "first";
    second.fundname = "second";
    cpm_reader a, b;
    a.aim(&first);
    b.aim(&second);
    const char* from_a = nullptr;
    const char* from_b = nullptr;
    ASSERT_TRUE(a.get_text("bitfile", &from_a));
    ASSERT_TRUE(b.get_text("fundname", &from_b));
    // Both answers point into the same buffer, even though the readers and their records differ. A
    // caller has to copy a text before it asks any reader of this type for another.
    EXPECT_EQ(from_a, from_b);
    EXPECT_STREQ(from_a, "second") << "the earlier answer is overwritten";

    korvi::instance_parameters<korvi::psk_iq_source> psk{};
    psk.bitfile = "psk";
    korvi::parameter_reader<decltype(psk)> psk_reader;
    psk_reader.aim(&psk);
    const char* from_psk = nullptr;
    ASSERT_TRUE(psk_reader.get_text("bitfile", &from_psk));
    // The buffer goes with the reader type, which depends on the record type, so the psk answer
    // leaves the cpm text in place.
    EXPECT_NE(from_psk, from_a);
    EXPECT_STREQ(from_a, "second") << "another reader type has its own buffer";
    EXPECT_STREQ(from_psk, "psk");
}

TEST(Readers, VectorElementsUntilTheEnd) {
    cpm_record record{};
    cpm_reader reader;
    reader.aim(&record);
    double out = untouched;
    // Index 0 of an empty vector is already past its end, so a host can count up from 0 until it
    // gets false and needs no size query.
    EXPECT_FALSE(reader.get_vector_element("NOISEVEC", &out, 0));
    record.noisevec = {1.5, 2.5};
    EXPECT_TRUE(reader.get_vector_element("NOISEVEC", &out, 0));
    EXPECT_EQ(out, 1.5);
    EXPECT_TRUE(reader.get_vector_element("noisevec", &out, 1));
    EXPECT_EQ(out, 2.5);
    out = untouched;
    // With two elements, indexes 0 and 1 answer and 2 is the first to fail.
    EXPECT_FALSE(reader.get_vector_element("noisevec", &out, 2));
    EXPECT_FALSE(reader.get_vector_element("M", &out, 0));
    EXPECT_EQ(out, untouched);
}

// Every query a reader can be asked, through the reader base as the hook entries reach it.
void expect_all_false(const korvi::parameter_reader_base& reader, const char* name) {
    // Shared by the real query and the vector query, so the one check at the end shows that
    // neither wrote to it.
    double real = untouched;
    const char* text = nullptr;
    EXPECT_FALSE(reader.get_real(name, &real));
    EXPECT_FALSE(reader.get_text(name, &text));
    EXPECT_FALSE(reader.get_vector_element(name, &real, 0));
    EXPECT_FALSE(reader.no_query_1());
    EXPECT_FALSE(reader.no_query_3());
    EXPECT_FALSE(reader.no_query_5());
    EXPECT_FALSE(reader.no_query_6());
    EXPECT_EQ(real, untouched);
    EXPECT_EQ(text, nullptr);
}

TEST(Readers, AReaderWithoutARecordAnswersFalse) {
    cpm_reader reader;
    // SEED is found as soon as a record is aimed at, so the refusal here comes from the missing
    // record and not from the name.
    expect_all_false(reader, "SEED");
    cpm_record record{};
    record.bitfile = "F";
    reader.aim(&record);
    // Both names would answer now that the record is aimed at and bitfile is filled, which leaves
    // the null argument as the reason for each refusal. The out variables can stay uninitialised
    // because nothing reads them.
    for (const char* name : {"BITFILE", "SEED"}) {
        double real;
        const char* text;
        EXPECT_FALSE(reader.get_real(nullptr, &real));
        EXPECT_FALSE(reader.get_real(name, nullptr));
        EXPECT_FALSE(reader.get_text(name, nullptr));
        EXPECT_FALSE(reader.get_text(nullptr, &text));
        EXPECT_FALSE(reader.get_vector_element(nullptr, &real, 0));
    }
}

using BatchReaders = svpwm_batch_test;

TEST_F(BatchReaders, InstanceReaderServesTheCommittedRecord) {
    auto& modifier = begin_instance();
    // Setting folds the name while reading a real does not: the value set as Pwm_Freq is found
    // below only under the exact key PWM_FREQ.
    ASSERT_EQ(modifier.set_real("Pwm_Freq", 2500), 1);
    const uint32_t id = modifier.commit_instance();
    ASSERT_NE(id, KORVI_NONE);
    const korvi::parameter_reader_base& reader = *batch.read_instance(&id);
    double out = untouched;
    EXPECT_TRUE(reader.get_real("PWM_FREQ", &out));
    EXPECT_EQ(out, 2500);
    // This test never sets the dead time, so the reader is showing the default that the committed
    // record carries.
    EXPECT_TRUE(reader.get_real("DEAD_TIME_IGBT", &out));
    EXPECT_EQ(out, 0.001);
    EXPECT_FALSE(reader.get_real("dead_time_igbt", &out));

    // read_model also returns a reader that can be dereferenced, but it answers false even for a
    // committed model.
    expect_all_false(*batch.read_model(&model), "PWM_FREQ");
    // The batch has handed out one instance id so far, so this one belongs to nobody. The result
    // is still a usable reader and not null.
    const uint32_t unknown = id + 5;
    expect_all_false(*batch.read_instance(&unknown), "PWM_FREQ");
}

// The records a kept reader was aimed at move (break-down, detach) or go (delete); the reader follows
// its instance and never reads where the record used to be.
TEST_F(BatchReaders, AKeptReaderFollowsItsInstanceThroughChangesOfTheBatch) {
    auto& modifier = begin_instance();
    ASSERT_EQ(modifier.set_real("Pwm_Freq", 2500), 1);
    const uint32_t first = modifier.commit_instance();
    auto& second_modifier = *batch.new_instance(&model);
    // The same value as the first instance, so that the two equal records share a run and the
    // detach below has a member to split off.
    ASSERT_EQ(second_modifier.set_real("Pwm_Freq", 2500), 1);
    const uint32_t second = second_modifier.commit_instance();
    ASSERT_NE(second, KORVI_NONE);

    const korvi::parameter_reader_base& reader = *batch.read_instance(&first);
    const auto frequency = [&] {
        double out = untouched;
        // A refusal is turned into the marker, so it cannot pass for a frequency.
        return reader.get_real("PWM_FREQ", &out) ? out : untouched;
    };
    EXPECT_EQ(frequency(), 2500);
    batch.notify(1, "");  // the pending run's record moves into the runs list
    EXPECT_EQ(frequency(), 2500);
    ASSERT_TRUE(batch.detach_instance(&first));  // the runs list grows and reallocates
    EXPECT_EQ(frequency(), 2500);

    auto& change = *batch.modify_instance(&first);
    ASSERT_EQ(change.set_real("Pwm_Freq", 3000), 1);
    // Committing a change gives back the same id, which is why the reader obtained earlier stays
    // valid for the new value.
    ASSERT_EQ(change.commit_instance(), first);
    EXPECT_EQ(frequency(), 3000);
    ASSERT_TRUE(batch.delete_instance(&first));
    expect_all_false(reader, "PWM_FREQ");
}

}  // namespace
}  // namespace korvi_test
