/*
 * Checks the exact text an error is written as, and how an operating system error becomes an
 * AppError. Table rows come from the error helpers or are filled in by hand; error_to_json_text
 * writes each one and the result is compared as a whole string, so key order and escaping count as
 * much as the values.
 */
#include "framework/app_error.hpp"

#include <gtest/gtest.h>

namespace qj {
namespace {

// The name becomes the end of the test's own name, so googletest needs it unique and made of
// letters, digits and underscores.
struct JsonFormCase {
    char const* name;
    AppError error;
    char const* json;
};

class ErrorJsonForm : public ::testing::TestWithParam<JsonFormCase> {};

TEST_P(ErrorJsonForm, KeysStandInTheirFixedOrder)
{
    EXPECT_EQ(error_to_json_text(GetParam().error), GetParam().json);
}

// A duplicate that is present but null is still written as "duplicateOf":null, while an error
// without one leaves the key out. The byte 0xFF can't stand in UTF-8, so it comes out as the
// replacement character, the three bytes EF BF BD, and the rest of the message survives.
INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorJsonForm,
    ::testing::Values(
        JsonFormCase {"status_zero_still_written", app_error("offline", "The case folder isn't reachable."),
                      R"({"status":0,"code":"offline","message":"The case folder isn't reachable."})"},
        JsonFormCase {"duplicate_of_null", AppError {409, "duplicate", "Already there.", nlohmann::json(nullptr)},
                      R"({"status":409,"code":"duplicate","message":"Already there.","duplicateOf":null})"},
        JsonFormCase {"duplicate_of_object", AppError {409, "duplicate", "x", nlohmann::json {{"id", "e1"}}},
                      R"({"status":409,"code":"duplicate","message":"x","duplicateOf":{"id":"e1"}})"},
        JsonFormCase {"quotes_escaped", app_error_owned(0, "file", "A \"quoted\" name"),
                      R"({"status":0,"code":"file","message":"A \"quoted\" name"})"},
        JsonFormCase {"invalid_utf8_replaced", app_error_owned(0, "drive", std::string("bad \xff byte")),
                      "{\"status\":0,\"code\":\"drive\",\"message\":\"bad \xEF\xBF\xBD byte\"}"}),
    [](auto const& info) { return std::string(info.param.name); });

TEST(IoAppError, KeepsTheSystemWordingAndNumber)
{
    auto error = io_app_error("file", std::error_code(EACCES, std::system_category()));
    EXPECT_EQ(error.status, 0);
    EXPECT_EQ(error.code, "file");
    EXPECT_EQ(error.message, "Permission denied (os error 13)");
    EXPECT_FALSE(error.duplicate_of.has_value());
}

}
}
