#pragma once
// Evaluation kinds, the host's evaluation frame at its fixed byte offsets, the eleven evaluation
// records built from it, and each model's routine and rank tables.
#include <array>
#include <cstddef>
#include <cstdint>

#include "korvi_models.h"

namespace korvi {

inline constexpr uint32_t num_evaluation_kinds = KORVI_EVAL_KIND_COUNT;
inline constexpr uint32_t no_evaluation_kind = KORVI_EVAL_NONE;

using evaluation_routine = korvi_routine;

// The rank of a kind the model does not offer; of two offered kinds the smaller rank wins.
inline constexpr int32_t rank_not_offered = -1;

// A routine for a kind the model does not serve: it touches nothing.
void no_evaluation(void* batch, void* frame, const uint32_t* member_index_records);

// Each model's routine and rank per evaluation kind, filled kind by kind under the header's names;
// a kind left out offers nothing and its routine touches nothing.
struct evaluation_table {
    std::array<evaluation_routine, num_evaluation_kinds> routines;
    std::array<int32_t, num_evaluation_kinds> ranks;

    static constexpr evaluation_table none_offered() {
        evaluation_table t{};
        t.routines.fill(&no_evaluation);
        t.ranks.fill(rank_not_offered);
        return t;
    }

    constexpr void offer(uint32_t kind, evaluation_routine routine, int32_t rank) {
        routines[kind] = routine;
        ranks[kind] = rank;
    }

