/*
 * Turns the JSON arguments of a call into typed C++ values and passes a command's answer on to its
 * responder. The argument kind picks the decode_argument overload, which looks its key up through
 * find_key and returns either the typed value or a text built by bad_argument_text. Decoding only
 * reads the call, so its order matters only for which error is met first. Sending uses a Reply up,
 * because send_to moves its content out.
 */
#include "framework/commands.hpp"

namespace qj {

Reply Reply::value(nlohmann::json const& result) { return {true, dump_json(result)}; }

Reply Reply::rejection_text(std::string const& text) { return {false, dump_json(text)}; }

// The shared result is tested first because shared_answer leaves json_text empty and its is_text
// describes the shared bytes instead. A reply that isn't ok goes to reject_json whatever the other
// two fields hold.
void Reply::send_to(Responder& responder) &&
{
    if (ok && shared)
        responder.resolve_shared(std::move(*shared), is_text);
    else if (ok && is_text)
        responder.resolve_text(std::move(json_text));
    else if (ok)
        responder.resolve_json(std::move(json_text));
    else
        responder.reject_json(std::move(json_text));
}

std::string bad_argument_text(std::string_view command, std::string_view key, std::string_view reason)
{
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

namespace {

// The pointer leads into call.args, so it holds only while the call lives unchanged. Null means
// the key is absent or args isn't an object; a key holding JSON null still gives a pointer.
nlohmann::json const* find_key(CommandCall const& call, char const* key)
{
    if (!call.args.is_object())
        return nullptr;
    auto found = call.args.find(key);
    return found == call.args.end() ? nullptr : &*found;
}

std::string type_name(nlohmann::json const& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::null:
        return "null";
    case nlohmann::json::value_t::boolean:
        return "boolean";
    case nlohmann::json::value_t::string:
        return "string";
    case nlohmann::json::value_t::array:
        return "array";
    case nlohmann::json::value_t::object:
        return "object";
    // Signed, unsigned and floating-point values are separate types in the library and all land
    // here.
    default:
        return "number";
    }
}

// Tells apart the two cases for which find_key returns null; call it only after that.
std::string missing_reason(CommandCall const& call, char const* key)
{
    return call.args.is_object() ? std::string("missing required key ") + key : "the arguments are not an object";
}

}

Expected<std::string, std::string> decode_argument(CommandCall const& call, Text kind)
{
    auto const* value = find_key(call, kind.key);
    if (!value)
        return unexpected(bad_argument_text(call.command, kind.key, missing_reason(call, kind.key)));
    if (!value->is_string())
        return unexpected(bad_argument_text(call.command, kind.key, "invalid type: " + type_name(*value) + ", expected a string"));
    return value->get<std::string>();
}

Expected<std::optional<std::string>, std::string> decode_argument(CommandCall const& call, OptionalText kind)
{
    auto const* value = find_key(call, kind.key);
    // Arguments that aren't an object count as absent too, so the call still succeeds here with
    // nothing.
    if (!value || value->is_null())
        return std::optional<std::string>();
    if (!value->is_string())
        return unexpected(bad_argument_text(call.command, kind.key, "invalid type: " + type_name(*value) + ", expected a string"));
    return std::optional<std::string>(value->get<std::string>());
}

Expected<nlohmann::json, std::string> decode_argument(CommandCall const& call, Json kind)
{
    auto const* value = find_key(call, kind.key);
    if (!value)
        return unexpected(bad_argument_text(call.command, kind.key, missing_reason(call, kind.key)));
    return *value;
}

Expected<std::optional<nlohmann::json>, std::string> decode_argument(CommandCall const& call, OptionalJson kind)
{
    auto const* value = find_key(call, kind.key);
    if (!value || value->is_null())
        return std::optional<nlohmann::json>();
    return std::optional<nlohmann::json>(*value);
}

Expected<std::vector<uint8_t>, std::string> decode_argument(CommandCall const& call, Bytes kind)
{
    auto const* value = find_key(call, kind.key);
    if (!value)
        return unexpected(bad_argument_text(call.command, kind.key, missing_reason(call, kind.key)));
    if (!value->is_array())
        return unexpected(bad_argument_text(call.command, kind.key, "invalid type: " + type_name(*value) + ", expected a sequence"));
    std::vector<uint8_t> bytes;
    bytes.reserve(value->size());
    for (auto const& element : *value) {
        // is_number_integer accepts signed and unsigned values but not 1.0, which is stored as
        // floating point. An unsigned value beyond int64_t turns negative when read as one:
        // 18446744073709551615 becomes -1 and is refused. One bad element drops the whole array.
        if (!element.is_number_integer() || element.get<int64_t>() < 0 || element.get<int64_t>() > 255 ||
            (element.is_number_unsigned() && element.get<uint64_t>() > 255))
            return unexpected(bad_argument_text(call.command, kind.key, "expected integers from 0 to 255"));
        bytes.push_back(static_cast<uint8_t>(element.get<int64_t>()));
    }
    return bytes;
}

}
