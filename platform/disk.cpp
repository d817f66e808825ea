#include "platform/disk.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include "platform/dos_text.h"
#include "platform/failure_numbers.h"
#include "platform/whole_file.h"

namespace zumbrix::platform {

namespace fs = std::filesystem;

namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}
bool IsWildcard(char c) {
  return c == '*' || c == '?';
}

// Characters DOS refuses in a name it opens or creates. The colon is allowed
// only as the drive's mark, which is taken off before this test.
bool IsForbidden(char c) {
  const auto code = static_cast<unsigned char>(c);
  if (code < 32) return true;
  switch (c) {
    case '"':
    case '<':
    case '>':
    case '|':
    case '+':
    case '=':
    case ';':
    case ',':
    case '[':
    case ']':
    case ':':
      return true;
    default:
      return false;
  }
}

// Characters a DOS short name may hold (upper case letters come from Upper).
bool IsShortNameChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '-':
    case '@':
    case '^':
    case '_':
    case '`':
    case '{':
    case '}':
    case '~':
      return true;
    default:
      return false;
  }
}

// A DOS name taken apart: folders on the way and the last component.
struct ParsedName {
  bool valid = false;
  std::vector<std::string> folders;
  std::string last;  // empty when the name ends in a separator or is the drive alone
};

ParsedName Parse(std::string_view name, bool allowWildcards) {
  ParsedName parsed;
  if (name.size() >= 2 && name[1] == ':') {
    if (Upper(name[0]) != 'C') return parsed;
    name.remove_prefix(2);
  }
  std::vector<std::string> components(1);
  for (char c : name) {
    if (IsSeparator(c)) {
      components.emplace_back();
    } else if (IsForbidden(c) || (IsWildcard(c) && !allowWildcards)) {
      return parsed;
    } else {
      components.back().push_back(c);
    }
  }
  parsed.last = std::move(components.back());
  components.pop_back();
  for (auto& component : components) {
    if (component.empty()) continue;  // leading or doubled separators
    if (std::any_of(component.begin(), component.end(), IsWildcard)) return parsed;
    parsed.folders.push_back(std::move(component));
  }
  parsed.valid = true;
  return parsed;
}

// The ZUMB.001 to ZUMB.008 resource screens, asked for without a folder.
bool IsResourceName(std::string_view name) {
  const std::string upper = UpperCase(name);
  return upper.size() == 8 && upper.starts_with("ZUMB.00") && upper[7] >= '1' && upper[7] <= '8';
}

// The pieces of a short name before collisions are numbered.
struct ShortParts {
  std::string base;  // cleaned, upper case, not yet cut to fit a tail
  std::string extension;
  bool fits = false;  // the host name already is a valid 8.3 name (in any case)
};

ShortParts SplitShort(const std::string& hostName) {
  ShortParts parts;
  const auto dot = hostName.rfind('.');
  const bool hasDot = dot != std::string::npos;
  const std::string base = hasDot ? hostName.substr(0, dot) : hostName;
  const std::string extension = hasDot ? hostName.substr(dot + 1) : std::string();

  const bool cleanChars = std::all_of(hostName.begin(), hostName.end(),
                                      [](char c) { return IsShortNameChar(c) || c == '.'; });
  parts.fits = cleanChars && !base.empty() && base.size() <= 8 &&
               base.find('.') == std::string::npos && extension.size() <= 3 &&
               !(hasDot && extension.empty());
  if (parts.fits) {
    parts.base = UpperCase(base);
    parts.extension = UpperCase(extension);
    return parts;
  }

  // Spaces vanish, leading dots vanish, anything else DOS refuses becomes "_".
  std::string trimmed;
  for (char c : hostName)
    if (c != ' ') trimmed.push_back(c);
  trimmed.erase(0, std::min(trimmed.find_first_not_of('.'), trimmed.size()));
  const auto lastDot = trimmed.rfind('.');
  std::string rawBase = lastDot == std::string::npos ? trimmed : trimmed.substr(0, lastDot);
  std::string rawExtension =
      lastDot == std::string::npos ? std::string() : trimmed.substr(lastDot + 1);
  auto clean = [](const std::string& text) {
    std::string result;
    for (char c : text) {
      if (c == '.') continue;
      result.push_back(IsShortNameChar(c) ? Upper(c) : '_');
    }
    return result;
  };
  parts.base = clean(rawBase);
  if (parts.base.empty()) parts.base = "_";
  parts.extension = clean(rawExtension).substr(0, 3);
  return parts;
}

