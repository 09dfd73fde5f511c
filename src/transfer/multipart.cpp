/*
 * Checks a chosen file, reads it into memory and posts it as one form part, answering the reply as
 * JSON. post_multipart runs the cheap refusals first (API path, chosen file, kind, size), then
 * hands the read to the runtime, builds the body from the small helpers and awaits the client. The
 * name helpers reduce their input to text that fits inside a quoted header value; multipart_body
 * itself escapes nothing and relies on that.
 */
#include "transfer/multipart.hpp"

#include "drive/chosen.hpp"
#include "drive/utf8.hpp"
#include "server/authorized.hpp"
#include "transfer/mime.hpp"
#include "transfer/reply.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

namespace qj {

namespace {

constexpr std::string_view crlf = "\r\n";

// Call it right after the failing call, before anything else can change errno.
std::error_code last_error()
{
    return {errno, std::system_category()};
}

AppError too_large()
{
    return app_error("too_large", "Files over 100 MB can't be read.");
}

}

// Sixteen random bytes give 32 digits, high half first: 0xA7 becomes "a7". The content is never
// searched for the boundary; its randomness is what keeps the two from colliding.
std::string multipart_boundary(Random& random)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::array<uint8_t, 16> bytes {};
    random.fill(bytes);
    std::string boundary = "----QuorvaJyx";
    for (uint8_t byte : bytes) {
        boundary.push_back(digits[byte >> 4]);
        boundary.push_back(digits[byte & 0x0F]);
    }
    return boundary;
}

std::string multipart_file_name(std::filesystem::path const& path)
{
    auto name = path.filename().string();
    if (name.empty())
        return "file";
    name = to_valid_utf8(name);
    for (char& character : name)
        if (character == '"' || character == '\r' || character == '\n')
            character = '_';
    return name;
}

// "file[0]" becomes "file0"; a field with no kept character gives an empty name, which is sent as
// it is.
std::string multipart_field_name(std::string_view field)
{
    std::string name;
    for (char character : field) {
        bool kept = (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
                    (character >= '0' && character <= '9') || character == '-' || character == '_';
        if (kept)
            name.push_back(character);
    }
    return name;
}

std::string multipart_body(std::string_view boundary, std::string_view field_name, std::string_view file_name,
                           std::string_view content_type, std::string_view content)
{
    std::string body;
    body.reserve(content.size() + 512);
    body.append("--").append(boundary).append(crlf);
    body.append("Content-Disposition: form-data; name=\"").append(field_name);
    body.append("\"; filename=\"").append(file_name).append("\"").append(crlf);
    body.append("Content-Type: ").append(content_type).append(crlf).append(crlf);
    body.append(content);
    // This first line break belongs to the closing delimiter, so the part ends with the last byte
    // of the content.
    body.append(crlf).append("--").append(boundary).append("--").append(crlf);
    return body;
}

Result<std::string> read_whole_file(std::string const& path, uint64_t limit)
{
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return unexpected(io_app_error("file", last_error()));
    std::string bytes;
    struct stat metadata {};
    // The measured size only saves reallocations; the loop below decides how much is read, so a
    // failed fstat doesn't change the result.
    if (::fstat(descriptor, &metadata) == 0 && metadata.st_size > 0)
        bytes.reserve(std::min<uint64_t>(static_cast<uint64_t>(metadata.st_size), limit));
    std::array<char, 65536> block {};
    for (;;) {
        ssize_t count = ::read(descriptor, block.data(), block.size());
        if (count < 0) {
            if (errno == EINTR)
                continue;
            // Taken before close, which may overwrite errno.
            auto error = last_error();
            ::close(descriptor);
            return unexpected(io_app_error("file", error));
        }
        if (count == 0)
            break;
        // Tested before appending, so the string never grows past limit; a file of exactly limit
        // bytes is accepted.
        if (bytes.size() + static_cast<uint64_t>(count) > limit) {
            ::close(descriptor);
            return unexpected(too_large());
        }
        bytes.append(block.data(), static_cast<size_t>(count));
    }
    ::close(descriptor);
    return bytes;
}

asio::awaitable<Result<nlohmann::json>> post_multipart(Runtime& runtime, FileAccessScope const& scope,
                                                      TransferClient& client, TransferTiming timing, Random& random,
                                                      std::string path, std::string file, std::string field)
{
    if (auto allowed = api_path_rule(path); !allowed)
        co_return unexpected(std::move(allowed).error());
    if (auto chosen = ensure_chosen(scope, file); !chosen)
        co_return unexpected(std::move(chosen).error());

    struct stat metadata {};
    if (::stat(file.c_str(), &metadata) != 0)
        co_return unexpected(io_app_error("file", last_error()));
    // stat follows links, so a link to a regular file passes. A FIFO stops here, before an open
    // that would wait for a writer.
    if (!S_ISREG(metadata.st_mode))
        co_return unexpected(app_error("file", "That isn't a file."));
    if (static_cast<uint64_t>(metadata.st_size) > multipart_size_limit)
        co_return unexpected(too_large());

    // Copies file, since the name is needed again for the part's header and type.
    auto read = [file] { return read_whole_file(file, multipart_size_limit); };
    auto content = co_await runtime.blocking(std::move(read));
    if (!content)
        co_return unexpected(std::move(content).error());

    std::string boundary = multipart_boundary(random);
    TransferRequest request {"POST", std::move(path)};
    request.headers.emplace_back("content-type", "multipart/form-data; boundary=" + boundary);
    request.body = multipart_body(boundary, multipart_field_name(field), multipart_file_name(file),
                                  mime_for_extension(file), *content);
    request.time_limit = timing.multipart_limit;
    // The body already holds a copy; without this a 100 MB file would take about 200 MB during the
    // whole send. clear alone would keep the capacity.
    content->clear();
    content->shrink_to_fit();

    auto sent = co_await client.send(std::move(request));
    if (!sent)
        co_return unexpected(std::move(sent).error().error);
    if (!sent->success())
        co_return unexpected(reply_error(*sent));
    co_return answer_json(*sent);
}

}
