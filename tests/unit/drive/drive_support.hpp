#pragma once

// Small fixtures of the case-folder tests: a temp folder that removes itself,
// file helpers, and calling a command through the router with a fake
// application, waiting for task commands to answer.

#include "fakes/fake_application.hpp"
#include "app/router.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>

namespace qj::testing {

class TempFolder {
public:
    TempFolder()
    {
        auto pattern = (std::filesystem::temp_directory_path() / "qj-drive-test-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        m_path = std::filesystem::canonical(pattern);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        // Folders a test made unreadable must be opened up again to be removed.
        for (auto it = std::filesystem::recursive_directory_iterator(m_path, std::filesystem::directory_options::skip_permission_denied, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(TempFolder const&) = delete;
    TempFolder& operator=(TempFolder const&) = delete;

    std::filesystem::path const& path() const { return m_path; }
    std::filesystem::path operator/(std::filesystem::path const& relative) const { return m_path / relative; }

private:
    std::filesystem::path m_path;
};

inline void write_file(std::filesystem::path const& path, std::string const& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string read_file(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names in `folder` (none when it is missing).
inline std::set<std::string> names_in(std::filesystem::path const& folder)
{
    std::set<std::string> names;
    std::error_code ignored;
    for (auto const& entry : std::filesystem::directory_iterator(folder, ignored))
        names.insert(entry.path().filename().string());
    return names;
}

struct Answer {
    bool ok = false;
    std::string json_text;
    nlohmann::json value() const { return nlohmann::json::parse(json_text); }
    // The error value's code and message, for a rejection.
    std::string code() const { return field("code").value_or(""); }
    std::string message() const { return field("message").value_or(""); }
    int status() const
    {
        auto parsed = value();
        return parsed.is_object() ? parsed.value("status", -1) : -1;
    }
    std::optional<std::string> field(char const* key) const
    {
        auto parsed = value();
        if (!parsed.is_object() || !parsed.contains(key) || !parsed[key].is_string())
            return std::nullopt;
        return parsed[key].get<std::string>();
    }
};

// Sends one invocation through the router and waits for its answer.
inline Answer call(Application& application, std::string const& command, nlohmann::json args)
{
    auto shared = std::make_shared<RecordingResponder::Shared>();
    Invocation invocation {command, std::move(args), "case-m1", std::make_unique<RecordingResponder>(shared)};
    EXPECT_TRUE(route_command(application, invocation)) << command;
    std::unique_lock lock(shared->mutex);
    bool answered = shared->changed.wait_for(lock, std::chrono::seconds(60), [&] { return !shared->answers.empty(); });
    EXPECT_TRUE(answered) << command << " never answered";
    if (!answered)
        return {};
    auto const& answer = shared->answers.front();
    return {answer.ok, answer.json_text};
}

}