std::string NumberedBase(const std::string& base, int number) {
  const std::string tail = "~" + std::to_string(number);
  return base.substr(0, 8 - std::min<std::size_t>(tail.size(), 7)) + tail;
}

// One entry of a host folder with the short name DOS shows for it.
struct HostEntry {
  std::string hostName;
  fs::path path;
  DirEntry entry;
};

// The entries of a folder in listing order (by name), each with a short name
// that is unique within the folder. Entries that are neither regular files nor
// folders (devices, sockets, broken links) are left out, as DOS never sees them.
std::vector<HostEntry> ReadFolder(const fs::path& folder) {
  std::vector<HostEntry> entries;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code statusError;
    const auto status = it->status(statusError);
    if (statusError) continue;
    HostEntry host;
    host.hostName = it->path().filename().string();
    host.path = it->path();
    if (fs::is_directory(status)) {
      host.entry.directory = true;
    } else if (fs::is_regular_file(status)) {
      std::error_code sizeError;
      host.entry.size = fs::file_size(it->path(), sizeError);
      if (sizeError) host.entry.size = 0;
    } else {
      continue;
    }
    std::error_code timeError;
    host.entry.modified = fs::last_write_time(it->path(), timeError);
    entries.push_back(std::move(host));
  }
  std::sort(entries.begin(), entries.end(), [](const HostEntry& a, const HostEntry& b) {
    const std::string ua = UpperCase(a.hostName), ub = UpperCase(b.hostName);
    return ua != ub ? ua < ub : a.hostName < b.hostName;
  });

  // Names that already fit 8.3 keep their form; the others, and a second name
  // equal to one already taken, get numbered tails in listing order.
  std::set<std::string> taken;
  std::vector<ShortParts> parts;
  std::vector<bool> named(entries.size(), false);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    parts.push_back(SplitShort(entries[i].hostName));
    if (!parts[i].fits) continue;
    if (taken.insert(parts[i].base + "." + parts[i].extension).second) {
      entries[i].entry.name = parts[i].base;
      entries[i].entry.extension = parts[i].extension;
      named[i] = true;
    }
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (named[i]) continue;
    for (int number = 1;; ++number) {
      const std::string base = NumberedBase(parts[i].base, number);
      if (taken.insert(base + "." + parts[i].extension).second) {
        entries[i].entry.name = base;
        entries[i].entry.extension = parts[i].extension;
        break;
      }
    }
  }
  return entries;
}

// The entry of a folder a typed name stands for: the same spelling first, then
// the same letters in any case, then (for a name with a numbered tail) the
// short name DOS would list for a long host name.
std::optional<fs::path> FindEntry(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(folder / name, ec))) return folder / name;
  std::optional<fs::path> found;
  std::string foundName;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string hostName = it->path().filename().string();
    if (SameIgnoringCase(hostName, name) && (!found || hostName < foundName)) {
      found = it->path();
      foundName = hostName;
    }
  }
  if (found || name.find('~') == std::string::npos) return found;
  const std::string wanted = UpperCase(name);
  for (const auto& host : ReadFolder(folder)) {
    const std::string shortName = host.entry.extension.empty()
                                      ? host.entry.name
                                      : host.entry.name + "." + host.entry.extension;
    if (shortName == wanted) return host.path;
  }
  return std::nullopt;
}

bool IsFolder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(fs::status(path, ec));
}

// The host folder the folder part of a name leads to. ".." at the drive's
// root stays there, as on DOS.
struct FolderWalk {
  bool found = false;
  fs::path folder;
  int depth = 0;  // 0 at the drive's root
};

