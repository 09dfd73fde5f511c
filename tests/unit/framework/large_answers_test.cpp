#include "framework/large_answers.hpp"

#include "fakes/fake_application.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>

namespace qj {
namespace {

using namespace std::chrono_literals;

constexpr uintptr_t page = 1;
constexpr uintptr_t other_page = 2;

class Parked : public ::testing::Test {
protected:
    testing::FakeClock clock;
    testing::FakeRandom random;
    ParkedAnswers parked {clock, random, 30s};
};

TEST_F(Parked, GoesOnceToThePageThatAskedAndToNoOther)
{
    auto token = parked.park(page, "\"a large answer\"");
    EXPECT_EQ(parked.take(token, other_page), nullptr);
    auto body = parked.take(token, page);
    ASSERT_NE(body, nullptr) << "another page's try leaves the answer for its own";
    EXPECT_EQ(*body, "\"a large answer\"");
    EXPECT_EQ(parked.take(token, page), nullptr) << "a second read finds nothing";
    EXPECT_EQ(parked.waiting(), 0u);
}

TEST_F(Parked, TokensAreLongAndDistinct)
{
    std::set<std::string> tokens;
    for (int each = 0; each < 30; each++)
        tokens.insert(parked.park(page, "1"));
    EXPECT_EQ(tokens.size(), 30u);
    for (auto const& token : tokens) {
        EXPECT_EQ(token.size(), 48u);
        EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
    }
    EXPECT_EQ(parked.take("", page), nullptr);
    EXPECT_EQ(parked.take(tokens.begin()->substr(1), page), nullptr) << "no prefix matching";
}

TEST_F(Parked, AnUnreadAnswerIsDroppedAfterItsLifetimeOrWithItsPage)
{
    auto late = parked.park(page, "1");
    clock.advance(29s);
    auto kept = parked.park(page, "2");
    auto gone_page = parked.park(other_page, "3");
    clock.advance(2s);
    EXPECT_EQ(parked.take(late, page), nullptr);
    EXPECT_NE(parked.take(kept, page), nullptr);
    parked.forget_page(other_page);
    EXPECT_EQ(parked.take(gone_page, other_page), nullptr);
    EXPECT_EQ(parked.waiting(), 0u);
}

TEST(UndeliverableAnswer, IsTheCommandsOwnKindOfError)
{
    struct Case {
        char const* command;
        bool too_large;
        char const* code;   // nullptr: a plain text
    };
    for (auto [command, too_large, code] : {Case {"drive_read", true, "file"}, Case {"drive_text", false, "file"},
                                            Case {"api_request", true, "network"}, Case {"api_request", false, "network"},
                                            Case {"", false, nullptr}}) {
        auto error = nlohmann::json::parse(undeliverable_answer_json(command, too_large));
        if (!code) {
            EXPECT_TRUE(error.is_string()) << command;
            continue;
        }
        EXPECT_EQ(error["status"], 0) << command;
        EXPECT_EQ(error["code"], code) << command;
        EXPECT_FALSE(error["message"].get<std::string>().empty());
        EXPECT_FALSE(error.contains("duplicateOf"));
    }
    EXPECT_EQ(nlohmann::json::parse(undeliverable_answer_json("api_request", false))["message"].get<std::string>().rfind(
                  "Can't reach Quorva Jyx: ", 0),
              0u);
}

}
}
