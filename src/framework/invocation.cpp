#include "framework/invocation.hpp"

namespace qj {

std::string dump_json(nlohmann::json const& value)
{
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void Responder::resolve(nlohmann::json const& value) { resolve_json(dump_json(value)); }

void Responder::reject_text(std::string const& text) { reject_json(dump_json(text)); }

void Responder::resolve_text(std::string text) { resolve_json(dump_json(text)); }

}
