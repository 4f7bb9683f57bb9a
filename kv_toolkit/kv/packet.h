#pragma once
// A typed container of numbers and strings with a compact tagged binary form.

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class packet {
public:
    packet() = default;
    explicit packet(std::string data);
    ~packet();

    // Replaces the content with what the bytes hold. Never fails: unknown
    // bytes are skipped, and a record that claims more bytes than are left
    // ends the reading without taking anything from it.
    void deserialize(std::string data);
    std::string serialize(bool singles_only) const;
    std::string to_hex() const;
    std::string describe(bool skip_long_strings, bool without_hex) const;
    uint32_t count_elements() const;

    std::vector<int8_t> i8;
    std::vector<uint8_t> u8;
    std::vector<int16_t> i16;
    std::vector<uint16_t> u16;
    std::vector<int32_t> i32;
    std::vector<uint32_t> u32;
    std::vector<int64_t> i64;
    std::vector<uint64_t> u64;
    std::vector<float> f32;
    std::vector<double> f64;
    std::vector<std::string> strings;
};

}  // namespace kv
