#pragma once
// Process-wide typed key-value stores, one mutex per value type.

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace kv {

template <typename Key, typename V, typename Map = std::map<Key, V>>
class global_storage {
public:
    static std::mutex& lock() {
        static std::mutex m;
        return m;
    }
    static Map& data() {
        static Map d;
        return d;
    }

    static V get(const Key& key, V default_value) {
        std::lock_guard<std::mutex> guard(lock());
        const auto it = data().find(key);
        if (it == data().end()) return default_value;
        return it->second;
    }

    // Stores only when the key is absent; a present value stays.
    static void set(const Key& key, V value) {
        std::lock_guard<std::mutex> guard(lock());
        data().emplace(key, std::move(value));
    }

    static void erase(const Key& key) {
        std::lock_guard<std::mutex> guard(lock());
        data().erase(key);
    }
};

// The number of workers of the row-parallel passes.
inline int worker_count() {
    const int hw = static_cast<int>(std::thread::hardware_concurrency());
    const int n = global_storage<std::string, int>::get("custom_core_count", hw > 0 ? hw : 1);
    return n > 0 ? n : 1;
}

}  // namespace kv
