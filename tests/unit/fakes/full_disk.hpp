#pragma once

// A full disk for a test: the test program runs one of its tests again inside
// a private mount namespace where a 1 MiB tmpfs is mounted, and that test finds
// the mount in QJ_FULL_DISK_DIR. Where no tmpfs can be mounted (no
// CAP_SYS_ADMIN, no unshare), the caller skips with the reason.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace qj::testing {

// The folder of the full disk inside the child test; nothing in the parent.
inline std::optional<std::filesystem::path> full_disk_dir()
{
    char const* full = std::getenv("QJ_FULL_DISK_DIR");
    if (!full)
        return std::nullopt;
    return std::filesystem::path(full);
}

// Runs `child_test` ("Suite.Name") on the full disk and expects it to pass.
// Skips the calling test where the disk cannot be made.
#define QJ_RUN_ON_FULL_DISK(child_test)                                                                          \
    do {                                                                                                        \
        auto outcome = ::qj::testing::run_on_full_disk(child_test);                                             \
        if (!outcome.mounted)                                                                                   \
            GTEST_SKIP() << "needs a private mount namespace where a tmpfs can be mounted (unshare --mount, "   \
                            "CAP_SYS_ADMIN)";                                                                   \
        EXPECT_TRUE(outcome.passed) << outcome.output;                                                          \
    } while (false)

struct FullDiskOutcome {
    bool mounted = false;
    bool passed = false;
    std::string output;
};

inline FullDiskOutcome run_on_full_disk(std::string const& child_test)
{
    auto disk = std::filesystem::temp_directory_path() / ("qj-full-disk-" + std::to_string(::getpid()));
    std::filesystem::create_directories(disk);
    std::string mount = "mount -t tmpfs -o size=1m qj-full-disk '" + disk.string() + "'";
    FullDiskOutcome outcome;
    if (std::system(("unshare --mount --propagation private sh -c \"" + mount + "\" > /dev/null 2>&1").c_str()) != 0) {
        std::filesystem::remove_all(disk);
        return outcome;
    }
    outcome.mounted = true;
    auto self = std::filesystem::read_symlink("/proc/self/exe");
    auto log = disk.string() + ".log";
    std::string command = "QJ_FULL_DISK_DIR='" + disk.string() + "' unshare --mount --propagation private sh -c \"" +
                          mount + " && exec '" + self.string() + "' --gtest_filter=" + child_test + "\" > '" + log +
                          "' 2>&1";
    int status = std::system(command.c_str());
    std::ifstream in(log);
    outcome.output.assign(std::istreambuf_iterator<char>(in), {});
    std::filesystem::remove(log);
    std::filesystem::remove_all(disk);
    outcome.passed = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                     outcome.output.find("[  PASSED  ] 1 test") != std::string::npos;
    return outcome;
}

}
