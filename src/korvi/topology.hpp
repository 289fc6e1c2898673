/*
 * Answers questions about a model's shape from constant tables. A topology<M, V> object gives
 * counts, names and codes by index, and its stamp_at leads on to a stamp_descriptor, which gives
 * one block's sparsity as begin and end pointers. Neither class template holds data of its own:
 * both go back to M::topology_table() at each question that depends on the model, so that table
 * and the lists it points to must outlive the pointers handed out. Absent lists and indices out of
 * range get a fixed answer (null, 0 or a miss value) instead of a failure.
 */
#pragma once
// What one instance of a model looks like to the host before any instance exists: its items (nodes,
// internal unknowns, sources, parameters, outputs) and the sparsity of the eight value blocks
// (stamps) its evaluation routines write. Each model supplies these answers as constant data in a
// topology_table; the classes below only serve them through the host's virtual interfaces.
#include <array>
#include <cstdint>
#include <cstring>

#include "korvi_models.h"

namespace korvi {

inline constexpr uint32_t num_stamps = KORVI_STAMP_COUNT;

// One stamp in row-compressed form. Lists without elements are null.
struct stamp_table {
    // The counts also bound the lists below: the descriptors compute their end pointers from them,
    // so a list that is not null must hold as many elements as its count says.
    uint32_t num_rows = 0;
    uint32_t num_entries = 0;
    uint32_t num_columns = 0;
    uint32_t num_groups = 0;
    const uint32_t* groups = nullptr;
    // Row r owns the entries from row_starts[r] up to, but not including, row_starts[r + 1]. With
    // values 0, 2, 3 there are two rows: row 0 owns entries 0 and 1, row 1 owns entry 2.
    const uint32_t* row_starts = nullptr;  // num_rows + 1 values
    // Runs parallel to entry_codes: both hold num_entries elements, and element e of each belongs
    // to the same entry.
    const uint32_t* columns = nullptr;
    const uint32_t* entry_codes = nullptr;
};

// How many items of each kind one instance has; kinds 3, 4 and 7 are always empty.
struct item_counts {
    uint32_t nodes = 0;
    uint32_t unknowns = 0;
    uint32_t sources = 0;
    uint32_t parameters = 0;
    uint32_t outputs = 0;