FolderWalk Walk(const fs::path& drive, const std::vector<std::string>& components) {
  FolderWalk walk;
  std::vector<fs::path> trail{drive};
  for (const auto& component : components) {
    if (component == ".") continue;
    if (component == "..") {
      if (trail.size() > 1) trail.pop_back();
      continue;
    }
    const auto entry = FindEntry(trail.back(), component);
    if (!entry || !IsFolder(*entry)) return walk;
    trail.push_back(*entry);
  }
  walk.found = true;
  walk.folder = trail.back();
  walk.depth = static_cast<int>(trail.size()) - 1;
  return walk;
}

struct Resolution {
  int status = 0;  // 0, kBadFileName or kPathNotFound
  fs::path path;
};

enum class Use { kRead, kWrite };

// The resource screens come with the program, in their own folder. A file of
// the same name on the drive is read instead, as it would be in one DOS
// directory; and a picture saved under such a name goes to the drive, never
// over the program's own screens.
std::optional<fs::path> ResourceFile(const fs::path& drive, const fs::path& resources,
                                     std::string_view name, Use use) {
  if (!IsResourceName(name)) return std::nullopt;
  const auto onDrive = FindEntry(drive, std::string(name));
  if (onDrive || use == Use::kWrite) return onDrive ? *onDrive : drive / std::string(name);
  const auto entry = FindEntry(resources, std::string(name));
  return entry ? *entry : resources / std::string(name);
}

Resolution ResolveName(const fs::path& drive, const fs::path& resources, std::string_view name,
                       Use use = Use::kRead) {
  Resolution resolution;
  if (name.empty()) {
    resolution.status = kBadFileName;
    return resolution;
  }
  if (auto resource = ResourceFile(drive, resources, name, use)) {
    resolution.path = std::move(*resource);
    return resolution;
  }
  ParsedName parsed = Parse(name, false);
  if (!parsed.valid) {
    resolution.status = kBadFileName;
    return resolution;
  }
  // A name ending in "." or ".." stands for a folder, like one ending in "\".
  if (parsed.last == "." || parsed.last == "..") {
    parsed.folders.push_back(std::move(parsed.last));
    parsed.last.clear();
  }
  const FolderWalk walk = Walk(drive, parsed.folders);
  if (!walk.found) {
    resolution.status = kPathNotFound;
    return resolution;
  }
  if (parsed.last.empty()) {
    resolution.path = walk.folder;
  } else {
    const auto entry = FindEntry(walk.folder, parsed.last);
    resolution.path = entry ? *entry : walk.folder / parsed.last;
  }
  return resolution;
}

int FailureOfErrno(int error, bool writing) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    case ENOENT:
      return writing ? kPathNotFound : kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EISDIR:
      return writing ? kPathFileAccessError : kFileNotFound;
    case ENAMETOOLONG:
      return kBadFileName;
    default:
      return kDeviceIoError;
  }
}

// Whether a path lies in a folder or below it (both canonical).
bool Inside(const fs::path& path, const fs::path& folder) {
  const auto [folderEnd, pathAt] =
      std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return folderEnd == folder.end();
}

// The file a save writes: the named entry, or, when that is a link, the file
// the link names, so that the link stays. It must lie inside the drive and
// be a regular file or nothing yet.
struct SaveTarget {
  int status = 0;
  fs::path path;
  std::optional<fs::perms> perms;  // an existing file's, which the new one keeps
};

