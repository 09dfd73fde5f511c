#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qj {

// The plain members at the end of an answer that is a JSON object, as an
// object of their own: the members after its last array or object value whose
// values are texts, numbers, true, false or null, in their order, written as
// they stand. A large answer's reply carries them ahead of the answer, so
// that a page reading a list in pages asks for the next page with the cursor
// while this one is still being made into values. Read from the end, so the
// cost does not grow with the answer. Nothing when `json` is not an object,
// when its last member is not plain, or when its last member alone is longer
// than `limit`; members before one that would pass `limit` are left out.
std::optional<std::string> answer_head(std::string_view json, size_t limit = 4096);

}
