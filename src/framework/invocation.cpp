/*
 * Brings values, texts and shared memory down to JSON text, which by default ends in the
 * subclass's resolve_json or reject_json.
 */
#include "framework/invocation.hpp"

namespace qj {

std::string dump_json(nlohmann::json const& value)
{
    // Bytes that are not UTF-8 come out as U+FFFD; nlohmann's default handler would throw instead.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void Responder::resolve(nlohmann::json const& value) { resolve_json(dump_json(value)); }

void Responder::reject_text(std::string const& text) { reject_json(dump_json(text)); }

void Responder::resolve_text(std::string text) { resolve_json(dump_json(text)); }

void Responder::resolve_shared(SharedAnswer answer, bool is_text)
{
    auto size = sealed_answer_size(answer.get());
    std::string bytes(size.value_or(0), '\0');
    // Without a size the read is skipped; either failure still answers the call, with a rejection.
    if (!size || !read_shared_answer(answer.get(), std::as_writable_bytes(std::span<char>(bytes)))) {
        reject_text("The answer was cut off on its way.");
        return;
    }
    if (is_text)
        resolve_text(std::move(bytes));
    else
        resolve_json(std::move(bytes));
}

}
