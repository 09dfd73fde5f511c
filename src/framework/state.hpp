#pragma once

#include <cassert>
#include <cstdlib>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace qj {

// The framework's store of managed values: each type at most once, created at
// start-up and alive until the application ends.
class StateStore {
public:
    template<typename T>
    void manage(std::unique_ptr<T> value)
    {
        auto [entry, inserted] = m_values.try_emplace(std::type_index(typeid(T)), Holder(value.get(), &destroy<T>));
        // A second value of one type would be dropped while its users hold it.
        if (!inserted)
            std::abort();
        value.release();
        (void)entry;
    }

    template<typename T>
    T& get() const
    {
        auto found = m_values.find(std::type_index(typeid(T)));
        assert(found != m_values.end() && "the value was managed at start-up");
        return *static_cast<T*>(found->second.get());
    }

    template<typename T>
    T* try_get() const
    {
        auto found = m_values.find(std::type_index(typeid(T)));
        return found == m_values.end() ? nullptr : static_cast<T*>(found->second.get());
    }

private:
    using Holder = std::unique_ptr<void, void (*)(void*)>;
    template<typename T>
    static void destroy(void* value)
    {
        delete static_cast<T*>(value);
    }
    std::unordered_map<std::type_index, Holder> m_values;
};

}
