// A host built against these classes calls their operations by virtual-table position, so each
// interface keeps its documented order: the destructor first, then every operation in turn.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "korvi/device_batch_base.hpp"
#include "korvi/parameters/parameter_modifier.hpp"
#include "korvi/parameters/parameter_reader.hpp"
#include "korvi/topology.hpp"

namespace korvi_test {
namespace {

// Under the Itanium C++ ABI (g++ and clang on x86-64) a pointer to a virtual member holds one more
// than the byte offset of its slot in the virtual table; the destructor takes slots 0 and 1.
template <class Member>
std::uintptr_t slot_of(Member member) {
    // Mirrors the two words of a pointer to a member function. Only the first is examined.
    struct representation {
        std::uintptr_t pointer_or_offset;
        std::ptrdiff_t this_adjustment;
    };
    // Guards the copy below, which would read or leave out bytes if the sizes differed.
    static_assert(sizeof(Member) == sizeof(representation));
    representation r{};
    // Copies the bytes because the language offers no cast from a member pointer to an integer.
    std::memcpy(&r, &member, sizeof r);
    // A non-virtual member holds the function's address here, which normally is aligned and leaves
    // no remainder of 1. EXPECT is used since ASSERT cannot return from a function with a result.
    EXPECT_EQ(r.pointer_or_offset % sizeof(void*), 1u) << "not a virtual member";
    // With 8-byte pointers a stored 17 means byte offset 16, hence slot 2, the first after the
    // destructor.
    return (r.pointer_or_offset - 1) / sizeof(void*);
}

// The slots of the operations listed in their documented order: 2, 3, 4, ...
std::vector<std::uintptr_t> consecutive_after_destructor(size_t count) {
    std::vector<std::uintptr_t> slots(count);
    for (size_t i = 0; i < count; ++i) slots[i] = 2 + i;
    return slots;
}

// Each operation has its own signature and so its own pointer type, which is why the list is a
// parameter pack.
template <class... Members>
void expect_documented_order(Members... members) {
    // A braced list is evaluated from left to right, so slots keep the order of the arguments.
    const std::vector<std::uintptr_t> slots{slot_of(members)...};
    // Inserting an operation shifts the slot of each later one, and swapping two shows as two
    // wrong numbers. An operation added at the end is checked only once it is listed in its test.
    EXPECT_EQ(slots, consecutive_after_destructor(sizeof...(members)));
}

// Twelve operations, slots 2 to 13, with each begin directly before its end.
TEST(VirtualOrder, StampOperations) {
    using S = korvi::stamp_descriptor_base;
    expect_documented_order(&S::num_rows, &S::num_entries, &S::num_columns, &S::num_groups, &S::groups_begin,
                            &S::groups_end, &S::row_starts_begin, &S::row_starts_end, &S::columns_begin,
                            &S::columns_end, &S::entry_codes_begin, &S::entry_codes_end);
}

// The number in a constant's name is its slot: 23 operations precede constant_25, and 2 + 23 = 25.
TEST(VirtualOrder, TopologyOperations) {
    using T = korvi::topology_base;
    expect_documented_order(&T::header_count, &T::num_unknowns, &T::num_sources, &T::num_nodes, &T::num_equations,
                            &T::count_kind3, &T::count_kind4, &T::num_parameters, &T::num_outputs, &T::count_kind7,
                            &T::unknown_code, &T::unknown_name, &T::source_name, &T::equation_name, &T::tolerance_name,
                            &T::node_name, &T::name_kind3, &T::name_kind4, &T::parameter_name, &T::output_name,
                            &T::name_kind7, &T::find_unknown, &T::find_output, &T::constant_25, &T::constant_26,
                            &T::constant_27, &T::constant_28, &T::constant_29, &T::constant_30, &T::constant_31,
                            &T::constant_32, &T::constant_33, &T::constant_34, &T::unknown_terminals, &T::stamp_at);
}

// The reserved operations hold slots 2, 20 and 26. Removing one of the first two would move the
// operations after it.
TEST(VirtualOrder, DeviceBatchOperations) {
    using B = korvi::device_batch_base;
    expect_documented_order(&B::reserved_a, &B::get_topology, &B::num_instances, &B::preferred_evaluation_kind,
                            &B::new_model, &B::new_instance, &B::modify_model, &B::modify_instance, &B::read_model,
                            &B::read_instance, &B::instance_ordinal, &B::detach_instance, &B::delete_instance,
                            &B::delete_model, &B::notify, &B::get_evaluation_routine, &B::instance_less,
                            &B::set_host_callback, &B::reserved_b, &B::dump_instance, &B::request_output,
                            &B::cancel_output, &B::clear_output_requests, &B::model_type_name, &B::reserved_c);
}

// no_operation has to stay in the list as the holder of slot 8, so that set_text_vector_element
// remains at 9.
TEST(VirtualOrder, ParameterModifierOperations) {
    using P = korvi::parameter_modifier_base;
    expect_documented_order(&P::set_real, &P::set_integer, &P::set_text, &P::set_inherited, &P::set_bool,
                            &P::set_vector_element, &P::no_operation, &P::set_text_vector_element, &P::resize_vector,
                            &P::set_unsupported_kind, &P::commit_model, &P::commit_instance, &P::is_instance_modifier,
                            &P::is_modifying_existing, &P::set_setup_argument, &P::has_parameter, &P::set_name,
                            &P::last_result, &P::batch);
}

// Here the number in a name counts from 0 after the destructor, so no_query_1 sits in slot 3.
// These entries keep the three get operations at slots 2, 4 and 6.
TEST(VirtualOrder, ParameterReaderOperations) {
    using Q = korvi::parameter_reader_base;
    expect_documented_order(&Q::get_real, &Q::no_query_1, &Q::get_text, &Q::no_query_3, &Q::get_vector_element,
                            &Q::no_query_5, &Q::no_query_6);
}

}  // namespace
}  // namespace korvi_test
