/*
 * Checks path handling by text in, text out: tables and single cases give a path and the exact
 * result expected. The first test covers cleaning and combining paths, the second splitting one
 * into folder, name and extension. The expected texts are the contract, down to what an empty path
 * or a bare root gives.
 */
#include "framework/path_operations.hpp"

#include <gtest/gtest.h>

namespace qj {
namespace {

TEST(PathOperations, NormalizeAndJoin)
{
    struct Case {
        char const* path;
        char const* normalized;
    };
    for (auto const& [path, normalized] : std::initializer_list<Case> {
             {"", "."},
             {"/", "/"},
             {"/a//b/./c/", "/a/b/c"},
             {"/a/b/../../..", "/"},
             {"a/../..", ".."},
             {"a/./b/..", "a"},
             {"../x", "../x"},
         })
        EXPECT_EQ(normalize_path(path), normalized) << path;

    EXPECT_EQ(join_paths({"/home/dana", "Cases", "../Exports", "report.pdf"}), "/home/dana/Exports/report.pdf");
    EXPECT_EQ(join_paths({"a", "", "/b"}), "a/b");
    EXPECT_EQ(join_paths({}), ".");
    // Unlike the join above, an absolute part starts over: "/abs" drops "/work/a", and "b/../c"
    // then adds just "c".
    EXPECT_EQ(resolve_paths("/work", {"a", "/abs", "b/../c"}), "/abs/c");
    EXPECT_EQ(resolve_paths("/work", {"a"}), "/work/a");
}

TEST(PathOperations, PartsOfAPath)
{
    struct Case {
        char const* path;
        char const* dirname;
        char const* basename;
        char const* extname;
    };
    for (auto const& [path, dirname, basename, extname] : std::initializer_list<Case> {
             {"/home/dana/report.final.pdf", "/home/dana", "report.final.pdf", "pdf"},
             {"/home/dana/", "/home", "dana", ""},
             {"/file", "/", "file", ""},
             {"/", "/", "", ""},
             {"name", ".", "name", ""},
             {"/a/.profile", "/a", ".profile", ""},
         }) {
        EXPECT_EQ(path_dirname(path), dirname) << path;
        EXPECT_EQ(path_basename(path), basename) << path;
        EXPECT_EQ(path_extname(path), extname) << path;
    }
    EXPECT_EQ(path_basename("/a/report.pdf", ".pdf"), "report");
    // A suffix that is the whole name stays, so the result is not empty; the line above loses
    // ".pdf" because "report" is left.
    EXPECT_EQ(path_basename("/a/.pdf", ".pdf"), ".pdf");
    EXPECT_TRUE(path_is_absolute("/a"));
    EXPECT_FALSE(path_is_absolute("a/b"));
    EXPECT_FALSE(path_is_absolute(""));
}

}
}
