#include "framework/large_answers.hpp"
#include "framework/shared_answer.hpp"
#include "fakes/open_answers.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace qj {
namespace {

using namespace std::chrono_literals;

constexpr uint64_t page = 1;
constexpr uint64_t other_page = 2;

std::string content_of(SharedAnswer const& answer)
{
    auto size = sealed_answer_size(answer.get());
    EXPECT_TRUE(size) << "not sealed";
    std::string bytes(size.value_or(0), '\0');
    EXPECT_TRUE(read_shared_answer(answer.get(), std::as_writable_bytes(std::span(bytes))));
    return bytes;
}

TEST(SharedAnswer, HoldsThePiecesSealedAndReadOnly)
{
    // Larger than any pipe or socket buffer, with characters of every UTF-8
    // length cut across the pieces.
    std::string text;
    for (int i = 0; i < 200'000; ++i)
        text += "a \xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E\n";
    std::vector<std::string_view> pieces {std::string_view(text).substr(0, 3), std::string_view(text).substr(3, 1'000'001),
                                          std::string_view(text).substr(1'000'004), std::string_view()};
    auto answer = share_answer(pieces);
    ASSERT_TRUE(answer);
    EXPECT_EQ(content_of(*answer), text);

    EXPECT_EQ(::fcntl(answer->get(), F_GETFL) & O_ACCMODE, O_RDONLY);
    EXPECT_LT(::write(answer->get(), "x", 1), 0);
    EXPECT_EQ(::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, answer->get(), 0), MAP_FAILED);
    // Not even through a writable descriptor of the same memory.
    auto path = "/proc/self/fd/" + std::to_string(answer->get());
    SharedAnswer writable(::open(path.c_str(), O_RDWR));
    ASSERT_TRUE(writable);
    EXPECT_LT(::pwrite(writable.get(), "x", 1, 0), 0);
    EXPECT_NE(::ftruncate(writable.get(), 1), 0);
    EXPECT_NE(::fcntl(writable.get(), F_ADD_SEALS, 0), 0) << "sealed for good";
}

// JSON with a few characters beyond ASCII goes to the page with them escaped,
// whatever their UTF-8 length, and means the same; ASCII alone, or many such
// characters, go as they came, and so do bytes that are not UTF-8.
TEST(SharedJsonAnswer, EscapesAFewCharactersBeyondAsciiAndNothingElse)
{
    // Runs of ASCII longer and shorter than what is written at once.
    std::string const plain = "{\"note\":\"" + std::string(100'000, 'x') + "\",\"items\":[";
    std::string sparse = plain;
    for (int i = 0; i < 2'000; ++i)
        sparse += "\"Calder's reply " + std::to_string(i) + (i % 100 == 0 ? " \u00e9 \u20ac \U0001D11E\"," : "\",");
    sparse += "\"\u00e9\"]}";
    std::string dense;
    for (int i = 0; i < 2'000; ++i)
        dense += i == 0 ? "[\"\u00e9\u20ac\"" : ",\"\u00e9\u20ac\"";
    dense += "]";
    // An overlong form, a surrogate, a cut sequence and a stray continuation
    // byte, among characters that are escaped.
    std::string broken = "[\"" + std::string(1'000, 'x') + "\u00e9 \xC0\x80 \xED\xA0\x80 \xE2\x82 \x80 \U0001D11E\"]";
    std::string const broken_escaped =
        "[\"" + std::string(1'000, 'x') + "\\u00e9 \xC0\x80 \xED\xA0\x80 \xE2\x82 \x80 \\ud834\\udd1e\"]";

    struct Case {
        char const* name;
        std::string json;
        std::string expected;
    } const cases[] = {
        {"ASCII alone", plain + "1]}", plain + "1]}"},
        {"a few beyond ASCII", sparse, nlohmann::ordered_json::parse(sparse).dump(-1, ' ', true)},
        {"many beyond ASCII", dense, dense},
        {"bytes that are not UTF-8", broken, broken_escaped},
        {"at both ends", "\"\u00e9" + std::string(200, 'x') + "\U0001D11E\"",
         "\"\\u00e9" + std::string(200, 'x') + "\\ud834\\udd1e\""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto answer = share_json_answer(c.json);
        ASSERT_TRUE(answer);
        auto content = content_of(*answer);
        EXPECT_EQ(content, c.expected);
        if (nlohmann::json::accept(c.json)) {
            EXPECT_EQ(nlohmann::json::parse(content), nlohmann::json::parse(c.json));
        }
        // The same written in the memory it was received in: filled in pieces, with no room to spare, so that the
        // escapes grow it.
        auto buffer = SharedAnswerBuffer::make(1);
        ASSERT_TRUE(buffer);
        for (size_t at = 0; at < c.json.size(); at += 4'093)
            ASSERT_FALSE(buffer->append(std::string_view(c.json).substr(at, 4'093)));
        ASSERT_FALSE(buffer->escape_json_beyond_ascii());
        auto sealed = std::move(buffer).value().seal();
        ASSERT_TRUE(sealed);
        EXPECT_EQ(content_of(*sealed), c.expected);
    }
}

// At most one such character in 64 bytes is escaped, one more is not, wherever
// in the text the characters stand: the count that decides may stop early,
// but never before it knows.
TEST(SharedJsonAnswer, EscapesUpToOneCharacterIn64BytesWhereverTheyStand)
{
    // 50 characters of two bytes in a JSON text of 3,200 bytes: 3,200 / 64 = 50.
    std::string const x(3'098, 'x');
    auto repeat = [](std::string_view piece, int times) {
        std::string out;
        for (int i = 0; i < times; ++i)
            out += piece;
        return out;
    };
    struct Case {
        char const* name;
        std::string json;
        bool escaped;
    } const cases[] = {
        {"at the limit, last", "\"" + x + repeat("\u00e9", 50) + "\"", true},
        {"at the limit, first", "\"" + repeat("\u00e9", 50) + x + "\"", true},
        {"one over, last", "\"" + x + repeat("\u00e9", 51) + "\"", false},
        {"one over, first", "\"" + repeat("\u00e9", 51) + x + "\"", false},
        {"one over, spread", "\"" + repeat(std::string(60, 'x') + "\u00e9", 51) + "\"", false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto answer = share_json_answer(c.json);
        ASSERT_TRUE(answer);
        auto content = content_of(*answer);
        EXPECT_EQ(content.find("\xC3") == std::string::npos, c.escaped);
        EXPECT_EQ(content == c.json, !c.escaped);
        EXPECT_EQ(nlohmann::json::parse(content), nlohmann::json::parse(c.json));
    }
}

TEST(SharedAnswer, EmptyAnswerAndUnsealedFilesAreToldApart)
{
    auto empty = share_answer(std::string_view());
    ASSERT_TRUE(empty);
    EXPECT_EQ(sealed_answer_size(empty->get()), 0u);
    EXPECT_EQ(content_of(*empty), "");
    // A file whose content could still change is not taken for an answer.
    SharedAnswer plain(::memfd_create("plain", MFD_CLOEXEC));
    ASSERT_EQ(::write(plain.get(), "abc", 3), 3);
    EXPECT_EQ(sealed_answer_size(plain.get()), std::nullopt);
    EXPECT_EQ(sealed_answer_size(-1), std::nullopt);
    // A buffer larger than what is left is not filled.
    auto small = share_answer(std::string_view("abc"));
    std::string into(4, '\0');
    EXPECT_FALSE(read_shared_answer(small->get(), std::as_writable_bytes(std::span(into))));
}

TEST(SharedAnswerBuffer, IsFilledInPlaceGrowsAndSealsAsShareAnswerDoes)
{
    size_t before = testing::open_shared_answers();
    std::string text;
    for (int i = 0; i < 40'000; ++i)
        text += "\"\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E\",";
    {
        // Far less room than the answer needs to begin with: it grows as it is filled.
        auto buffer = SharedAnswerBuffer::make(10);
        ASSERT_TRUE(buffer);
        for (size_t at = 0; at < text.size(); at += 7'001)
            ASSERT_FALSE(buffer->append(std::string_view(text).substr(at, 7'001)));
        ASSERT_EQ(buffer->size(), text.size());
        auto bytes = buffer->bytes();
        ASSERT_TRUE(bytes);
        EXPECT_EQ(std::string_view(bytes->data(), bytes->size()), text);
        // Rewritten where it stands once mapped, grown further through the
        // mapping, then cut back after a rewrite that shrank it.
        (*bytes)[0] = '[';
        ASSERT_FALSE(buffer->append(std::string(70'000, 'x')));
        ASSERT_FALSE(buffer->append("end"));
        ASSERT_EQ(buffer->size(), text.size() + 70'003);
        EXPECT_EQ(std::string_view(buffer->bytes()->data() + text.size() + 70'000, 3), "end");
        buffer->shrink_to(text.size() + 70'002);
        auto answer = std::move(buffer).value().seal();
        ASSERT_TRUE(answer);
        EXPECT_EQ(content_of(*answer), "[" + text.substr(1) + std::string(70'000, 'x') + "en");
        EXPECT_EQ(::fcntl(answer->get(), F_GETFL) & O_ACCMODE, O_RDONLY);
        EXPECT_EQ(::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, answer->get(), 0), MAP_FAILED);
        EXPECT_EQ(testing::open_shared_answers(), before + 1) << "the sealed answer alone";
    }
    // One dropped before it was sealed leaves nothing behind.
    {
        auto dropped = SharedAnswerBuffer::make(1 << 20);
        ASSERT_TRUE(dropped);
        ASSERT_FALSE(dropped->append(text));
    }
    EXPECT_EQ(testing::open_shared_answers(), before);
}

class Held : public ::testing::Test {
protected:
    using Clock = HeldAnswers::Clock;
    HeldAnswers held {30s};
    Clock::time_point now = Clock::now();

    SharedAnswer answer(std::string_view text) { return share_answer(text).value(); }
};

TEST_F(Held, GoesOnceToThePageThatAskedAndToNoOther)
{
    held.hold(page, "t1", answer("\"a large answer\""), now);
    EXPECT_EQ(held.take(other_page, "t1", now), std::nullopt);
    auto taken = held.take(page, "t1", now);
    ASSERT_TRUE(taken);
    EXPECT_EQ(content_of(*taken), "\"a large answer\"");
    EXPECT_EQ(held.take(page, "t1", now), std::nullopt) << "a second take finds nothing";
    EXPECT_EQ(held.take(page, "", now), std::nullopt);
    EXPECT_EQ(held.waiting(), 0u);
}

TEST_F(Held, ReleasesWhatIsNeverTaken)
{
    held.hold(page, "late", answer("1"), now);
    now += 20s;
    held.hold(page, "kept", answer("2"), now);
    held.hold(other_page, "gone page", answer("3"), now);
    now += 15s;
    EXPECT_EQ(held.take(page, "late", now), std::nullopt);
    EXPECT_TRUE(held.take(page, "kept", now));
    held.forget_page(other_page);
    EXPECT_EQ(held.take(other_page, "gone page", now), std::nullopt);
    EXPECT_EQ(held.waiting(), 0u);

    // Dropped without anyone asking once the lifetime is over, and with it the memory.
    held.hold(page, "idle", answer("4"), now);
    held.drop_expired(now + 30s);
    EXPECT_EQ(held.waiting(), 0u);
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
