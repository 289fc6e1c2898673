/*
 * Defines the base destructor and the reserved virtual operations, which answer 0 unless a
 * subclass overrides them.
 */
#include "korvi/device_batch_base.hpp"

namespace korvi {

device_batch_base::~device_batch_base() = default;
uint32_t device_batch_base::reserved_a() const { return 0; }
uint32_t device_batch_base::reserved_b() const { return 0; }
uint32_t device_batch_base::reserved_c() const { return 0; }

}  // namespace korvi
