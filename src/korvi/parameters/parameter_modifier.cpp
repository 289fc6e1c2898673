/*
 * Supplies the modifier interface's default answers: an unsupported kind is refused and both
 * commits yield KORVI_NONE, so the model modifier overrides only commit_model and the instance
 * modifier only commit_instance.
 */
#include "korvi/parameters/parameter_modifier.hpp"

namespace korvi {

parameter_modifier_base::~parameter_modifier_base() = default;
bool parameter_modifier_base::no_operation() { return false; }
int32_t parameter_modifier_base::set_unsupported_kind(const char*, void*, uint32_t) { return status_refused; }
uint32_t parameter_modifier_base::commit_model() { return KORVI_NONE; }
uint32_t parameter_modifier_base::commit_instance() { return KORVI_NONE; }
bool parameter_modifier_base::set_setup_argument(uint32_t) { return false; }
uint32_t parameter_modifier_base::has_parameter(const char*) const { return 0; }
uint32_t parameter_modifier_base::last_result() const { return result_; }

}  // namespace korvi
