#pragma once

#include "framework/expected.hpp"
#include "framework/invocation.hpp"

#include <asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace qj {

class Application;

// What a command answers: a JSON result, or a rejection already in its JSON
// form (the error value's object, or a plain text as a JSON string).
struct Reply {
    bool ok = true;
    std::string json_text = "null";
    // The result is the text held in json_text as it is, not JSON.
    bool is_text = false;
    // A result already in shared memory, in place of json_text.
    std::shared_ptr<SharedAnswer> shared;

    static Reply value(nlohmann::json const& result);
    static Reply shared_answer(SharedAnswer answer, bool is_text)
    {
        return {true, {}, is_text, std::make_shared<SharedAnswer>(std::move(answer))};
    }
    static Reply text(std::string result) { return {true, std::move(result), true}; }
    static Reply null() { return {}; }
    static Reply rejection_text(std::string const& text);   // a plain JSON string
    static Reply rejection_json(std::string json_text) { return {false, std::move(json_text)}; }

    // Moves the text on: a large answer is never copied on its way to the page.
    void send_to(Responder& responder) &&;
};

// The page's arguments of one call and the window that made it.
struct CommandCall {
    std::string command;
    nlohmann::json args;
    std::string window_label;
};

// Argument kinds. A missing key or a JSON null for a required text, or a value
// of the wrong JSON type, is a bad argument; optional kinds read missing and
// null alike.
struct Text {
    char const* key;
    using type = std::string;
};
struct OptionalText {
    char const* key;
    using type = std::optional<std::string>;
};
struct Json {   // required: the key must be present, null is a value
    char const* key;
    using type = nlohmann::json;
};
struct OptionalJson {
    char const* key;
    using type = std::optional<nlohmann::json>;
};
struct Bytes {   // an array of integers 0-255
    char const* key;
    using type = std::vector<uint8_t>;
};

std::string bad_argument_text(std::string_view command, std::string_view key, std::string_view reason);

Expected<std::string, std::string> decode_argument(CommandCall const& call, Text kind);
Expected<std::optional<std::string>, std::string> decode_argument(CommandCall const& call, OptionalText kind);
Expected<nlohmann::json, std::string> decode_argument(CommandCall const& call, Json kind);
Expected<std::optional<nlohmann::json>, std::string> decode_argument(CommandCall const& call, OptionalJson kind);
Expected<std::vector<uint8_t>, std::string> decode_argument(CommandCall const& call, Bytes kind);

// Decodes the arguments in order; the first bad one ends the decoding and its
// text names the command and the argument.
template<typename... Kinds>
Expected<std::tuple<typename Kinds::type...>, std::string> decode_arguments(CommandCall const& call, Kinds... kinds)
{
    std::tuple<typename Kinds::type...> values;
    std::optional<std::string> failure;
    auto decode_one = [&](auto kind, auto& slot) {
        if (failure)
            return;
        auto decoded = decode_argument(call, kind);
        if (!decoded)
            failure = std::move(decoded).error();
        else
            slot = std::move(decoded).value();
    };
    [&]<size_t... Index>(std::index_sequence<Index...>) {
        (decode_one(kinds, std::get<Index>(values)), ...);
    }(std::index_sequence_for<Kinds...>());
    if (failure)
        return unexpected(std::move(*failure));
    return values;
}

using MainCommand = std::function<Reply(Application&, CommandCall const&)>;
using TaskCommand = std::function<asio::awaitable<Reply>(Application&, CommandCall)>;
// A command started on the thread that received the call, answering through
// the responder itself, from whatever thread its work ends on: for the calls
// a page makes most, where a hop to a runtime worker and back would cost
// more than the work.
using DirectCommand = std::function<void(Application&, CommandCall, std::unique_ptr<Responder>)>;

// The commands a subsystem contributes to the router.
struct CommandTable {
    std::map<std::string, MainCommand, std::less<>> main_thread;
    std::map<std::string, TaskCommand, std::less<>> tasks;
    std::map<std::string, DirectCommand, std::less<>> direct;
};

}