    // The routine runs when called through the table, but the chooser never picks the kind.
    constexpr void serve_unranked(uint32_t kind, evaluation_routine routine) { routines[kind] = routine; }
};

// A kind of rank_not_offered is not chosen; otherwise the smaller rank wins, a on a tie.
uint32_t choose_evaluation_kind(const std::array<int32_t, num_evaluation_kinds>& ranks, uint32_t a, uint32_t b);

// The frame as the single-point kinds see it: cursors point at the next double of each array.
struct single_point_frame {
    unsigned char not_read_0[8];
    double* stamp_cursor[KORVI_STAMP_CURSOR_COUNT];
    unsigned char not_read_64[16];
    uint8_t flag;
    const double* sources;
    const double* solution;
    double* outputs;
    uint32_t point_count;
};

// The frame as kinds 6 and 10 see it: per index and per stamp entry an array of point_count values.
struct multi_point_frame {
    unsigned char not_read_0[8];
    double** stamp_cursor[KORVI_STAMP_CURSOR_COUNT];
    unsigned char not_read_64[16];
    uint8_t flag;
    const double* const* sources;
    const double* const* solution;
    double* outputs;
    uint32_t point_count;
};

static_assert(offsetof(single_point_frame, stamp_cursor) == 8);
static_assert(offsetof(single_point_frame, stamp_cursor) + 6 * sizeof(double*) == 56);
static_assert(offsetof(single_point_frame, flag) == 80);
static_assert(offsetof(single_point_frame, sources) == 88);
static_assert(offsetof(single_point_frame, solution) == 96);
static_assert(offsetof(single_point_frame, outputs) == 104);
static_assert(offsetof(single_point_frame, point_count) == 112);
static_assert(offsetof(multi_point_frame, stamp_cursor) == 8);
static_assert(offsetof(multi_point_frame, flag) == 80);
static_assert(offsetof(multi_point_frame, sources) == 88);
static_assert(offsetof(multi_point_frame, solution) == 96);
static_assert(offsetof(multi_point_frame, outputs) == 104);
static_assert(offsetof(multi_point_frame, point_count) == 112);
static_assert(offsetof(single_point_frame, point_count) == offsetof(korvi_evaluation_frame, point_count));

inline single_point_frame& single_point(void* frame) { return *static_cast<single_point_frame*>(frame); }
inline multi_point_frame& multi_point(void* frame) { return *static_cast<multi_point_frame*>(frame); }

// The records: references to the frame's cursor fields, so advancing a cursor through a record moves
// the host's field; copies of the flag and of the input pointers.
struct evaluation_record {
    virtual ~evaluation_record();
};

struct no_diff_t_rhs_evaluation : evaluation_record {
    explicit no_diff_t_rhs_evaluation(single_point_frame& f)
        : flag(f.flag), values(f.stamp_cursor[0]), sources(f.sources), solution(f.solution), outputs(f.outputs) {}
    uint8_t flag;
    double*& values;
    const double* sources;
    const double* solution;
    double*& outputs;
};

struct no_diff_t_evaluation : evaluation_record {
    explicit no_diff_t_evaluation(single_point_frame& f)
        : flag(f.flag),
          values(f.stamp_cursor[0]),
          unknown_derivatives(f.stamp_cursor[2]),
          node_derivatives(f.stamp_cursor[3]),
          sources(f.sources),
          solution(f.solution),
          outputs(f.outputs) {}
    uint8_t flag;
    double*& values;
    double*& unknown_derivatives;
    double*& node_derivatives;
    const double* sources;
    const double* solution;
    double*& outputs;
};

// The operating-point record has the same fields as the no_diff_t record.
struct op_no_diff_t_evaluation : no_diff_t_evaluation {
    using no_diff_t_evaluation::no_diff_t_evaluation;
};

struct single_time_domain_rhs_evaluation : evaluation_record {
    explicit single_time_domain_rhs_evaluation(single_point_frame& f)
        : flag(f.flag),
          values(f.stamp_cursor[0]),
          dynamic_values(f.stamp_cursor[1]),
          sources(f.sources),
          solution(f.solution),
          outputs(f.outputs) {}
    uint8_t flag;
    double*& values;
    double*& dynamic_values;
    const double* sources;
    const double* solution;
    double*& outputs;
};

struct single_time_domain_evaluation : evaluation_record {
    explicit single_time_domain_evaluation(single_point_frame& f)
        : flag(f.flag),
          values(f.stamp_cursor[0]),
          unknown_derivatives(f.stamp_cursor[2]),
          node_derivatives(f.stamp_cursor[3]),
          dynamic_values(f.stamp_cursor[1]),
          dynamic_unknown_derivatives(f.stamp_cursor[4]),
          dynamic_node_derivatives(f.stamp_cursor[5]),
          sources(f.sources),
          solution(f.solution),
          outputs(f.outputs) {}
    uint8_t flag;
    double*& values;
    double*& unknown_derivatives;
    double*& node_derivatives;
    double*& dynamic_values;
    double*& dynamic_unknown_derivatives;
    double*& dynamic_node_derivatives;
    const double* sources;
    const double* solution;
    double*& outputs;
};

struct pseudo_transient_evaluation : single_time_domain_evaluation, no_diff_t_evaluation {
    explicit pseudo_transient_evaluation(single_point_frame& f)
        : single_time_domain_evaluation(f), no_diff_t_evaluation(f) {}
};

struct multiple_time_domain_evaluation : evaluation_record {
    explicit multiple_time_domain_evaluation(multi_point_frame& f)
        : flag(f.flag),
          values(f.stamp_cursor[0]),
          unknown_derivatives(f.stamp_cursor[2]),
          node_derivatives(f.stamp_cursor[3]),
          dynamic_values(f.stamp_cursor[1]),
          dynamic_unknown_derivatives(f.stamp_cursor[4]),
          dynamic_node_derivatives(f.stamp_cursor[5]),
          sources(f.sources),
          solution(f.solution),
          outputs(f.outputs),
          point_count(f.point_count) {}
    uint8_t flag;
    double**& values;
    double**& unknown_derivatives;
    double**& node_derivatives;
    double**& dynamic_values;
    double**& dynamic_unknown_derivatives;
    double**& dynamic_node_derivatives;
    const double* const* sources;
    const double* const* solution;
    double*& outputs;
    uint32_t point_count;
};

struct single_jn_evaluation : evaluation_record {
    explicit single_jn_evaluation(single_point_frame& f)
        : flag(f.flag), jn_values(f.stamp_cursor[6]), sources(f.sources), solution(f.solution), outputs(f.outputs) {}
    uint8_t flag;
    double*& jn_values;
    const double* sources;
    const double* solution;
    double*& outputs;
};

struct multiple_jn_evaluation : evaluation_record {
    explicit multiple_jn_evaluation(multi_point_frame& f)
        : flag(f.flag),
          jn_values(f.stamp_cursor[6]),
          sources(f.sources),
          solution(f.solution),
          outputs(f.outputs),
          point_count(f.point_count) {}
    uint8_t flag;
    double**& jn_values;
    const double* const* sources;
    const double* const* solution;
    double*& outputs;
    uint32_t point_count;
};

struct no_diff_t_output_evaluation : evaluation_record {
    explicit no_diff_t_output_evaluation(single_point_frame& f)
        : sources(f.sources), solution(f.solution), outputs(f.outputs) {}
    const double* sources;
    const double* solution;
    double*& outputs;
};

struct time_domain_output_evaluation : evaluation_record {
    explicit time_domain_output_evaluation(single_point_frame& f)
        : sources(f.sources), solution(f.solution), outputs(f.outputs) {}
    uint64_t unset = 0;  // a field the host never reads
    const double* sources;
    const double* solution;
    double*& outputs;
};

}  // namespace korvi
