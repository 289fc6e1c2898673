/*
 * Defines the destructors of the two interfaces hosts call through.
 */
#include "korvi/topology.hpp"

namespace korvi {

stamp_descriptor_base::~stamp_descriptor_base() = default;
topology_base::~topology_base() = default;

}  // namespace korvi