SaveTarget FindSaveTarget(const fs::path& drive, const fs::path& named) {
  constexpr int kMostLinks = 40;
  SaveTarget target;
  fs::path path = named;
  std::error_code ec;
  // A dangling link names the file it would create, so the links are
  // followed one by one rather than by canonical().
  for (int links = 0; fs::is_symlink(fs::symlink_status(path, ec)); ++links) {
    const fs::path next = fs::read_symlink(path, ec);
    if (ec || links == kMostLinks) {
      target.status = kPathFileAccessError;
      return target;
    }
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  const fs::path canonical = fs::weakly_canonical(path, ec);
  if (ec) {
    target.status = FailureOfErrno(ec.value(), true);
    return target;
  }
  std::error_code driveError;
  if (!Inside(canonical, fs::weakly_canonical(drive, driveError)) || driveError) {
    target.status = kPermissionDenied;
    return target;
  }
  const auto status = fs::status(canonical, ec);
  if (fs::exists(status)) {
    if (!fs::is_regular_file(status)) {
      target.status = kPathFileAccessError;
      return target;
    }
    // A file that may not be written is not replaced either.
    if (::access(canonical.c_str(), W_OK) != 0) {
      target.status = FailureOfErrno(errno, true);
      return target;
    }
    target.perms = status.permissions();
  }
  target.path = canonical;
  return target;
}

// A DOS file name pattern as the 11 characters of a directory entry: name
// padded to 8, extension to 3, "*" widened to "?" up to the end of its part.
std::string Template(std::string_view pattern) {
  const auto dot = pattern.rfind('.');
  std::string_view base = dot == std::string_view::npos ? pattern : pattern.substr(0, dot);
  // DOS lists every extension of a name typed without one.
  std::string_view extension = dot == std::string_view::npos ? "*" : pattern.substr(dot + 1);
  if (base.empty()) base = "*";
  auto widen = [](std::string_view part, std::size_t width) {
    std::string result;
    for (char c : part) {
      if (result.size() == width) break;
      if (c == '*') {
        result.append(width - result.size(), '?');
        break;
      }
      result.push_back(Upper(c));
    }
    result.append(width - result.size(), ' ');
    return result;
  };
  return widen(base, 8) + widen(extension, 3);
}

bool MatchesTemplate(const std::string& pattern, const DirEntry& entry) {
  std::string key = entry.name.substr(0, 8);
  key.append(8 - key.size(), ' ');
  key += entry.extension.substr(0, 3);
  key.append(11 - key.size(), ' ');
  for (std::size_t i = 0; i < 11; ++i)
    if (pattern[i] != '?' && pattern[i] != key[i]) return false;
  return true;
}

DirEntry FolderEntry(std::string name, const fs::path& folder) {
  DirEntry entry;
  entry.name = std::move(name);
  entry.directory = true;
  std::error_code ec;
  entry.modified = fs::last_write_time(folder, ec);
  return entry;
}

}  // namespace

DirEntry ShortName(const std::string& hostName) {
  const ShortParts parts = SplitShort(hostName);
  DirEntry entry;
  entry.name = parts.fits ? parts.base : NumberedBase(parts.base, 1);
  entry.extension = parts.extension;
  return entry;
}

Disk::Disk(fs::path drive, fs::path resources)
    : drive_(std::move(drive)), resources_(std::move(resources)) {}

fs::path Disk::Resolve(std::string_view dosName) const {
  Resolution resolution = ResolveName(drive_, resources_, dosName);
  return resolution.status == 0 ? std::move(resolution.path) : fs::path();
}

bool Disk::CanOpenForReading(std::string_view dosName) const {
  const Resolution resolution = ResolveName(drive_, resources_, dosName);
  if (resolution.status != 0) return false;
  std::error_code ec;
  if (!fs::is_regular_file(fs::status(resolution.path, ec))) return false;
  std::ifstream in(resolution.path, std::ios::binary);
  return in.is_open();
}

int Disk::ReadFile(std::string_view dosName, std::vector<std::uint8_t>& bytes) const {
  bytes.clear();
  const Resolution resolution = ResolveName(drive_, resources_, dosName);
  if (resolution.status != 0) return resolution.status;
  std::error_code ec;
  const auto status = fs::status(resolution.path, ec);
  if (status.type() == fs::file_type::not_found || fs::is_directory(status)) return kFileNotFound;
  if (ec) return FailureOfErrno(ec.value(), false);
  errno = 0;
  std::ifstream in(resolution.path, std::ios::binary);
  if (!in.is_open()) return FailureOfErrno(errno, false);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return kDeviceIoError;
  return 0;
}

