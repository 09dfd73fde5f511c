#pragma once

#include "framework/shared_answer.hpp"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace qj {

// Answers one call of a page, exactly once, from any thread. The text is
// already JSON: results are written by nlohmann (keys in byte order), errors
// by error_to_json_text (fixed key order), plain failures as a JSON string.
class Responder {
public:
    virtual ~Responder() = default;
    virtual void resolve_json(std::string json_text) = 0;
    virtual void reject_json(std::string json_text) = 0;
    // A result that is a text: the bridge hands a large one to the page as
    // it is, without writing it as a JSON string for the page to parse back.
    virtual void resolve_text(std::string text);
    // A result already in shared memory (framework/shared_answer.hpp): JSON,
    // or with `is_text` a text. The bridge hands a large one to the page as
    // it is; every other responder reads it back.
    virtual void resolve_shared(SharedAnswer answer, bool is_text);

    void resolve(nlohmann::json const& value);
    void reject_text(std::string const& text);
};

// One command call from a page: the name, its named arguments, the label of
// the window whose page made it, and the means to answer it.
struct Invocation {
    std::string command;
    nlohmann::json args;
    std::string window_label;
    std::unique_ptr<Responder> responder;
};

std::string dump_json(nlohmann::json const& value);

}
