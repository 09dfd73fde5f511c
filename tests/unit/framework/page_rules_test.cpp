/*
 * Pins the rules on what a frame may open and reach. Each address in the table is put to
 * is_program_page, may_navigate and may_reach_bridge, for the main frame and for an inner one, so
 * the three can't drift apart. The remaining tests cover the policy sent with local files, a
 * window that has no address, and the comparison of the run key.
 */
#include "framework/page_rules.hpp"

#include <gtest/gtest.h>

#include <string>

namespace qj {
namespace {

// The first flag is also the expected answer for the main frame's access to the bridge. Inner
// frames need no flag for that, as they are refused at each address here.
struct Address {
    char const* address;
    bool program_page;   // and so the main frame may go there
    bool inner_frame;    // where a preview frame may go
};

class PageAddresses : public ::testing::TestWithParam<Address> {
};

TEST_P(PageAddresses, OnlyTheProgramsOwnPagesCountAsItsPages)
{
    auto const& row = GetParam();
    EXPECT_EQ(is_program_page(row.address), row.program_page);
    EXPECT_EQ(may_navigate(FrameKind::Main, row.address), row.program_page);
    EXPECT_EQ(may_navigate(FrameKind::Inner, row.address), row.inner_frame);
    EXPECT_EQ(may_reach_bridge(FrameKind::Main, std::string_view(row.address)), row.program_page);
    // Holds for the program's own pages too: an inner frame showing index.html still gets no
    // bridge, so the kind of frame counts as well as the address.
    EXPECT_FALSE(may_reach_bridge(FrameKind::Inner, std::string_view(row.address)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PageAddresses,
    ::testing::Values(Address {"app://localhost/index.html?view=case&matter=m1", true, true},
                      Address {"app://localhost/", true, true},
                      Address {"app://localhost.evil.test/index.html", false, false},
                      Address {"app://localhost:8080/index.html", false, false},
                      Address {"app://evil@localhost/index.html", false, false},
                      Address {"app://localhost", false, false},
                      Address {"APP://localhost/index.html", false, false},
                      Address {"asset://localhost/%2Ftmp%2Fquorva-jyx-1%2Fhostile.html", false, true},
                      Address {"asset://elsewhere/%2Fetc%2Fpasswd", false, false},
                      Address {"blob:app://localhost/5c1e", false, true},
                      Address {"data:text/html,<script>1</script>", false, true},
                      Address {"about:blank", false, true},
                      Address {"https://quorva.example/index.html", false, false},
                      Address {"file:///tmp/hostile.html", false, false},
                      Address {"javascript:alert(1)", false, false},
                      Address {"", false, false}));

TEST(LocalFiles, GoOutSandboxedWithoutScriptsButAPdf)
{
    // An empty type and "Application/PDF" are in the list because a type that isn't recognised
    // letter for letter gets the strict policy.
    for (auto type : {"text/html", "image/svg+xml", "application/xhtml+xml", "text/xml", "text/plain",
                      "application/octet-stream", "image/png", "", "Application/PDF"}) {
        auto policy = std::string(local_file_policy(type));
        EXPECT_TRUE(policy.starts_with("sandbox;")) << type;
        EXPECT_NE(policy.find("script-src 'none'"), std::string::npos) << type;
        // An "allow-" word would lift part of the sandbox.
        EXPECT_EQ(policy.find("allow-"), std::string::npos) << type;
    }
    EXPECT_EQ(local_file_policy("application/pdf"), "");
    // A parameter after the type doesn't change the answer: the PDF still goes out with an empty
    // policy.
    EXPECT_EQ(local_file_policy("application/pdf; charset=binary"), "");
}

TEST(Bridge, AWindowWithoutAnAddressReachesNothing)
{
    EXPECT_FALSE(may_reach_bridge(FrameKind::Main, std::nullopt));
}

TEST(Bridge, OnlyTheWholeRunKeyIsHeld)
{
    std::string key = "00112233445566778899aabbccddeeff";
    EXPECT_TRUE(holds_run_key(key, key));
    // Nothing, one character short, one too long, a different first digit, and the right length
    // filled with zero bytes: neither a matching part nor a matching length is enough.
    for (std::string given : {std::string(), key.substr(1), key + "0", std::string("10112233445566778899aabbccddeeff"),
                              std::string(key.size(), '\0')})
        EXPECT_FALSE(holds_run_key(given, key)) << given;
    // Two empty texts are equal, so a plain comparison would accept them; an empty key has to be
    // refused in its own right.
    EXPECT_FALSE(holds_run_key("", "")) << "a run without a key lets nothing in";
}

}
}
