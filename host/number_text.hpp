// Numbers in the host's messages, written as the advice component writes them.
#pragma once

#include "korvi_client/number_text.hpp"

namespace korvi_host {

using korvi::client::at_least_text;
using korvi::client::at_most_text;
using korvi::client::number_text;

}  // namespace korvi_host
