/*
 * Carries a write from a hidden temporary file to its final name, and clears up after runs that
 * ended in between. A path goes into the journal before its file is created, so a kill at any
 * later moment still leaves a record to follow. Publishing flushes, renames and then drops the
 * record, while discarding unlinks the file first; both end in done(), whose flag turns the
 * destructor into a no-op. The start-up sweep walks the journal folder and tells abandoned files
 * from live ones by the lock taken at creation. The journal path is the state shared between
 * threads, so it is read and set under a mutex.
 */
#include "drive/unfinished.hpp"

#include "framework/private_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <openssl/rand.h>

#include <array>
#include <cerrno>
#include <memory>
#include <mutex>

namespace qj {

namespace {

// Both suffixes are written by temporary_name and recognised by is_temporary_file_name. Changing
// one makes the sweep leave files of earlier runs where they are, since it removes nothing under a
// name it does not recognise.
constexpr std::string_view partial_suffix = ".partial";
constexpr std::string_view download_suffix = ".download";
// Two digits come from one random byte, so this has to stay even. The name check counts on the
// same number.
constexpr size_t random_digits = 16;
// A longer target name is left out of the temporary name, which must stay
// within the file system's limit of 255 bytes.
constexpr size_t longest_shown_name = 200;

std::mutex g_journal_mutex;
std::optional<std::filesystem::path> g_journal;

// Gives lower-case digits, high half of the byte first: 0x3A becomes "3a". Upper case would fail
// is_temporary_file_name.
std::string random_hex()
{
    static constexpr char digits[] = "0123456789abcdef";
    std::array<unsigned char, random_digits / 2> bytes {};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        // Never reached on a working system; a name from the clock and the
        // process is still unique enough for an exclusive create to settle.
        auto seed = static_cast<uint64_t>(::getpid()) ^ static_cast<uint64_t>(::time(nullptr)) ^
                    reinterpret_cast<uintptr_t>(&bytes);
        for (auto& byte : bytes) {
            // One step of a linear congruential generator; the byte is taken from the top because
            // the low bits of such a generator repeat quickly.
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            byte = static_cast<unsigned char>(seed >> 56);
        }
    }
    std::string text;
    for (unsigned char byte : bytes) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0F]);
    }
    return text;
}

// For "a.pdf" this gives ".a.pdf.", 16 digits and the suffix. The longest result is 1 + 200 + 1 +
// 16 + 9 = 227 bytes.
std::string temporary_name(std::string const& target_name, TemporaryKind kind)
{
    auto shown = target_name.size() <= longest_shown_name ? target_name : std::string("file");
    return "." + shown + "." + random_hex() +
           std::string(kind == TemporaryKind::Download ? download_suffix : partial_suffix);
}

// A record needs an absolute path, as a later process does not have this descriptor. Where /proc
// cannot be read the answer is empty and the file is written unrecorded.
std::optional<std::filesystem::path> folder_path(int folder)
{
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(folder), error);
    if (error || !path.is_absolute())
        return std::nullopt;
    return path;
}

// Writes a record naming `file` into the journal; nothing when there is no
// journal or it cannot be written (the write goes on without one).
std::optional<std::filesystem::path> record(std::filesystem::path const& file)
{
    auto journal = unfinished_journal();
    if (!journal)
        return std::nullopt;
    std::error_code error;
    // A failure here is not looked at: the open below then fails as well and ends the attempt.
    std::filesystem::create_directories(*journal, error);
    // The process number in front lets the sweep skip the records of its own process.
    auto entry = *journal / (std::to_string(::getpid()) + "-" + random_hex());
    int raw = ::open(entry.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (raw < 0)
        return std::nullopt;
    FileDescriptor out(raw);
    // The close is checked too, because some file systems report a failed write only then. A
    // record that may be incomplete is removed, as it could name the wrong path.
    if (write_all(out.get(), file.native()) || out.close()) {
        ::unlink(entry.c_str());
        return std::nullopt;
    }
    return entry;
}

// Calls the kernel directly and returns -1 with errno set; an existing `to` gives EEXIST and is
// left untouched.
int rename_without_replacing(int folder, char const* from, char const* to)
{
    return static_cast<int>(::syscall(SYS_renameat2, folder, from, folder, to, RENAME_NOREPLACE));
}

// The answers taken to mean that the file system or kernel lacks the operation, so that a caller
// tries the next way instead of giving up.
bool is_unsupported(int error) { return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EPERM; }

}

