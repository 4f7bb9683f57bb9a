/*
 * Gives each property a process-wide identifier from an atomic counter and builds the pointer
 * lists that comma chains produce; equality compares identifiers alone.
 */
#include "kv/property.h"

#include <atomic>

namespace {
// Identifiers in construction order, starting at 0.
std::atomic<int> type_counter{0};
}  // namespace

namespace kv {

property::property() : id_(type_counter.fetch_add(1)) {}

std::vector<property*> property::operator,(std::vector<property*> list) {
    list.push_back(this);
    return list;
}

// Only identifiers count, so a copy equals its original.
bool operator==(property* a, property b) {
    return a->id() == b.id();
}

std::vector<property*> make_property_vector() {
    return {};
}

std::vector<property*> _convert_to_property_vector(property_type<void, 1>& p) {
    return {&p};
}

std::vector<property*> _convert_to_property_vector(std::vector<property*> list) {
    return list;
}

}  // namespace kv
