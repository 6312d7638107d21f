// A folder whose files the libraries exchange with an outside program: a
// local folder, or a folder of a network share reached through the share
// client (smb_share.h). One interface, so that an exchange works the same
// wherever its folder lives.
//
// Names are plain file names inside the folder; a name with a separator,
// "." or ".." is refused, so that nothing outside the folder is touched.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class FileStoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct FileEntry {
    std::string name;
    std::uint64_t size = 0;
    // Time of the last change, in nanoseconds since the epoch as the folder's
    // owner keeps it; only compared with itself.
    std::int64_t modified = 0;
    bool directory = false;
};

class FileStore {
  public:
    virtual ~FileStore();

    // The folder as people write it, for messages and logs; never a password.
    virtual const std::string& location() const = 0;

    // The whole file, or nothing when it is missing or cannot be read.
    virtual std::optional<std::string> read(std::string_view name) = 0;
    // Size and time of the last change, or nothing when the file is missing.
    virtual std::optional<FileEntry> stat(std::string_view name) = 0;
    // Replaces the file by `bytes` in one step: written beside it under a
    // temporary name, then renamed over it, so that a reader never sees half
    // of it. Throws FileStoreError.
    virtual void write(std::string_view name, std::string_view bytes) = 0;
    // Adds bytes at the end of the file, creating it when missing. Throws
    // FileStoreError.
    virtual void append(std::string_view name, std::string_view bytes) = 0;
    // Renames a file of the folder, replacing the target. Throws FileStoreError.
    virtual void rename(std::string_view from, std::string_view to) = 0;
    // Removes the file; true when it is gone afterwards (also when it was
    // never there).
    virtual bool remove(std::string_view name) = 0;
    // The files and folders in the folder ("." and ".." left out, and so is
    // any name that is not a plain file name). Throws FileStoreError.
    virtual std::vector<FileEntry> list() = 0;
    // Creates the folder (and, locally, its parents) when it is missing; true
    // when it exists afterwards.
    virtual bool make_folder() = 0;
};

// A local folder. Backslashes in the path (the hosts' own separator) are
// taken as folder separators.
std::unique_ptr<FileStore> local_folder(std::string_view path);

// Refuses (FileStoreError) a name that is not a plain file name.
void check_file_name(std::string_view name);

}  // namespace platform
