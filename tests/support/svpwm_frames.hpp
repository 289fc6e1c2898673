#pragma once
// A host's arrays for evaluating an svpwm batch: inputs of every member in traversal order, member
// index records, one array per stamp and the outputs, each prefilled with a marker and one spare
// value, and the evaluation frame that points into them. Single-point and multi-point forms.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "korvi_models.h"

namespace korvi_test {

inline constexpr uint32_t svpwm_nodes = 22;
inline constexpr uint32_t svpwm_record = 30;  // 6 unknowns, lambda, time, 22 nodes
inline constexpr uint32_t svpwm_block = 28;   // a member's solution values: 22 nodes, 6 unknowns
inline constexpr uint32_t svpwm_entries[KORVI_STAMP_CURSOR_COUNT] = {6, 0, 6, 72, 0, 0, 0};
// moved() of this number tells how far the outputs cursor went; the stamps' cursors come before it.
inline constexpr uint32_t outputs_cursor = KORVI_STAMP_CURSOR_COUNT;
inline constexpr uint32_t svpwm_outputs = 18;
inline constexpr double untouched = -999.0;

// One member at one point: the 22 node voltages in terminal order, lambda and the time.
struct svpwm_member {
    std::array<double, svpwm_nodes> v{};
    double lambda = 1.0;
    double time = 0.0;
};

// Differential inputs placed on top of a common-mode offset; gate terminals at 0 V.
inline svpwm_member svpwm_inputs(double va, double vb, double vc, double vdc, double vtr, double lambda = 1.0,
                                 double offset = 0.0) {
    svpwm_member m;
    const double differential[5] = {va, vb, vc, vdc, vtr};
    const uint32_t positive[5] = {0, 2, 4, 6, 20};
    for (int i = 0; i < 5; ++i) {
        m.v[positive[i]] = offset + differential[i];
        m.v[positive[i] + 1] = offset;
    }
    m.lambda = lambda;
    return m;
}

// Member m's solution block lies at the far end for m = 0, so only the index records lead to it;
// its six unknowns hold NaN, which no routine may read.
inline uint32_t svpwm_block_of(uint32_t member, uint32_t members) { return (members - 1 - member) * svpwm_block; }

inline std::vector<uint32_t> svpwm_index_records(uint32_t members) {
    std::vector<uint32_t> indices;
    for (uint32_t m = 0; m < members; ++m) {
        const uint32_t block = svpwm_block_of(m, members);
        for (uint32_t k = 0; k < 6; ++k) indices.push_back(block + svpwm_nodes + k);
        indices.push_back(2 * m);
        indices.push_back(2 * m + 1);
        for (uint32_t n = 0; n < svpwm_nodes; ++n) indices.push_back(block + n);
    }
    return indices;
}

// A spread of members: a rotating three-phase reference, varied carrier, lambda, offsets and gate
// terminal voltages, so every sector and both gate states occur. `shift` turns the reference further.
inline std::vector<svpwm_member> svpwm_varied_members(uint32_t count, double shift = 0.0) {
    std::vector<svpwm_member> members;
    for (uint32_t m = 0; m < count; ++m) {
        const double angle = 0.7 * m + shift;
        svpwm_member member =
            svpwm_inputs(0.8 * std::cos(angle), 0.8 * std::cos(angle - 2.0943951), 0.8 * std::cos(angle + 2.0943951),
                         2.0 + 0.25 * (m % 3), ((m * 7) % 11) / 10.0, 1.0 - 0.125 * (m % 4), 0.1 * m);
        for (uint32_t k = 0; k < 6; ++k) {
            member.v[8 + 2 * k] = 0.01 * (k + 1) + shift;
            member.v[9 + 2 * k] = -0.02 * (k + m);
        }
        member.time = 1e-5 * m + shift;
        members.push_back(member);
    }
    return members;
}

// The arrays of a single-point evaluation and the frame that points into them.
struct single_point_arrays {
    // How far stamp k's cursor, or the outputs cursor, moved from the start of its array.
    long moved(uint32_t k) const {
        if (k == outputs_cursor) return frame.outputs - outputs.data();
        return static_cast<const double*>(frame.stamp_cursor[k]) - stamps[k].data();
    }