bool is_temporary_file_name(std::string_view name)
{
    std::string_view suffix;
    if (name.ends_with(partial_suffix))
        suffix = partial_suffix;
    else if (name.ends_with(download_suffix))
        suffix = download_suffix;
    else
        return false;
    // The shortest name accepted with ".partial" is 2 + 16 + 8 = 26 bytes. This test comes first
    // because the subtractions below would wrap around on a shorter name.
    if (name.size() < 1 + 1 + random_digits + suffix.size() || name.front() != '.')
        return false;
    auto digits = name.substr(name.size() - suffix.size() - random_digits, random_digits);
    if (name[name.size() - suffix.size() - random_digits - 1] != '.')
        return false;
    for (char c : digits)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

void set_unfinished_journal(std::optional<std::filesystem::path> folder)
{
    std::lock_guard lock(g_journal_mutex);
    g_journal = std::move(folder);
}

// Returns a copy, so the caller can go on using the path after the lock is released, even if
// another thread sets a new one.
std::optional<std::filesystem::path> unfinished_journal()
{
    std::lock_guard lock(g_journal_mutex);
    return g_journal;
}

IoResult<TemporaryFile> TemporaryFile::create(int folder, std::string const& target_name, TemporaryKind kind)
{
    TemporaryFile made;
    int own_folder = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (own_folder < 0)
        return unexpected(last_system_error());
    made.m_folder = FileDescriptor(own_folder);
    // Goes round again when the random name is already taken or the open was interrupted, with a
    // fresh name and a fresh record for the new try.
    for (;;) {
        made.m_name = temporary_name(target_name, kind);
        if (auto path = folder_path(folder))
            made.m_record = record(*path / made.m_name);
        int raw = ::openat(folder, made.m_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                           0666);
        if (raw >= 0) {
            made.m_file = FileDescriptor(raw);
            // It becomes a file of a case folder or of the user's choosing.
            give_user_mode(raw);
            break;
        }
        int error = errno;
        // The record names a file this try did not make, so it goes before the next try or the
        // error return.
        if (made.m_record)
            ::unlink(made.m_record->c_str());
        made.m_record.reset();
        if (error != EEXIST && error != EINTR) {
            // Keeps the destructor from unlinking a name that this object never created.
            made.m_finished = true;
            return unexpected(std::error_code(error, std::system_category()));
        }
    }
    // Held until the file is published or removed: a later start leaves a
    // locked file alone, whoever wrote it.
    ::flock(made.m_file.get(), LOCK_EX | LOCK_NB);
    return made;
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : m_folder(std::move(other.m_folder)),
      m_file(std::move(other.m_file)),
      m_name(std::move(other.m_name)),
      m_record(std::move(other.m_record)),
      m_finished(other.m_finished)
{
    // The file now belongs to the new object; without this the destructor of the old one would try
    // to remove it again.
    other.m_finished = true;
}

TemporaryFile::~TemporaryFile() { discard(); }

void TemporaryFile::discard()
{
    if (m_finished)
        return;
    ::unlinkat(m_folder.get(), m_name.c_str(), 0);
    done();
}

// Runs once the temporary name is gone, and drops the record last: a kill in between leaves a
// record without a file, which the sweep simply deletes. Closing the descriptor also gives up the
// lock.
void TemporaryFile::done()
{
    m_finished = true;
    m_file.close();
    if (m_record)
        ::unlink(m_record->c_str());
    m_record.reset();
}

std::error_code TemporaryFile::flush()
{
    // A published file's bytes must be on the disk before its name is.
    if (::fsync(m_file.get()) != 0)
        return last_system_error();
    return {};
}

// A failed flush skips the rename, so the old target stays as it was. Both names are relative to
// the same folder, which keeps the rename within one file system. The object is finished either
// way and cannot be retried.
std::error_code TemporaryFile::replace(std::string const& target)
{
    auto error = flush();
    if (!error && ::renameat(m_folder.get(), m_name.c_str(), m_folder.get(), target.c_str()) != 0)
        error = last_system_error();
    if (error) {
        discard();
        return error;
    }
    done();
    return {};
}

// If the names for 1 and 2 are taken, both tries end in EEXIST and the name for 3 is returned.
// `candidate` has to reach a free name at some point, as a taken one just moves the loop on.
IoResult<std::string> TemporaryFile::publish_under_free_name(std::function<std::string(unsigned)> const& candidate)
{
    if (auto error = flush()) {
        discard();
        return unexpected(error);
    }
    int folder = m_folder.get();
    for (unsigned number = 1;; ++number) {
        auto name = candidate(number);
        if (rename_without_replacing(folder, m_name.c_str(), name.c_str()) == 0) {
            done();
            return name;
        }
        // Saved at once, since later calls may overwrite errno.
        int error = errno;
        if (error == EEXIST)
            continue;
        if (!is_unsupported(error)) {
            discard();
            return unexpected(std::error_code(error, std::system_category()));
        }
        // A file system without an exclusive rename: a hard link is just as
        // exclusive; without links either, the name is checked, then taken.
        if (::linkat(folder, m_name.c_str(), folder, name.c_str(), 0) == 0) {
            ::unlinkat(folder, m_name.c_str(), 0);
            // The file had two names for a moment; with the temporary one unlinked, the bytes stay
            // under the published name.
            done();
            return name;
        }
        error = errno;
        if (error == EEXIST)
            continue;
        // EMLINK means the file may not have another link, which says nothing about the name, so
        // the last way is still tried.
        if (!is_unsupported(error) && error != EMLINK) {
            discard();
            return unexpected(std::error_code(error, std::system_category()));
        }
        // Links are not followed, so a symbolic link that points nowhere still counts as a taken
        // name.
        struct stat info {};
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
            continue;
        if (::renameat(folder, m_name.c_str(), folder, name.c_str()) != 0) {
            auto failure = last_system_error();
            discard();
            return unexpected(failure);
        }
        done();
        return name;
    }
}

void remove_unfinished_files()
{
    auto journal = unfinished_journal();
    if (!journal)
        return;
    std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(journal->c_str()), &::closedir);
    if (!listing)
        return;
    // The dash matters: without it process 12 would take the records of process 123 for its own.
    auto own = std::to_string(::getpid()) + "-";
    while (dirent* entry = ::readdir(listing.get())) {
        std::string entry_name = entry->d_name;
        // This process's records are its own writes in progress.
        if (entry_name == "." || entry_name == ".." || entry_name.starts_with(own))
            continue;
        auto entry_path = *journal / entry_name;
        // O_NONBLOCK keeps the open from hanging on a pipe put in the folder, and O_NOFOLLOW
        // passes over symbolic links.
        int raw = ::open(entry_path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (raw < 0)
            continue;
        FileDescriptor entry_file(raw);
        auto text = read_all(entry_file.get(), 8192);
        entry_file.close();
        // A failed read gives an empty path, which is not absolute, so the record is dropped and
        // no file is touched.
        std::filesystem::path file = text ? std::filesystem::path(*text) : std::filesystem::path();
        auto name = file.filename().native();
        // Set just for a file whose lock cannot be taken. In the other cases the record goes, also
        // when its file or folder no longer exists.
        bool keep = false;
        if (file.is_absolute() && is_temporary_file_name(name)) {
            // The check and the unlink below both go through this descriptor, so they act on the
            // same folder even if its path is renamed meanwhile.
            int folder = ::open(file.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (folder >= 0) {
                FileDescriptor folder_file(folder);
                int leftover = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
                if (leftover >= 0) {
                    FileDescriptor leftover_file(leftover);
                    struct stat info {};
                    // Something other than a regular file of this user is left in place, even
                    // under a matching name.
                    bool regular = ::fstat(leftover, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
                    if (regular && ::flock(leftover, LOCK_EX | LOCK_NB) != 0)
                        keep = true;   // a running process still writes it
                    else if (regular)
                        ::unlinkat(folder, name.c_str(), 0);
                }
            }
        }
        if (!keep)
            ::unlink(entry_path.c_str());
    }
}

}
