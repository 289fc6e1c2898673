/*
 * Gives the reader interface its out-of-line destructor and four queries that answer false, which
 * parameter_reader inherits without overriding them.
 */
#include "korvi/parameters/parameter_reader.hpp"

namespace korvi {

parameter_reader_base::~parameter_reader_base() = default;
bool parameter_reader_base::no_query_1() const { return false; }
bool parameter_reader_base::no_query_3() const { return false; }
bool parameter_reader_base::no_query_5() const { return false; }
bool parameter_reader_base::no_query_6() const { return false; }

}  // namespace korvi