    // A kind outside the named ones counts as empty, so a host may ask about any number.
    constexpr uint32_t of_kind(uint32_t kind) const {
        switch (kind) {
            case KORVI_ITEM_NODES: return nodes;
            case KORVI_ITEM_UNKNOWNS: return unknowns;
            case KORVI_ITEM_SOURCES: return sources;
            case KORVI_ITEM_PARAMETERS: return parameters;
            case KORVI_ITEM_OUTPUTS: return outputs;
            default: return 0;
        }
    }
};

// The table only points to its lists and frees nothing. A model fills in what it has; a name list
// left null makes its accessor answer null for every index, even when the matching count is not
// zero.
struct topology_table {
    // These counts are the bounds the accessors check an index against, so raising one without
    // extending its lists lets a read run past their end.
    item_counts counts;
    uint32_t num_equations = 0;
    const char* const* node_names = nullptr;
    const char* const* unknown_names = nullptr;
    const char* const* source_names = nullptr;
    // The second argument of equation_name chooses the list. The index into it is checked against
    // counts.unknowns, so a list that is present needs that many names; the same holds for
    // tolerance_names.
    const char* const* equation_names[2] = {nullptr, nullptr};
    const char* const* tolerance_names = nullptr;
    const char* const* parameter_names = nullptr;
    const char* const* output_names = nullptr;
    const uint32_t* unknown_codes[2] = {nullptr, nullptr};
    const uint32_t* unknown_terminals = nullptr;  // two node indices per internal unknown, or null
    // Left at 0, a miss gives the same answer as a match on the first unknown; the two can be told
    // apart only where the model sets another value.
    uint32_t find_unknown_miss = 0;               // the answer of find_unknown when no name matches
    std::array<stamp_table, num_stamps> stamps{};
};

// The virtual operations of a stamp, in the order hosts call them by position.
class stamp_descriptor_base {
public:
    // Adding, removing or moving a virtual function shifts those after it, and a host calling by
    // position would then reach the wrong one.
    virtual ~stamp_descriptor_base();
    virtual uint32_t num_rows() const = 0;
    virtual uint32_t num_entries() const = 0;
    virtual uint32_t num_columns() const = 0;
    virtual uint32_t num_groups() const = 0;
    virtual const uint32_t* groups_begin() const = 0;
    virtual const uint32_t* groups_end() const = 0;
    virtual const uint32_t* row_starts_begin() const = 0;
    virtual const uint32_t* row_starts_end() const = 0;
    virtual const uint32_t* columns_begin() const = 0;
    virtual const uint32_t* columns_end() const = 0;
    virtual const uint32_t* entry_codes_begin() const = 0;
    virtual const uint32_t* entry_codes_end() const = 0;
};

// The virtual operations of a topology, in the order hosts call them by position.
class topology_base {
public:
    // Under the Itanium C++ ABI a virtual destructor takes two entries, 0 and 1, which makes
    // header_count entry 2 and constant_25 entry 25. The numbers in the constant names can thus be
    // used to check that the order is intact.
    virtual ~topology_base();
    virtual uint32_t header_count(uint32_t kind) const = 0;
    virtual uint32_t num_unknowns() const = 0;
    virtual uint32_t num_sources() const = 0;
    virtual uint32_t num_nodes() const = 0;
    virtual uint32_t num_equations() const = 0;
    virtual uint32_t count_kind3() const = 0;
    virtual uint32_t count_kind4() const = 0;
    virtual uint32_t num_parameters() const = 0;
    virtual uint32_t num_outputs() const = 0;
    virtual uint32_t count_kind7() const = 0;
    virtual uint32_t unknown_code(uint32_t i, uint32_t j) const = 0;
    virtual const char* unknown_name(uint32_t i) const = 0;
    virtual const char* source_name(uint32_t i) const = 0;
    virtual const char* equation_name(uint32_t i, uint32_t j) const = 0;
    virtual const char* tolerance_name(uint32_t i) const = 0;
    virtual const char* node_name(uint32_t i) const = 0;
    virtual const char* name_kind3(uint32_t i) const = 0;
    virtual const char* name_kind4(uint32_t i) const = 0;
    virtual const char* parameter_name(uint32_t i) const = 0;
    virtual const char* output_name(uint32_t i) const = 0;
    virtual const char* name_kind7(uint32_t i) const = 0;
    virtual uint32_t find_unknown(const char* name) const = 0;
    virtual uint32_t find_output(const char* name) const = 0;
    // Ten constant operations whose arguments this library never reads, named by their hook entries.
    virtual uint32_t constant_25() const = 0;
    virtual uint32_t constant_26() const = 0;
    virtual uint32_t constant_27() const = 0;
    virtual uint32_t constant_28() const = 0;
    virtual uint32_t constant_29() const = 0;
    virtual uint32_t constant_30() const = 0;
    virtual uint32_t constant_31() const = 0;
    virtual uint32_t constant_32() const = 0;
    virtual uint32_t constant_33() const = 0;
    virtual uint32_t constant_34() const = 0;
    virtual const uint32_t* unknown_terminals(uint32_t i) const = 0;
    virtual const stamp_descriptor_base* stamp_at(uint32_t k) const = 0;
};

// Stamp k of model M, variant V, served from the model's table.
template <class M, uint32_t K, uint32_t V>
class stamp_descriptor : public stamp_descriptor_base {
    // M::topology_table() has to return a reference to lasting data: were it to return a copy, the
    // reference formed here would dangle. V takes no part in the look-up, so variants of one model
    // are distinct types that serve the same data.
    static const stamp_table& table() { return M::topology_table().stamps[K]; }

public:
    uint32_t num_rows() const override { return table().num_rows; }
    uint32_t num_entries() const override { return table().num_entries; }
    uint32_t num_columns() const override { return table().num_columns; }
    uint32_t num_groups() const override { return table().num_groups; }
    const uint32_t* groups_begin() const override { return table().groups; }
    const uint32_t* groups_end() const override { return end_of(groups_begin(), num_groups()); }
    const uint32_t* row_starts_begin() const override { return table().row_starts; }
    // One more than the rows, because the last value closes the last row: 3 rows have 4 starts.
    const uint32_t* row_starts_end() const override { return end_of(row_starts_begin(), num_rows() + 1); }
    const uint32_t* columns_begin() const override { return table().columns; }
    const uint32_t* columns_end() const override { return end_of(columns_begin(), num_entries()); }
    const uint32_t* entry_codes_begin() const override { return table().entry_codes; }
    const uint32_t* entry_codes_end() const override { return end_of(entry_codes_begin(), num_entries()); }

private:
    // The null test keeps an absent list an empty range, with begin and end both null. It matters
    // most for the row starts, whose count is at least 1 even for a stamp without rows, so that
    // adding it to null would give a bogus end.
    static const uint32_t* end_of(const uint32_t* begin, uint32_t count) {
        return begin == nullptr ? nullptr : begin + count;
    }
};

template <class M, uint32_t V>
class topology final : public topology_base {
    static const topology_table& table() { return M::topology_table(); }

public:
    // Gives each stamp number its own concrete type, nested in the topology of its model and
    // variant.
    template <uint32_t K>
    class stamp final : public stamp_descriptor<M, K, V> {};

    // One shared object per model and variant, built on the first call; C++ makes that
    // initialization safe against concurrent first calls. Sharing works because the object has no
    // state to change.
    static const topology& instance() {
        static const topology the_topology;
        return the_topology;
    }

