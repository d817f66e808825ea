// Host files named on the command line: read with a limit, written whole or
// not at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zumbrix::platform {

// The names of the temporary files a write makes beside its target start
// with this: a file left by a write that was killed carries it.
inline constexpr std::string_view kTemporaryPrefix = ".zumbrix-save-";

// Writes `bytes` to `path` through a temporary file in the same folder,
// synced, put in place with one rename only when it is whole; the new file
// gets `permissions` when given (an old file's, say). Returns 0, or the
// errno of what failed: the file at `path` is then as it was and no
// temporary file is left behind.
int WriteWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                   std::optional<std::filesystem::perms> permissions = std::nullopt);

// Reads a regular file of at most `limit` bytes. Returns 0, or an errno:
// EFBIG for a larger file, EINVAL for one that is not a regular file (a
// folder, a FIFO, a device).
int ReadHostFile(const std::filesystem::path& path, std::size_t limit,
                 std::vector<std::uint8_t>& bytes);

// Reads what the file `fd` gives until it ends, at most `limit` bytes,
// whatever it is but a folder: a regular file, a FIFO, a pipe, a terminal.
// Returns 0, or an errno: EFBIG when there is more (an endless device, a
// larger file), EISDIR for a folder.
int ReadStream(int fd, std::size_t limit, std::string& text);
// The same for the file at `path`, opened as it is: a FIFO waits for its
// writer.
int ReadHostStream(const std::filesystem::path& path, std::size_t limit, std::string& text);

}  // namespace zumbrix::platform
