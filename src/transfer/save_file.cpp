#include "transfer/save_file.hpp"

#include "drive/chosen.hpp"
#include "drive/files.hpp"
#include "server/authorized.hpp"
#include "transfer/reply.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace qj {

namespace {

std::string random_hex(Random& random)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::array<uint8_t, 8> bytes {};
    random.fill(bytes);
    std::string text;
    for (uint8_t byte : bytes) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0F]);
    }
    return text;
}

AppError file_error(std::error_code const& error)
{
    return io_app_error("file", error);
}

// The file a destination names: a link is written through, as opening it
// would, so the link stays and its target gets the new bytes.
std::filesystem::path write_target(std::string const& dest)
{
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(dest.c_str(), nullptr), &std::free);
    return resolved ? std::filesystem::path(resolved.get()) : std::filesystem::path(dest);
}

}

Result<void> replace_file(std::string const& dest, std::string_view bytes, Random& random)
{
    auto target = write_target(dest);
    mode_t mode = 0666;
    bool keep_mode = false;
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode))
            return unexpected(file_error(std::make_error_code(std::errc::is_a_directory)));
        mode = existing.st_mode & 07777;
        keep_mode = true;
    }
    auto folder = target.parent_path();
    auto partial = folder / ("." + target.filename().string() + "." + random_hex(random) + ".download");
    int raw = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (raw < 0)
        return unexpected(file_error(last_system_error()));
    FileDescriptor file(raw);
    auto fail = [&](std::error_code const& error) -> Result<void> {
        file.close();
        ::unlink(partial.c_str());
        return unexpected(file_error(error));
    };
    if (auto error = write_all(file.get(), bytes))
        return fail(error);
    if (keep_mode && ::fchmod(file.get(), mode) != 0)
        return fail(last_system_error());
    // The rename must not publish a file whose bytes are not on the disk yet.
    if (::fsync(file.get()) != 0)
        return fail(last_system_error());
    if (auto error = file.close())
        return fail(error);
    if (::rename(partial.c_str(), target.c_str()) != 0) {
        auto error = last_system_error();
        ::unlink(partial.c_str());
        return unexpected(file_error(error));
    }
    return Ok {};
}

asio::awaitable<Result<void>> save_server_file(Runtime& runtime, FileAccessScope const& scope, TransferClient& client,
                                               Random& random, std::string path, std::string dest)
{
    if (auto allowed = api_path_rule(path); !allowed)
        co_return unexpected(std::move(allowed).error());
    if (auto chosen = ensure_chosen(scope, dest); !chosen)
        co_return unexpected(std::move(chosen).error());

    TransferRequest request {"GET", std::move(path)};
    auto sent = co_await client.send(std::move(request));
    if (!sent)
        co_return unexpected(std::move(sent).error().error);
    if (!sent->success())
        co_return unexpected(reply_error(*sent));
    if (sent->body_failure)
        co_return unexpected(network_error(*sent->body_failure));
    std::string body = std::move(sent->body);
    auto write = [&] { return replace_file(dest, body, random); };
    auto written = co_await runtime.blocking(std::move(write));
    co_return written;
}

}
