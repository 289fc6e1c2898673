#include "models/iq_sources/iq_source_model.hpp"

namespace korvi {

const evaluation_table& iq_evaluation() {
    // Their electrical behaviour is the host source's: they offer no kind.
    static constexpr evaluation_table table = evaluation_table::none_offered();
    return table;
}

}  // namespace korvi
