/*
 * Supplies the routine that does nothing and the rule that picks one of two evaluation kinds by
 * rank.
 */
#include "korvi/evaluation.hpp"

namespace korvi {

evaluation_record::~evaluation_record() = default;

void no_evaluation(void*, void*, const uint32_t*) {}

uint32_t choose_evaluation_kind(const std::array<int32_t, num_evaluation_kinds>& ranks, uint32_t a, uint32_t b) {
    // A kind beyond the table counts as not offered, which also keeps the array access in range.
    const int32_t rank_a = a < num_evaluation_kinds ? ranks[a] : rank_not_offered;
    const int32_t rank_b = b < num_evaluation_kinds ? ranks[b] : rank_not_offered;
    if (rank_a == rank_not_offered) return rank_b == rank_not_offered ? no_evaluation_kind : b;
    if (rank_b == rank_not_offered) return a;
    // With ranks 2 for a and 1 for b, b is chosen.
    return rank_b < rank_a ? b : a;
}

}  // namespace korvi