int Disk::WriteFile(std::string_view dosName, std::span<const std::uint8_t> bytes) const {
  const Resolution resolution = ResolveName(drive_, resources_, dosName, Use::kWrite);
  if (resolution.status != 0) return resolution.status;
  if (IsFolder(resolution.path)) return kPathFileAccessError;
  const SaveTarget target = FindSaveTarget(drive_, resolution.path);
  if (target.status != 0) return target.status;

  if (const int error = WriteWholeFile(target.path, bytes, target.perms))
    return FailureOfErrno(error, true);
  return 0;
}

std::vector<DirEntry> Disk::List(std::string_view pattern) const {
  std::vector<DirEntry> listed;
  if (const auto entry = ResourceFile(drive_, resources_, pattern, Use::kRead)) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::status(*entry, ec))) return listed;
    DirEntry found = ShortName(entry->filename().string());
    found.size = fs::file_size(*entry, ec);
    found.modified = fs::last_write_time(*entry, ec);
    listed.push_back(std::move(found));
    return listed;
  }
  ParsedName parsed = Parse(pattern, true);
  if (!parsed.valid) return listed;
  const bool wildcards = std::any_of(parsed.last.begin(), parsed.last.end(), IsWildcard);
  if (parsed.last == "." || parsed.last == "..") {
    parsed.folders.push_back(std::move(parsed.last));
    parsed.last.clear();
  }
  FolderWalk walk = Walk(drive_, parsed.folders);
  if (!walk.found) return listed;
  // A folder's own name lists what is in it.
  if (!parsed.last.empty() && !wildcards) {
    const auto entry = FindEntry(walk.folder, parsed.last);
    if (entry && IsFolder(*entry)) {
      walk.folder = *entry;
      ++walk.depth;
      parsed.last.clear();
    }
  }
  const std::string matcher = Template(parsed.last.empty() ? std::string_view("*.*") : parsed.last);

  std::vector<DirEntry> candidates;
  if (walk.depth > 0) {
    candidates.push_back(FolderEntry(".", walk.folder));
    candidates.push_back(FolderEntry("..", walk.folder.parent_path()));
  }
  for (const auto& c : candidates)
    if (MatchesTemplate(matcher, c)) listed.push_back(c);
  for (auto& host : ReadFolder(walk.folder)) {
    // A long host name typed in full finds its entry too.
    const bool literal =
        !wildcards && !parsed.last.empty() && SameIgnoringCase(host.hostName, parsed.last);
    if (literal || MatchesTemplate(matcher, host.entry)) listed.push_back(std::move(host.entry));
  }
  return listed;
}

std::uintmax_t Disk::FreeBytes() const {
  std::error_code ec;
  const auto space = fs::space(drive_, ec);
  return ec ? 0 : space.available;
}

int Disk::PlaceNewFile(const fs::path& temporary, const std::function<std::string(int)>& nameFor,
                       int last, std::string& placed) const {
  for (int number = 1; number <= last; ++number) {
    const std::string name = nameFor(number);
    // A name the drive holds in any letter case is taken.
    std::error_code error;
    const fs::path there = Resolve(name);
    if (there.empty() || fs::exists(fs::symlink_status(there, error))) continue;
    if (PlaceWithoutReplacing(temporary, drive_ / name)) {
      SyncFolder(drive_);
      placed = name;
      return 0;
    }
    if (errno != EEXIST) return FailureOfErrno(errno, true);
  }
  return kPathFileAccessError;
}

int Disk::WriteNewFile(const std::function<std::string(int)>& nameFor, int last,
                       std::span<const std::uint8_t> bytes, std::string& placed) const {
  fs::path temporary;
  const int fd = CreateTemporaryFile(drive_, temporary);
  if (fd < 0) return FailureOfErrno(errno, true);
  int error = 0;
  if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  const int failure =
      error != 0 ? FailureOfErrno(error, true) : PlaceNewFile(temporary, nameFor, last, placed);
  if (failure != 0) ::unlink(temporary.c_str());
  return failure;
}

}  // namespace zumbrix::platform
