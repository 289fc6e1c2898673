#include "models/iq_sources/iq_source_model.hpp"

namespace korvi {

const evaluation_table& iq_evaluation() {
    static constexpr evaluation_table table{
        {&no_evaluation, &no_evaluation, &no_evaluation, &no_evaluation, &no_evaluation, &no_evaluation, &no_evaluation,
         &no_evaluation, &no_evaluation, &no_evaluation, &no_evaluation, &no_evaluation, &no_evaluation, &no_evaluation,
         &no_evaluation, &no_evaluation},
        {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
    };
    return table;
}

}  // namespace korvi
