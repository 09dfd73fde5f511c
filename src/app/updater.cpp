/*
 * Finds, fetches, verifies and installs a newer release of the program. updater_settings checks
 * the feed address, the release key, the current version and the program's path before an Updater
 * is made from them. check then reads the feed and offers a release only if its version is higher,
 * download fetches that release and hands out its bytes only after the minisign signature holds,
 * and install swaps them in for the program file. Failures travel back as text, and the steps must
 * run in that order.
 */
#include "app/updater.hpp"

#include "framework/json_input.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>

namespace qj {

namespace {

// Takes the error number as an argument, so callers can save errno before clean-up calls change
// it.
std::string os_error_text(int error)
{
    return std::system_category().message(error) + " (os error " + std::to_string(error) + ")";
}

std::optional<std::vector<uint8_t>> decode_base64(std::string_view text)
{
    // Can be called again freely, as libsodium reports an earlier initialisation with 1. The
    // signature check decodes before it verifies, so the library is ready by then.
    if (sodium_init() < 0)
        return std::nullopt;
    // Room for three bytes from each full group of four characters, plus three for a partial
    // group: 5 characters reserve 6 bytes.
    std::vector<uint8_t> out(text.size() / 4 * 3 + 3);
    size_t length = 0;
    char const* end = nullptr;
    // Blanks and line ends are skipped. Given an end pointer, libsodium does not fail on trailing
    // text but reports where it stopped, so the comparison is what refuses leftovers.
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \t\r\n", &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    out.resize(length);
    return out;
}

// The lines are views into the text, which must outlive them. A final line feed adds no empty
// line: "a\r\nb\n" gives "a" and "b".
std::vector<std::string_view> text_lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool is_number(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<uint64_t> parse_number(std::string_view text)
{
    // "0" is a number but "01" is not. Digits too large for 64 bits are refused below through the
    // error of from_chars.
    if (!is_number(text) || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string hex_key_id(std::array<uint8_t, 8> const& id)
{
    // minisign prints the key id as a little-endian 64-bit number.
    static char const digits[] = "0123456789ABCDEF";
    std::string out;
    // Walks from the last byte to the first, so the bytes 01 02 up to 08 print as
    // 0807060504030201.
    for (size_t index = id.size(); index-- > 0;) {
        out += digits[id[index] >> 4];
        out += digits[id[index] & 15];
    }
    return out;
}

bool is_https_url(std::string_view url) { return url.starts_with("https://") && url.size() > 8; }

}

// ---- versions ----

std::optional<Version> parse_version(std::string_view text)
{
    if (text.starts_with('v'))
        text.remove_prefix(1);
    // The build part goes first because it may itself hold a dash: in "1.0.0+a-b" the search for a
    // pre-release would otherwise find one. "v1.4.0-beta.2+7" leaves core 1.4.0 and the
    // identifiers "beta" and "2".
    if (auto plus = text.find('+'); plus != std::string_view::npos)
        text = text.substr(0, plus);
    std::string_view core = text;
    std::string_view prerelease;
    if (auto dash = text.find('-'); dash != std::string_view::npos) {
        core = text.substr(0, dash);
        prerelease = text.substr(dash + 1);
        if (prerelease.empty())
            return std::nullopt;
    }
    Version version;
    uint64_t* parts[] = {&version.major, &version.minor, &version.patch};
    for (size_t index = 0; index < 3; ++index) {
        auto dot = core.find('.');
        if ((index < 2) == (dot == std::string_view::npos))
            return std::nullopt;
        auto number = parse_number(core.substr(0, dot));
        if (!number)
            return std::nullopt;
        *parts[index] = *number;
        core = dot == std::string_view::npos ? std::string_view() : core.substr(dot + 1);
    }
    auto is_identifier_character = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    };
    if (!prerelease.empty()) {
        for (;;) {
            auto dot = prerelease.find('.');
            auto identifier = prerelease.substr(0, dot);
            // An empty identifier covers doubled and trailing dots, as in "1.0.0-a..b" and
            // "1.0.0-a.".
            if (identifier.empty() || !std::all_of(identifier.begin(), identifier.end(), is_identifier_character))
                return std::nullopt;
            version.prerelease.emplace_back(identifier);
            if (dot == std::string_view::npos)
                break;
            prerelease.remove_prefix(dot + 1);
        }
    }
    return version;
}

// Gives -1, 0 or 1. The first difference decides, from the major number down to the pre-release
// identifiers, and 0 means neither version is newer.
int compare_versions(Version const& left, Version const& right)
{
    auto three_way = [](auto a, auto b) { return a < b ? -1 : (a > b ? 1 : 0); };
    if (int order = three_way(left.major, right.major))
        return order;
    if (int order = three_way(left.minor, right.minor))
        return order;
    if (int order = three_way(left.patch, right.patch))
        return order;
    // A release outranks its pre-releases.
    if (left.prerelease.empty() || right.prerelease.empty())
        return three_way(left.prerelease.empty(), right.prerelease.empty());
    for (size_t index = 0; index < std::min(left.prerelease.size(), right.prerelease.size()); ++index) {
        auto const& a = left.prerelease[index];
        auto const& b = right.prerelease[index];
        bool a_number = is_number(a);
        bool b_number = is_number(b);
        int order = 0;
        // Numbers are compared as text, so their size has no limit. The shorter one is lower, and
        // equal lengths compare digit by digit: "9" comes before "10", which plain text order
        // would reverse.
        if (a_number && b_number)
            order = a.size() != b.size() ? three_way(a.size(), b.size()) : three_way(a.compare(b), 0);
        else if (a_number != b_number)
            order = a_number ? -1 : 1;   // numeric identifiers rank lower
        else
            order = three_way(a.compare(b), 0);
        if (order)
            return order;
    }
    // With all shared identifiers equal, the longer list ranks higher: "beta" comes before
    // "beta.2".
    return three_way(left.prerelease.size(), right.prerelease.size());
}

// ---- minisign ----

Expected<ReleaseKey, std::string> parse_release_key(std::string_view text)
{
    auto refuse = [] { return unexpected(std::string("the release public key is not a minisign public key")); };
    // Trimmed first, so a key of nothing but white space is reported as not set instead of
    // malformed.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    if (text.empty())
        return unexpected(std::string("the release public key is not set"));
    auto decoded = decode_base64(text);
    if (!decoded)
        return refuse();
    // Two forms are accepted: the bare key line, or a whole key file encoded once more in base64.
    // The second shows itself by the comment line it decodes to, and its next line is then decoded
    // to reach the key.
    std::string_view key_line = text;
    std::string file_text(decoded->begin(), decoded->end());
    if (file_text.starts_with("untrusted comment:")) {
        auto lines = text_lines(file_text);
        if (lines.size() < 2)
            return refuse();
        key_line = lines[1];
        decoded = decode_base64(key_line);
        if (!decoded)
            return refuse();
    }
    // The 42 bytes are a two-letter algorithm mark, 8 bytes of key id and 32 bytes of public key,
    // which gives the offsets 2 and 10 below.
    if (decoded->size() != 42 || (*decoded)[0] != 'E' || (*decoded)[1] != 'd')
        return refuse();
    ReleaseKey key;
    std::copy_n(decoded->begin() + 2, 8, key.key_id.begin());
    std::copy_n(decoded->begin() + 10, 32, key.public_key.begin());
    return key;
}

// Succeeds only when the layout, the key id, the file's signature and the trusted comment's
// signature all pass, in that order. The signature text is a minisign file that was itself encoded
// in base64.
Expected<void, std::string> verify_release_signature(std::span<uint8_t const> file, std::string_view signature,
                                                     ReleaseKey const& key)
{
    auto refuse = [] { return unexpected(std::string("the release signature is not a minisign signature")); };
    auto decoded = decode_base64(signature);
    if (!decoded)
        return refuse();
    std::string file_text(decoded->begin(), decoded->end());
    auto lines = text_lines(file_text);
    // The four lines are a comment, the file's signature, the trusted comment and the signature
    // over that comment. Further lines are ignored.
    if (lines.size() < 4 || !lines[0].starts_with("untrusted comment:"))
        return refuse();
    constexpr std::string_view trusted_prefix = "trusted comment: ";
    if (!lines[2].starts_with(trusted_prefix))
        return refuse();
    auto trusted_comment = lines[2].substr(trusted_prefix.size());
    auto signature_bytes = decode_base64(lines[1]);
    auto global_signature = decode_base64(lines[3]);
    // 74 bytes are 2 for the algorithm, 8 for the key id and 64 for the signature. The second
    // signature is the bare 64 bytes. Checking the sizes here makes the fixed offsets below valid.
    if (!signature_bytes || signature_bytes->size() != 74 || !global_signature || global_signature->size() != 64)
        return refuse();

    auto& bytes = *signature_bytes;
    // "ED" marks a signature over the file's 64-byte BLAKE2b hash, "Ed" one over the file itself.
    // The letters differ only in case.
    bool prehashed = false;
    if (bytes[0] == 'E' && bytes[1] == 'D')
        prehashed = true;
    else if (!(bytes[0] == 'E' && bytes[1] == 'd'))
        return unexpected(std::string("the release signature uses an unknown algorithm"));
    std::array<uint8_t, 8> key_id;
    std::copy_n(bytes.begin() + 2, 8, key_id.begin());
    // A different key would fail the signature check anyway. Comparing ids first lets the message
    // name both keys.
    if (key_id != key.key_id)
        return unexpected("the release was signed with key " + hex_key_id(key_id) + ", not with the release key " +
                          hex_key_id(key.key_id));
    // Points into signature_bytes, past the 10 bytes of algorithm and key id.
    uint8_t const* raw_signature = bytes.data() + 10;

    int verified = -1;
    if (prehashed) {
        std::array<uint8_t, crypto_generichash_BYTES_MAX> digest;
        crypto_generichash(digest.data(), digest.size(), file.data(), file.size(), nullptr, 0);
        verified = crypto_sign_verify_detached(raw_signature, digest.data(), digest.size(), key.public_key.data());
    } else {
        verified = crypto_sign_verify_detached(raw_signature, file.data(), file.size(), key.public_key.data());
    }
    if (verified != 0)
        return unexpected(std::string("the release file does not match its signature"));

    // The trusted comment is signed together with the signature itself.
    std::vector<uint8_t> global_message(raw_signature, raw_signature + 64);
    // Only the text after the prefix is signed, directly behind the 64 signature bytes.
    global_message.insert(global_message.end(), trusted_comment.begin(), trusted_comment.end());
    if (crypto_sign_verify_detached(global_signature->data(), global_message.data(), global_message.size(),
                                    key.public_key.data()) != 0)
        return unexpected(std::string("the release signature's trusted comment does not match"));
    return {};
}

// ---- the feed ----

std::string release_target()
{
#if defined(__x86_64__)
    // This text is the key looked up under "platforms" in the feed, so the feed must spell it the
    // same way.
    return "linux-x86_64";
#elif defined(__aarch64__)
    return "linux-aarch64";
#elif defined(__i386__)
    return "linux-i686";
#else
    return "linux-unknown";
#endif
}

// There are three results: an error for a feed that cannot be used, an empty optional when nothing
// newer is offered, and otherwise a release with an https address and a signature that is not
// empty.
Expected<std::optional<Release>, std::string> read_feed(std::string_view body, Version const& current,
                                                        std::string_view target)
{
    auto feed = parse_outside_json(body);
    if (feed.is_discarded())
        return unexpected(std::string("the update feed is not valid JSON"));
    if (!feed.is_object())
        return unexpected(std::string("the update feed is not a JSON object"));
    auto version_field = feed.find("version");
    if (version_field == feed.end() || !version_field->is_string())
        return unexpected(std::string("the update feed names no version"));
    auto version_text = version_field->get<std::string>();
    auto version = parse_version(version_text);
    if (!version)
        return unexpected("the update feed's version \"" + version_text + "\" is not a version number");
    // Returns before the platforms are read, so a feed with an equal or older version succeeds
    // even without an entry for this target. An older version is never offered.
    if (compare_versions(*version, current) <= 0)
        return std::optional<Release>();

    Release release;
    // Drops the one "v" that parse_version allows and keeps any build part, so "v1.2.3+7" is shown
    // as "1.2.3+7".
    release.version = version_text.starts_with('v') ? version_text.substr(1) : version_text;
    // Notes and date are optional. A missing field or one of another type leaves the text empty
    // and does not fail the feed.
    if (auto notes = feed.find("notes"); notes != feed.end() && notes->is_string())
        release.notes = notes->get<std::string>();
    if (auto date = feed.find("pub_date"); date != feed.end() && date->is_string())
        release.date = date->get<std::string>();

    auto platforms = feed.find("platforms");
    // Points into the parsed feed, so it is valid only inside this function. It stays null if the
    // platforms, the target or its object is missing.
    nlohmann::json const* entry = nullptr;
    if (platforms != feed.end() && platforms->is_object())
        if (auto found = platforms->find(std::string(target)); found != platforms->end() && found->is_object())
            entry = &*found;
    if (!entry)
        return unexpected("the update feed has no release for " + std::string(target));
    auto url = entry->find("url");
    auto signature = entry->find("signature");
    if (url == entry->end() || !url->is_string())
        return unexpected("the update feed names no address for the " + std::string(target) + " release");
    if (signature == entry->end() || !signature->is_string() || signature->get_ref<std::string const&>().empty())
        return unexpected("the update feed holds no signature for the " + std::string(target) + " release");
    release.url = url->get<std::string>();
    if (!is_https_url(release.url))
        return unexpected("the release address must use https: " + release.url);
    release.signature = signature->get<std::string>();
    return std::optional<Release>(std::move(release));
}

// ---- installing ----

Expected<void, std::string> install_program_file(std::filesystem::path const& program, std::span<uint8_t const> bytes)
{
    // stat follows links, so the type and mode are those of the file behind the path. The mode is
    // kept for the new file.
    struct stat original {};
    if (::stat(program.c_str(), &original) != 0)
        return unexpected("the program file " + program.string() + " cannot be read: " + os_error_text(errno));
    if (!S_ISREG(original.st_mode))
        return unexpected("the program file " + program.string() + " is not a regular file");

    // Staged in the program's own folder because rename cannot cross file systems. For /opt/tool
    // and process 412 the name is /opt/.tool.update-412.
    auto staged = program.parent_path() / ("." + program.filename().string() + ".update-" + std::to_string(getpid()));
    ::unlink(staged.c_str());   // a leftover of an earlier attempt of this process id
    // O_EXCL makes the open fail if the name exists again after the unlink, so the bytes always go
    // into a fresh file. Only the owner has access until the final mode is set.
    int file = ::open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0700);
    if (file < 0)
        return unexpected("the new program file cannot be written beside " + program.string() + ": " +
                          os_error_text(errno));
    auto fail = [&](std::string what) {
        // Saved before close and unlink, either of which may overwrite errno.
        int error = errno;
        ::close(file);
        ::unlink(staged.c_str());
        return unexpected(what + ": " + os_error_text(error));
    };
    size_t written = 0;
    // write may take only part of the data, so each round continues after what was written. An
    // interrupted call is repeated, and a count of zero is a failure, which keeps the loop from
    // running forever.
    while (written < bytes.size()) {
        auto count = ::write(file, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return fail("the new program file cannot be written");
        written += static_cast<size_t>(count);
    }
    // Comes after the writing, which can clear the set-user-id and set-group-id bits. Unlike the
    // mode given to open, this one is not reduced by the umask.
    if (::fchmod(file, original.st_mode & 07777) != 0)
        return fail("the new program file cannot be made executable");
    // The data must be on disk before the rename. Otherwise a crash could leave the program's name
    // on an incomplete file.
    if (::fsync(file) != 0)
        return fail("the new program file cannot be flushed to disk");
    if (::close(file) != 0) {
        // The fail helper is not used here, because it would close the descriptor a second time.
        int error = errno;
        ::unlink(staged.c_str());
        return unexpected("the new program file cannot be written: " + os_error_text(error));
    }
    // Until this call the old program is untouched. The rename replaces it in one step, so the
    // path holds either the old file or the new one, and a running process keeps the old.
    if (::rename(staged.c_str(), program.c_str()) != 0) {
        int error = errno;
        ::unlink(staged.c_str());
        return unexpected("the program file " + program.string() + " cannot be replaced: " + os_error_text(error));
    }
    // The rename itself is only durable once the folder is flushed.
    int folder = ::open(program.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new program is already in place, so a folder that cannot be opened or flushed does not
    // turn the result into an error.
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
}

// Only a success is kept, so a failed call is tried again next time. The lock covers both the
// first look-up and later reads of the stored path.
Expected<std::filesystem::path, std::string> running_program_path()
{
    // Kept from the first call: once an update is renamed over the program
    // file, /proc/self/exe names the old, deleted one.
    static std::mutex mutex;
    static std::filesystem::path resolved;
    std::lock_guard lock(mutex);
    if (!resolved.empty())
        return resolved;
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return unexpected("the program file cannot be found: " + error.message());
    // Linux adds " (deleted)" to the link's text once the file is gone. Such a path normally names
    // no file, so it is refused and not stored.
    if (!std::filesystem::is_regular_file(path, error))
        return unexpected("the program file " + path.string() + " no longer exists");
    resolved = path;
    return resolved;
}

// ---- the updater ----

Expected<UpdaterSettings, std::string> updater_settings(BuiltInConfig const& config)
{
    std::string feed_url = config.updater.feed_url;
    std::string public_key = config.updater.public_key;
#ifdef QJ_TEST_HOOKS
    // Builds with the test hooks may replace the feed and key from the environment. The
    // replacements pass through the same checks below as the built-in values.
    if (char const* value = std::getenv("QJ_TEST_UPDATER_FEED_URL"))
        feed_url = value;
    if (char const* value = std::getenv("QJ_TEST_UPDATER_PUBLIC_KEY"))
        public_key = value;
#endif
    if (feed_url.empty())
        return unexpected(std::string("no update feed is configured"));
    if (!is_https_url(feed_url))
        return unexpected("the update feed must use https: " + feed_url);
    auto key = parse_release_key(public_key);
    if (!key)
        return unexpected(std::move(key).error());
    // Read with the same rules as the feed's version, so the two can be compared.
    auto current = parse_version(config.version);
    if (!current)
        return unexpected("the program's version \"" + config.version + "\" is not a version number");
    auto program = running_program_path();
    if (!program)
        return unexpected(std::move(program).error());
    return UpdaterSettings {feed_url, *key, *current, release_target(), *program};
}

// The fetcher must not be null, as check and download use it without a test.
Updater::Updater(UpdaterSettings settings, std::shared_ptr<UpdateFetcher> fetcher)
    : m_settings(std::move(settings))
    , m_fetcher(std::move(fetcher))
{
}

asio::awaitable<Expected<std::optional<Release>, std::string>> Updater::check()
{
    auto reply = co_await m_fetcher->get(m_settings.feed_url);
    if (!reply)
        co_return unexpected("the update feed cannot be reached: " + reply.error());
    // Only 200 counts here, while download accepts any status from 200 to 299.
    if (reply->status != 200)
        co_return unexpected("the update feed answered with status: " + std::to_string(reply->status));
    if (reply->too_large)
        co_return unexpected(std::string("the update feed's answer is too large to be a feed"));
    // A view of the reply's bytes without a copy. The reply stays in this frame until read_feed
    // has returned.
    std::string_view body(reinterpret_cast<char const*>(reply->body.data()), reply->body.size());
    co_return read_feed(body, m_settings.current, m_settings.target);
}

// The release is held by reference across the request, so the caller must keep it alive until the
// result arrives.
asio::awaitable<Expected<std::vector<uint8_t>, std::string>> Updater::download(Release const& release)
{
    auto reply = co_await m_fetcher->get(release.url);
    if (!reply)
        co_return unexpected("Download request failed: " + reply.error());
    if (reply->status < 200 || reply->status > 299)
        co_return unexpected("Download request failed with status: " + std::to_string(reply->status));
    if (reply->too_large)
        co_return unexpected(std::string("the release file is too large to be a release"));
    // The bytes are checked in memory and the same buffer is moved out, so nothing unverified
    // reaches the caller.
    if (auto verified = verify_release_signature(reply->body, release.signature, m_settings.key); !verified)
        co_return unexpected(std::move(verified).error());
    co_return std::move(reply->body);
}

// Checks no signature itself, so it must be given the bytes that download returned. It blocks
// while writing and flushing, so it belongs off the event loop.
Expected<void, std::string> Updater::install(std::span<uint8_t const> verified_release) const
{
    return install_program_file(m_settings.program, verified_release);
}

}
