#pragma once
// Process-unique property identifiers. The grid layout recognises the
// properties a widget is added with by comparing these identifiers.

#include <array>
#include <memory>
#include <type_traits>
#include <vector>

namespace kv {

class property {
public:
    property();
    property(const property&) = default;
    property& operator=(const property&) = default;
    virtual ~property() = default;

    int id() const { return id_; }

    // A copy with the same identifier and, for a valued property, its values;
    // lists that outlive the statement that built them hold such copies.
    virtual std::unique_ptr<property> clone() const { return std::make_unique<property>(*this); }

    // Appends this property to the list: (a, (b, make_property_vector()))
    // gives b, a.
    std::vector<property*> operator,(std::vector<property*> list);

private:
    int id_;
};

bool operator==(property* a, property b);

// A property that carries values of type T (N of them); T = void for a flag.
// Writing values stores them here and yields a copy that carries them, so an
// entry keeps the values it was written with even when the same property is
// written again before the entry is read.
template <typename T, int N>
class property_type : public property {
public:
    property_type() = default;
    property_type(const property_type&) = default;

    property_type operator=(const std::array<T, N>& v) {
        values = v;
        return *this;
    }
    template <int M = N, typename = std::enable_if_t<M == 1>>
    property_type operator=(const T& v) {
        values[0] = v;
        return *this;
    }

    const T& value(int i = 0) const { return values[i]; }
    std::unique_ptr<property> clone() const override { return std::make_unique<property_type>(*this); }

    std::array<T, N> values{};
};

template <>
class property_type<void, 1> : public property {
public:
    std::unique_ptr<property> clone() const override { return std::make_unique<property_type>(*this); }
};

std::vector<property*> make_property_vector();
std::vector<property*> _convert_to_property_vector(property_type<void, 1>& p);
std::vector<property*> _convert_to_property_vector(std::vector<property*> list);

}  // namespace kv
