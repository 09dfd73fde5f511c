#include "drive/files.hpp"

#include "drive/utf8.hpp"
#include "framework/private_files.hpp"
#include "framework/scope.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace qj {

namespace {

class DriveFailureCategory final : public std::error_category {
public:
    char const* name() const noexcept override { return "drive"; }
    std::string message(int value) const override
    {
        switch (static_cast<DriveFailure>(value)) {
        case DriveFailure::Outside:
            return "That path is outside the case folder.";
        case DriveFailure::NotAFile:
            return "That isn't a file.";
        case DriveFailure::TooLarge:
            return "That file is too large to read.";
        }
        return "The case folder could not be used.";
    }
};

std::error_code system_error(int value) { return {value, std::system_category()}; }

// Kernels before 5.6, and sandboxes that filter the call, have no openat2.
std::atomic<bool> g_openat2_missing {false};

int call_openat2(int folder, char const* path, int flags, uint64_t resolve)
{
    open_how how {};
    how.flags = static_cast<uint64_t>(flags);
    how.mode = (flags & O_CREAT) ? 0666 : 0;
    how.resolve = resolve;
    for (;;) {
        long descriptor = ::syscall(SYS_openat2, folder, path, &how, sizeof how);
        // EAGAIN: a rename raced with the lookup and the kernel could not vouch for it.
        if (descriptor < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        return static_cast<int>(descriptor);
    }
}

int retry_open(int folder, char const* path, int flags)
{
    for (;;) {
        int descriptor = ::openat(folder, path, flags, 0666);
        if (descriptor >= 0 || errno != EINTR)
            return descriptor;
    }
}

// The path beneath `folder` judged by hand: resolved to its canonical form
// (a missing rest appended) and kept only inside the folder's canonical form.
IoResult<FileDescriptor> open_by_canonical_check(int folder, std::string const& relative, int flags)
{
    std::error_code error;
    auto folder_path = std::filesystem::canonical("/proc/self/fd/" + std::to_string(folder), error);
    if (error)
        return unexpected(error);
    auto resolved = resolve_scope_path(relative.empty() ? folder_path : folder_path / relative);
    if (!resolved)
        return unexpected(resolved.error());
    if (!path_is_within(*resolved, folder_path))
        return unexpected(make_error_code(DriveFailure::Outside));
    auto inside = resolved->lexically_relative(folder_path).native();
    if (inside.empty())
        inside.assign(1, '.');
    int descriptor = -1;
    if (!g_openat2_missing.load(std::memory_order_relaxed)) {
        // The resolved path holds no link; a link put there since is refused.
        descriptor = call_openat2(folder, inside.c_str(), flags,
                                  RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS);
        if (descriptor < 0 && errno == ELOOP)
            return unexpected(make_error_code(DriveFailure::Outside));
    } else {
        descriptor = retry_open(folder, inside.c_str(), flags | O_NOFOLLOW);
    }
    if (descriptor < 0)
        return unexpected(last_system_error());
    return FileDescriptor(descriptor);
}

// Serializes the two-step writes that go through one partial file, keyed by
// the folder's identity and the partial file's name.
class PartialFileLocks {
public:
    using Key = std::tuple<dev_t, ino_t, std::string>;

    void acquire(Key const& key)
    {
        std::unique_lock lock(m_mutex);
        auto& entry = m_entries[key];
        ++entry.waiting;
        m_released.wait(lock, [&] { return !entry.busy; });
        --entry.waiting;
        entry.busy = true;
    }

    void release(Key const& key)
    {
        std::lock_guard lock(m_mutex);
        auto found = m_entries.find(key);
        found->second.busy = false;
        if (found->second.waiting == 0)
            m_entries.erase(found);
        m_released.notify_all();
    }

private:
    struct Entry {
        bool busy = false;
        int waiting = 0;
    };
    std::mutex m_mutex;
    std::condition_variable m_released;
    std::map<Key, Entry> m_entries;
};

PartialFileLocks& partial_file_locks()
{
    static PartialFileLocks locks;
    return locks;
}

class PartialFileGuard {
public:
    explicit PartialFileGuard(PartialFileLocks::Key key) : m_key(std::move(key))
    {
        partial_file_locks().acquire(m_key);
    }
    ~PartialFileGuard() { partial_file_locks().release(m_key); }
    PartialFileGuard(PartialFileGuard const&) = delete;
    PartialFileGuard& operator=(PartialFileGuard const&) = delete;

private:
    PartialFileLocks::Key m_key;
};

std::error_code write_partial_and_rename(int folder, std::string const& file_name, std::string const& partial,
                                         std::string_view content)
{
    // A fresh file every time: truncating whatever sits under the partial
    // name could cut short a file hard-linked there.
    if (::unlinkat(folder, partial.c_str(), 0) != 0 && errno != ENOENT)
        return last_system_error();
    int raw = retry_open(folder, partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (raw < 0)
        return last_system_error();
    FileDescriptor file(raw);
    // A case folder is shared as the user shares it, not as the program keeps its own files.
    give_user_mode(file.get());
    if (auto error = write_all(file.get(), content))
        return error;
    // The rename must not publish a file whose bytes are not on disk yet.
    if (::fsync(file.get()) != 0)
        return last_system_error();
    if (auto error = file.close())
        return error;
    if (::renameat(folder, partial.c_str(), folder, file_name.c_str()) != 0)
        return last_system_error();
    return {};
}

}

std::error_category const& drive_failure_category()
{
    static DriveFailureCategory const category;
    return category;
}

std::error_code make_error_code(DriveFailure failure) { return {static_cast<int>(failure), drive_failure_category()}; }

std::error_code last_system_error() { return system_error(errno); }

bool is_not_found(std::error_code const& error)
{
    if (error.category() != std::system_category() && error.category() != std::generic_category())
        return false;
    switch (error.value()) {
    case ENOENT:
    case ENOTDIR:
    case ENOMEDIUM:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENONET:
        return true;
    default:
        return false;
    }
}

bool is_outside(std::error_code const& error) { return error == make_error_code(DriveFailure::Outside); }

IoResult<FileDescriptor> open_folder(std::string const& path)
{
    int descriptor = retry_open(AT_FDCWD, path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return unexpected(last_system_error());
    return FileDescriptor(descriptor);
}

IoResult<FileDescriptor> open_beneath(int folder, std::string const& relative, int flags)
{
    flags |= O_CLOEXEC;
    char const* path = relative.empty() ? "." : relative.c_str();
    if (!g_openat2_missing.load(std::memory_order_relaxed)) {
        int descriptor = call_openat2(folder, path, flags, RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS);
        if (descriptor >= 0)
            return FileDescriptor(descriptor);
        int error = errno;
        if (error == ENOSYS)
            g_openat2_missing.store(true, std::memory_order_relaxed);
        else if (error != EXDEV)   // EXDEV: a link the kernel would not follow beneath the folder
            return unexpected(system_error(error));
    }
    // An absolute link may still point inside the folder; judge it by hand.
    return open_by_canonical_check(folder, relative, flags);
}

NewFolders::~NewFolders()
{
    for (auto made = m_made.rbegin(); made != m_made.rend(); ++made)
        (void)::unlinkat(made->first.get(), made->second.c_str(), AT_REMOVEDIR);
}

void NewFolders::made(int parent, std::string name)
{
    int copy = ::fcntl(parent, F_DUPFD_CLOEXEC, 0);
    if (copy >= 0)
        m_made.emplace_back(FileDescriptor(copy), std::move(name));
}

IoResult<FileDescriptor> open_folder_beneath(int folder, std::string const& relative, CreateFolders create,
                                             NewFolders* made)
{
    auto self = open_beneath(folder, "", O_PATH | O_DIRECTORY);
    if (!self)
        return self;
    FileDescriptor current = std::move(self).value();
    std::string prefix;
    size_t start = 0;
    while (start < relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        auto name = relative.substr(start, end - start);
        start = end + 1;
        if (!prefix.empty())
            prefix += '/';
        prefix += name;
        auto next = open_beneath(folder, prefix, O_PATH | O_DIRECTORY);
        if (!next && create == CreateFolders::Yes && next.error() == system_error(ENOENT)) {
            if (::mkdirat(current.get(), name.c_str(), 0777) == 0) {
                give_user_folder_mode(current.get(), name.c_str());
                if (made)
                    made->made(current.get(), name);
            } else if (errno != EEXIST) {
                return unexpected(last_system_error());
            }
            next = open_beneath(folder, prefix, O_PATH | O_DIRECTORY);
        }
        if (!next)
            return next;
        current = std::move(next).value();
    }
    return current;
}

IoResult<FileDescriptor> open_case_file(CasePath const& place)
{
    auto root = open_folder(place.root);
    if (!root)
        return root;
    // Non-blocking so that a named pipe in the folder cannot hang the open.
    auto file = open_beneath(root->get(), place.relative, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (!file)
        return file;
    struct stat info {};
    if (::fstat(file->get(), &info) != 0)
        return unexpected(last_system_error());
    if (S_ISDIR(info.st_mode))
        return unexpected(system_error(EISDIR));
    if (!S_ISREG(info.st_mode))
        return unexpected(make_error_code(DriveFailure::NotAFile));
    return file;
}

namespace {

// One read, again when interrupted: how many bytes it read, 0 at the end.
IoResult<size_t> read_once(int descriptor, char* into, size_t count)
{
    for (;;) {
        ssize_t got = ::read(descriptor, into, count);
        if (got >= 0)
            return static_cast<size_t>(got);
        if (errno != EINTR)
            return unexpected(last_system_error());
    }
}

}

IoResult<SharedRead> read_all_shared(int descriptor, size_t limit)
{
    struct stat info {};
    size_t expected = ::fstat(descriptor, &info) == 0 && info.st_size > 0
                          ? std::min(static_cast<size_t>(info.st_size), limit)
                          : 0;
    // One byte of room past the file's size: the read that finds the end (or
    // a file that grew) needs no growing.
    auto buffer = SharedAnswerBuffer::make(expected + 1);
    if (!buffer)
        return unexpected(buffer.error());
    SharedRead read {std::move(buffer).value()};
    // Through a piece of memory this thread keeps, which stays in the cache,
    // into the answer's file: far cheaper than reading into a mapping of it.
    // A character the piece cut short is kept at its start for the next read.
    constexpr size_t piece_size = 256 * 1024;
    thread_local std::unique_ptr<char[]> const piece(new char[piece_size]);
    size_t kept = 0;
    while (read.bytes.size() < limit) {
        auto count = read_once(descriptor, piece.get() + kept, std::min(piece_size - kept, limit - read.bytes.size()));
        if (!count)
            return unexpected(count.error());
        if (*count == 0)
            break;
        if (auto error = read.bytes.append(std::string_view(piece.get() + kept, *count)))
            return unexpected(error);
        if (!read.utf8)
            continue;
        std::string_view filled(piece.get(), kept + *count);
        size_t valid = valid_utf8_prefix(filled);
        kept = filled.size() - valid;
        // No character is longer than four bytes: more left over is no
        // character cut short.
        if (kept >= 4) {
            read.utf8 = false;
            kept = 0;
            continue;
        }
        std::memmove(piece.get(), filled.data() + valid, kept);
    }
    read.utf8 = read.utf8 && kept == 0;
    return read;
}

IoResult<std::string> read_all(int descriptor, size_t limit)
{
    std::string bytes;
    struct stat info {};
    if (::fstat(descriptor, &info) == 0 && info.st_size > 0)
        bytes.reserve(std::min(static_cast<size_t>(info.st_size), limit));
    constexpr size_t block = 1 << 20;
    while (bytes.size() < limit) {
        size_t offset = bytes.size();
        // Within the room the file's size made; once that is full, a small
        // read tells the end from a file that grew, so a file read whole
        // never holds twice its size nor is copied to grow.
        if (offset > 0 && offset == bytes.capacity()) {
            char probe[4096];
            auto count = read_once(descriptor, probe, std::min(sizeof probe, limit - offset));
            if (!count)
                return unexpected(count.error());
            if (*count == 0)
                break;
            bytes.append(probe, *count);
            continue;
        }
        size_t room = bytes.capacity() > offset ? bytes.capacity() - offset : block;
        size_t wanted = std::min({block, room, limit - offset});
        bytes.resize(offset + wanted);
        auto count = read_once(descriptor, bytes.data() + offset, wanted);
        if (!count)
            return unexpected(count.error());
        bytes.resize(offset + *count);
        if (*count == 0)
            break;
    }
    return bytes;
}

std::string partial_file_name(std::string const& file_name)
{
    auto dot = file_name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return file_name + ".partial";
    return file_name.substr(0, dot) + ".partial";
}

std::error_code write_two_step(int folder, std::string const& file_name, std::string_view content)
{
    struct stat info {};
    if (::fstat(folder, &info) != 0)
        return last_system_error();
    auto partial = partial_file_name(file_name);
    PartialFileGuard guard({info.st_dev, info.st_ino, partial});
    return write_partial_and_rename(folder, file_name, partial, content);
}

}
