#pragma once
// Process-unique property identifiers. The grid layout recognises the
// properties a widget is added with by comparing these identifiers.

#include <vector>

namespace kv {

class property {
public:
    property();
    property(const property&) = default;
    property& operator=(const property&) = default;
    virtual ~property() = default;

    int id() const { return id_; }

    // Appends this property to the list: (a, (b, make_property_vector()))
    // gives b, a.
    std::vector<property*> operator,(std::vector<property*> list);

private:
    int id_;
};

bool operator==(property* a, property b);

// A property that carries values of type T (N of them); T = void for a flag.
template <typename T, int N>
class property_type : public property {};

std::vector<property*> make_property_vector();
std::vector<property*> _convert_to_property_vector(property_type<void, 1>& p);
std::vector<property*> _convert_to_property_vector(std::vector<property*> list);

}  // namespace kv