    // Every cursor back to the start of its array.
    void rewind() {
        for (uint32_t k = 0; k < KORVI_STAMP_CURSOR_COUNT; ++k) frame.stamp_cursor[k] = stamps[k].data();
        frame.outputs = outputs.data();
    }

    // Points the frame at the arrays once they are filled.
    void aim() {
        frame.flag = 1;
        frame.sources = sources.data();
        frame.solution = solution.data();
        rewind();
    }

    void evaluate(korvi_routine routine, void* batch) { routine(batch, &frame, indices.data()); }

    uint32_t members = 0;
    std::vector<double> solution;
    std::vector<double> sources;
    std::vector<uint32_t> indices;
    std::vector<double> stamps[7];
    std::vector<double> outputs;
    korvi_evaluation_frame frame{};
};

struct svpwm_single_point : single_point_arrays {
    explicit svpwm_single_point(const std::vector<svpwm_member>& inputs) {
        members = static_cast<uint32_t>(inputs.size());
        solution.assign(svpwm_block * members, std::numeric_limits<double>::quiet_NaN());
        indices = svpwm_index_records(members);
        outputs.assign(svpwm_outputs * members + 1, untouched);
        for (uint32_t m = 0; m < members; ++m) {
            const uint32_t block = svpwm_block_of(m, members);
            for (uint32_t n = 0; n < svpwm_nodes; ++n) solution[block + n] = inputs[m].v[n];
            sources.push_back(inputs[m].lambda);
            sources.push_back(inputs[m].time);
        }
        for (uint32_t k = 0; k < KORVI_STAMP_CURSOR_COUNT; ++k)
            stamps[k].assign(svpwm_entries[k] * members + 1, untouched);
        aim();
    }
};

// points_of[m][p]: member m at point p; every member has the same number of points.
class svpwm_multi_point {
public:
    svpwm_multi_point(const std::vector<std::vector<svpwm_member>>& points_of, uint32_t point_count)
        : members(static_cast<uint32_t>(points_of.size())),
          points(point_count),
          solution_values(svpwm_block * members * points, std::numeric_limits<double>::quiet_NaN()),
          source_values(2 * members * points),
          indices(svpwm_index_records(members)) {
        for (uint32_t i = 0; i < svpwm_block * members; ++i) solution.push_back(solution_values.data() + points * i);
        for (uint32_t i = 0; i < 2 * members; ++i) sources.push_back(source_values.data() + points * i);
        for (uint32_t m = 0; m < members; ++m) {
            const uint32_t block = svpwm_block_of(m, members);
            for (uint32_t p = 0; p < points; ++p) {
                const svpwm_member& at = points_of[m][p];
                for (uint32_t n = 0; n < svpwm_nodes; ++n) solution_values[points * (block + n) + p] = at.v[n];
                source_values[points * (2 * m) + p] = at.lambda;
                source_values[points * (2 * m + 1) + p] = at.time;
            }
        }
        for (uint32_t k = 0; k < KORVI_STAMP_CURSOR_COUNT; ++k) {
            const uint32_t entries = svpwm_entries[k] * members;
            values[k].assign(static_cast<size_t>(entries + 1) * points, untouched);
            for (uint32_t e = 0; e <= entries; ++e) entry_arrays[k].push_back(values[k].data() + points * e);
        }
        frame.sources = sources.data();
        frame.solution = solution.data();
        frame.point_count = points;
        rewind();
    }

    void rewind() {
        for (uint32_t k = 0; k < KORVI_STAMP_CURSOR_COUNT; ++k) frame.stamp_cursor[k] = entry_arrays[k].data();
    }

    long moved(uint32_t k) const { return static_cast<double* const*>(frame.stamp_cursor[k]) - entry_arrays[k].data(); }

    // Value of entry e of stamp k (counted over all members) at point p.
    double at(uint32_t k, uint32_t e, uint32_t p) const { return values[k][static_cast<size_t>(points) * e + p]; }

    void evaluate(korvi_routine routine, void* batch) { routine(batch, &frame, indices.data()); }

    uint32_t members;
    uint32_t points;
    std::vector<double> solution_values;
    std::vector<double> source_values;
    std::vector<const double*> solution;
    std::vector<const double*> sources;
    std::vector<uint32_t> indices;
    std::vector<double> values[7];
    std::vector<double*> entry_arrays[7];
    korvi_evaluation_frame frame{};
};

}  // namespace korvi_test