    uint32_t header_count(uint32_t kind) const override { return table().counts.of_kind(kind); }
    uint32_t num_unknowns() const override { return table().counts.unknowns; }
    uint32_t num_sources() const override { return table().counts.sources; }
    uint32_t num_nodes() const override { return table().counts.nodes; }
    uint32_t num_equations() const override { return table().num_equations; }
    uint32_t count_kind3() const override { return 0; }
    uint32_t count_kind4() const override { return 0; }
    uint32_t num_parameters() const override { return table().counts.parameters; }
    uint32_t num_outputs() const override { return table().counts.outputs; }
    uint32_t count_kind7() const override { return 0; }
    uint32_t unknown_code(uint32_t i, uint32_t j) const override {
        // j is tested before it indexes the two-element array. A 0 from this method may be a
        // stored code or mean that j, i or the list was not there.
        const uint32_t* codes = j < 2 ? table().unknown_codes[j] : nullptr;
        return codes && i < num_unknowns() ? codes[i] : 0;
    }
    const char* unknown_name(uint32_t i) const override { return name(table().unknown_names, i, num_unknowns()); }
    const char* source_name(uint32_t i) const override { return name(table().source_names, i, num_sources()); }
    const char* equation_name(uint32_t i, uint32_t j) const override {
        return j < 2 ? name(table().equation_names[j], i, num_unknowns()) : nullptr;
    }
    const char* tolerance_name(uint32_t i) const override { return name(table().tolerance_names, i, num_unknowns()); }
    const char* node_name(uint32_t i) const override { return name(table().node_names, i, num_nodes()); }
    const char* name_kind3(uint32_t) const override { return nullptr; }
    const char* name_kind4(uint32_t) const override { return nullptr; }
    const char* parameter_name(uint32_t i) const override { return name(table().parameter_names, i, num_parameters()); }
    const char* output_name(uint32_t i) const override { return name(table().output_names, i, num_outputs()); }
    const char* name_kind7(uint32_t) const override { return nullptr; }

    // Exact, case-sensitive comparison in item order.
    uint32_t find_unknown(const char* wanted) const override {
        // find answers KORVI_NONE for an unmatched name, a null name and an absent list alike, and
        // all three become the model's own miss value. find_output passes KORVI_NONE on unchanged.
        const uint32_t found = find(table().unknown_names, num_unknowns(), wanted);
        return found == KORVI_NONE ? table().find_unknown_miss : found;
    }
    uint32_t find_output(const char* wanted) const override {
        return find(table().output_names, num_outputs(), wanted);
    }

    // These ten answers are the same for every model and variant; none of them consults the table.
    uint32_t constant_25() const override { return KORVI_NONE; }
    uint32_t constant_26() const override { return 0; }
    uint32_t constant_27() const override { return KORVI_NONE; }
    uint32_t constant_28() const override { return 0; }
    uint32_t constant_29() const override { return 0; }
    uint32_t constant_30() const override { return 0; }
    uint32_t constant_31() const override { return KORVI_NONE; }
    uint32_t constant_32() const override { return 0; }
    uint32_t constant_33() const override { return KORVI_NONE; }
    uint32_t constant_34() const override { return KORVI_NONE; }

    const uint32_t* unknown_terminals(uint32_t i) const override {
        const uint32_t* pairs = table().unknown_terminals;
        // The pairs lie flat, one after the other: unknown 2 starts at element 4, and the caller
        // may read elements 4 and 5 through the pointer.
        return pairs && i < num_unknowns() ? pairs + 2 * i : nullptr;
    }

    const stamp_descriptor_base* stamp_at(uint32_t k) const override {
        // The stamp number is a template argument, so each stamp needs an object written out here
        // and a loop over k would not do. The objects are static, which keeps the returned
        // pointers valid after the call.
        static const stamp<0> s0;
        static const stamp<1> s1;
        static const stamp<2> s2;
        static const stamp<3> s3;
        static const stamp<4> s4;
        static const stamp<5> s5;
        static const stamp<6> s6;
        static const stamp<7> s7;
        // The list must be kept in step with KORVI_STAMP_COUNT: a smaller count does not compile,
        // while a larger one compiles and leaves null pointers at the end. The position in the
        // list must equal K, or a host would get another stamp's pattern.
        static const stamp_descriptor_base* const stamps[num_stamps] = {&s0, &s1, &s2, &s3, &s4, &s5, &s6, &s7};
        return k < num_stamps ? stamps[k] : nullptr;
    }

private:
    // Indices past the count answer null instead of reading past the table.
    static const char* name(const char* const* names, uint32_t i, uint32_t count) {
        // With 3 names, index 2 is the last one answered and index 3 gives null.
        return names && i < count ? names[i] : nullptr;
    }

    static uint32_t find(const char* const* names, uint32_t count, const char* wanted) {
        if (names == nullptr || wanted == nullptr) return KORVI_NONE;
        // The first match wins, so of two equal names only the lower index can be found. Each of
        // the first count names must be non-null, as strcmp reads them without a test.
        for (uint32_t i = 0; i < count; ++i)
            if (std::strcmp(names[i], wanted) == 0) return i;
        return KORVI_NONE;
    }
};

}  // namespace korvi
