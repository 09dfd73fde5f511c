/*
 * Carries either a result or an error through one return type. A function returns a plain value or
 * unexpected(error), and the converting constructors build the matching state. Callers test the
 * result before taking either side, since value() and error() assert that they fit the state. The
 * void form keeps a flag in place of a value.
 */
#pragma once

#include <cassert>
#include <type_traits>
#include <utility>
#include <variant>

namespace qj {

// A value or an error, until the standard library's expected is ours to use.
// Fallible functions return it and callers pass errors up by early return.
template<typename E>
struct Unexpected {
    E error;
};

// Decaying makes the wrapper own its error: unexpected("x") holds a char const*, which Expected
// then converts to its own E.
template<typename E>
Unexpected<std::decay_t<E>> unexpected(E&& error)
{
    return {std::forward<E>(error)};
}

template<typename T, typename E>
class [[nodiscard]] Expected {
public:
    Expected(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    template<typename G>
    Expected(Unexpected<G> error) : m_state(std::in_place_index<1>, E(std::move(error.error)))
    {
    }
    // Lets a function return something T can be built from, such as a string literal for
    // std::string. T itself is excluded and takes the by-value constructor.
    template<typename U, typename = std::enable_if_t<std::is_constructible_v<T, U&&> && !std::is_same_v<std::decay_t<U>, T>>>
    Expected(U&& value) : m_state(std::in_place_index<0>, T(std::forward<U>(value)))
    {
    }

    bool has_value() const { return m_state.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() &
    {
        assert(has_value());
        return std::get<0>(m_state);
    }
    T const& value() const&
    {
        assert(has_value());
        return std::get<0>(m_state);
    }
    // Moving the value out doesn't change the state: has_value() stays true over a moved-from
    // value.
    T&& value() &&
    {
        assert(has_value());
        return std::get<0>(std::move(m_state));
    }
    T& operator*() & { return value(); }
    T const& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    T const* operator->() const { return &value(); }

    E& error() &
    {
        assert(!has_value());
        return std::get<1>(m_state);
    }
    E const& error() const&
    {
        assert(!has_value());
        return std::get<1>(m_state);
    }
    E&& error() &&
    {
        assert(!has_value());
        return std::get<1>(std::move(m_state));
    }

private:
    // Reached by index, not by type, because T and E may be the same, as in Expected<std::string,
    // std::string>.
    std::variant<T, E> m_state;
};

// Expected<void, E>: success carries nothing.
struct Ok {
};

template<typename E>
class [[nodiscard]] Expected<void, E> {
public:
    Expected() = default;
    Expected(Ok) {}
    template<typename G>
    Expected(Unexpected<G> error) : m_error(E(std::move(error.error))), m_failed(true)
    {
    }

    bool has_value() const { return !m_failed; }
    explicit operator bool() const { return has_value(); }
    E& error() &
    {
        assert(m_failed);
        return m_error;
    }
    E const& error() const&
    {
        assert(m_failed);
        return m_error;
    }
    E&& error() &&
    {
        assert(m_failed);
        return std::move(m_error);
    }

private:
    // Exists on success too, so E needs a default constructor; m_failed alone tells the outcomes
    // apart.
    E m_error {};
    bool m_failed = false;
};

}
