#include "platform/dos/disk.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include "platform/dos/dos_text.h"
#include "platform/files/whole_file.h"

namespace zumbrix::platform {

namespace fs = std::filesystem;
using enum DosError;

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
  // The names of a killed save's leftovers are not for typing.
  for (const auto& component : components)
    if (SameIgnoringCase(component.substr(0, std::min(component.size(), kTemporaryPrefix.size())),
                         kTemporaryPrefix))
      return parsed;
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

// Whether a path lies in a folder or below it (both canonical).
bool Inside(const fs::path& path, const fs::path& folder) {
  const auto [folderEnd, pathAt] =
      std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return folderEnd == folder.end();
}

// How far the entries of a folder may lead: a link in the drive must end in
// a file or folder inside the drive's folder as the host resolves it. The
// resources folder is the program's own and has no such bound.
struct Bounds {
  std::optional<fs::path> within;

  static Bounds OfDrive(const fs::path& drive) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(drive, ec).lexically_normal();
    fs::path canonical = fs::weakly_canonical(absolute, ec);
    return {ec ? absolute : std::move(canonical)};
  }

  // The place an entry stands for: the entry itself, or the end of the link
  // it is; nothing for a link that leaves the bounds or leads nowhere.
  std::optional<fs::path> Admit(const fs::path& entry) const {
    std::error_code ec;
    if (!within || !fs::is_symlink(fs::symlink_status(entry, ec))) return entry;
    fs::path end = fs::canonical(entry, ec);
    if (ec || !Inside(end, *within)) return std::nullopt;
    return end;
  }
};

// A file a save left when it was killed before its rename. It is never found
// by name, listed or replaced: to DOS it is not there.
bool IsLeftover(std::string_view hostName) {
  return hostName.starts_with(kTemporaryPrefix);
}

// What DOS sees of an entry of a folder: the place it stands for and that
// place's status. Nothing for an entry DOS never sees: a leftover, a link
// that leaves the drive or leads nowhere, anything but a regular file or a
// folder (a FIFO, a socket, a device).
struct Seen {
  fs::path place;
  fs::file_status status;
};

std::optional<Seen> SeenEntry(const Bounds& bounds, const fs::path& entry) {
  if (IsLeftover(entry.filename().string())) return std::nullopt;
  auto place = bounds.Admit(entry);
  if (!place) return std::nullopt;
  std::error_code ec;
  const fs::file_status status = fs::status(*place, ec);
  if (ec || !(fs::is_directory(status) || fs::is_regular_file(status))) return std::nullopt;
  return Seen{std::move(*place), status};
}

// One entry of a host folder with the short name DOS shows for it.
struct HostEntry {
  std::string hostName;
  fs::path path;
  DirEntry entry;
};

// The entries of a folder DOS sees, in listing order (by name), each with a
// short name that is unique within the folder.
std::vector<HostEntry> ReadFolder(const Bounds& bounds, const fs::path& folder) {
  std::vector<HostEntry> entries;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const auto seen = SeenEntry(bounds, it->path());
    if (!seen) continue;
    HostEntry host;
    host.hostName = it->path().filename().string();
    host.path = it->path();
    if (fs::is_directory(seen->status)) {
      host.entry.directory = true;
    } else {
      std::error_code sizeError;
      host.entry.size = fs::file_size(seen->place, sizeError);
      if (sizeError) host.entry.size = 0;
    }
    std::error_code timeError;
    host.entry.modified = fs::last_write_time(seen->place, timeError);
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

// The entry of a folder a typed name stands for, whatever its letter case:
// of the host names with the same letters, the first in listing order that
// DOS sees, else the first of the others (which then cannot be opened); for
// a name with a numbered tail and no such host name, the entry DOS lists
// under that short name. So every spelling finds the one entry "dir" lists.
std::optional<fs::path> FindEntry(const Bounds& bounds, const fs::path& folder,
                                  const std::string& name) {
  std::optional<fs::path> seen, unseen;
  std::string seenName, unseenName;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string hostName = it->path().filename().string();
    if (!SameIgnoringCase(hostName, name) || IsLeftover(hostName)) continue;
    const bool visible = SeenEntry(bounds, it->path()).has_value();
    auto& found = visible ? seen : unseen;
    std::string& foundName = visible ? seenName : unseenName;
    if (!found || hostName < foundName) {
      found = it->path();
      foundName = hostName;
    }
  }
  if (seen) return seen;
  if (unseen || name.find('~') == std::string::npos) return unseen;
  const std::string wanted = UpperCase(name);
  for (const auto& host : ReadFolder(bounds, folder)) {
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

// A typed name's entry, found and admitted: `place` is what it stands for.
struct Found {
  DosError status = kNone;  // kNone, kFileNotFound (no entry), or kAccessDenied (a link refused)
  fs::path place;
};

Found FindAdmitted(const Bounds& bounds, const fs::path& folder, const std::string& name) {
  Found found;
  const auto entry = FindEntry(bounds, folder, name);
  if (!entry) {
    found.status = kFileNotFound;
    return found;
  }
  auto place = bounds.Admit(*entry);
  if (!place) {
    found.status = kAccessDenied;
    return found;
  }
  found.place = std::move(*place);
  return found;
}

// The host folder the folder part of a name leads to. ".." at the drive's
// root stays there, as on DOS.
struct FolderWalk {
  DosError status = kNone;  // kNone, kPathNotFound, or kAccessDenied for a link refused
  fs::path folder;
  int depth = 0;  // 0 at the drive's root
};

FolderWalk Walk(const Bounds& bounds, const fs::path& drive,
                const std::vector<std::string>& components) {
  FolderWalk walk;
  std::vector<fs::path> trail{drive};
  for (const auto& component : components) {
    if (component == ".") continue;
    if (component == "..") {
      if (trail.size() > 1) trail.pop_back();
      continue;
    }
    const Found found = FindAdmitted(bounds, trail.back(), component);
    if (found.status == kAccessDenied) {
      walk.status = kAccessDenied;
      return walk;
    }
    if (found.status != kNone || !IsFolder(found.place)) {
      walk.status = kPathNotFound;
      return walk;
    }
    trail.push_back(found.place);
  }
  walk.folder = trail.back();
  walk.depth = static_cast<int>(trail.size()) - 1;
  return walk;
}

struct Resolution {
  DosError status = kNone;  // kNone, kInvalidName, kPathNotFound or kAccessDenied
  fs::path path;
  bool inDrive = true;  // false for the program's own resource screens
};

enum class Use { kRead, kWrite };

// The resource screens come with the program, in their own folder. A file of
// the same name on the drive is read instead, as it would be in one DOS
// directory; and a picture saved under such a name goes to the drive, never
// over the program's own screens.
std::optional<Resolution> ResourceFile(const Bounds& bounds, const fs::path& drive,
                                       const fs::path& resources, std::string_view name, Use use) {
  if (!IsResourceName(name)) return std::nullopt;
  Resolution resolution;
  const Found onDrive = FindAdmitted(bounds, drive, std::string(name));
  if (onDrive.status == kAccessDenied) {
    resolution.status = kAccessDenied;
  } else if (onDrive.status == kNone) {
    resolution.path = onDrive.place;
  } else if (use == Use::kWrite) {
    resolution.path = drive / std::string(name);
  } else {
    const auto entry = FindEntry(Bounds{}, resources, std::string(name));
    resolution.path = entry ? *entry : resources / std::string(name);
    resolution.inDrive = false;
  }
  return resolution;
}

Resolution ResolveName(const fs::path& drive, const fs::path& resources, std::string_view name,
                       Use use = Use::kRead) {
  Resolution resolution;
  if (name.empty()) {
    resolution.status = kInvalidName;
    return resolution;
  }
  const Bounds bounds = Bounds::OfDrive(drive);
  if (auto resource = ResourceFile(bounds, drive, resources, name, use))
    return std::move(*resource);
  ParsedName parsed = Parse(name, false);
  if (!parsed.valid) {
    resolution.status = kInvalidName;
    return resolution;
  }
  // A name ending in "." or ".." stands for a folder, like one ending in "\".
  if (parsed.last == "." || parsed.last == "..") {
    parsed.folders.push_back(std::move(parsed.last));
    parsed.last.clear();
  }
  const FolderWalk walk = Walk(bounds, drive, parsed.folders);
  if (walk.status != kNone) {
    resolution.status = walk.status;
    return resolution;
  }
  if (parsed.last.empty()) {
    resolution.path = walk.folder;
    return resolution;
  }
  const Found found = FindAdmitted(bounds, walk.folder, parsed.last);
  if (found.status == kAccessDenied)
    resolution.status = kAccessDenied;
  else
    resolution.path = found.status == kNone ? found.place : walk.folder / parsed.last;
  return resolution;
}

DosError ErrorOfErrno(int error, bool writing) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case ELOOP:
      return kAccessDenied;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    case ENOENT:
      return writing ? kPathNotFound : kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EISDIR:
      return writing ? kNotAFile : kFileNotFound;
    case EINVAL:
    case ENXIO:
      return kNotAFile;
    case ENAMETOOLONG:
      return kInvalidName;
    default:
      return kIoError;
  }
}

// The file a save replaces or makes: the resolved place, which must be a
// regular file that may be written, or nothing yet.
struct SaveTarget {
  DosError status = kNone;
  std::optional<fs::perms> perms;  // an existing file's, which the new one keeps
};

SaveTarget FindSaveTarget(const fs::path& path) {
  SaveTarget target;
  std::error_code ec;
  const auto status = fs::symlink_status(path, ec);
  if (!fs::exists(status)) return target;
  if (!fs::is_regular_file(status)) {
    target.status = kNotAFile;
    return target;
  }
  // A file that may not be written is not replaced either.
  if (::access(path.c_str(), W_OK) != 0) {
    target.status = ErrorOfErrno(errno, true);
    return target;
  }
  target.perms = status.permissions();
  return target;
}

// Opens what a name resolves to for reading, as DOS opens a file.
DosError OpenForReading(const Resolution& resolution, RegularFile& file) {
  if (resolution.status != kNone) return resolution.status;
  // In the drive the place is the end of any link, which is not followed
  // again: nothing put in its place meanwhile leads elsewhere.
  if (const int error = file.Open(resolution.path, !resolution.inDrive))
    return ErrorOfErrno(error, false);
  return kNone;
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
  return resolution.status == kNone ? std::move(resolution.path) : fs::path();
}

bool Disk::CanOpenForReading(std::string_view dosName) const {
  RegularFile file;
  return OpenForReading(ResolveName(drive_, resources_, dosName), file) == kNone;
}

DosError Disk::ReadFile(std::string_view dosName, std::vector<std::uint8_t>& bytes,
                        std::size_t most, std::uintmax_t* size) const {
  bytes.clear();
  RegularFile file;
  if (const DosError error = OpenForReading(ResolveName(drive_, resources_, dosName), file);
      error != kNone)
    return error;
  if (size) *size = file.Size();
  if (const int error = file.Read(most, bytes)) return ErrorOfErrno(error, false);
  return kNone;
}

DosError Disk::WriteFile(std::string_view dosName, std::span<const std::uint8_t> bytes) const {
  const Resolution resolution = ResolveName(drive_, resources_, dosName, Use::kWrite);
  if (resolution.status != kNone) return resolution.status;
  if (IsFolder(resolution.path)) return kNotAFile;
  const SaveTarget target = FindSaveTarget(resolution.path);
  if (target.status != kNone) return target.status;

  if (const int error = WriteWholeFile(resolution.path, bytes, target.perms))
    return ErrorOfErrno(error, true);
  return kNone;
}

std::vector<DirEntry> Disk::List(std::string_view pattern) const {
  std::vector<DirEntry> listed;
  const Bounds bounds = Bounds::OfDrive(drive_);
  if (IsResourceName(pattern)) {
    // The drive's file of the name, else the program's own.
    const std::string name(pattern);
    const auto onDrive = FindEntry(bounds, drive_, name);
    const auto entry = onDrive ? onDrive : FindEntry(Bounds{}, resources_, name);
    const auto seen = entry ? SeenEntry(onDrive ? bounds : Bounds{}, *entry) : std::nullopt;
    if (!seen || !fs::is_regular_file(seen->status)) return listed;
    std::error_code ec;
    DirEntry found = ShortName(entry->filename().string());
    found.size = fs::file_size(seen->place, ec);
    found.modified = fs::last_write_time(seen->place, ec);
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
  FolderWalk walk = Walk(bounds, drive_, parsed.folders);
  if (walk.status != kNone) return listed;
  // A folder's own name lists what is in it.
  if (!parsed.last.empty() && !wildcards) {
    const Found found = FindAdmitted(bounds, walk.folder, parsed.last);
    if (found.status == kAccessDenied) return listed;
    if (found.status == kNone && IsFolder(found.place)) {
      walk.folder = found.place;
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
  for (auto& host : ReadFolder(bounds, walk.folder)) {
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

DosError Disk::PlaceNewFile(const fs::path& temporary,
                            const std::function<std::string(int)>& nameFor, int last,
                            std::string& placed) const {
  for (int number = 1; number <= last; ++number) {
    const std::string name = nameFor(number);
    // A name the drive holds in any letter case is taken.
    std::error_code error;
    const fs::path there = Resolve(name);
    if (there.empty() || fs::exists(fs::symlink_status(there, error))) continue;
    if (PlaceWithoutReplacing(temporary, drive_ / name)) {
      SyncFolder(drive_);
      placed = name;
      return kNone;
    }
    if (errno != EEXIST) return ErrorOfErrno(errno, true);
  }
  return kNoFreeName;
}

DosError Disk::WriteNewFile(const std::function<std::string(int)>& nameFor, int last,
                            std::span<const std::uint8_t> bytes, std::string& placed) const {
  fs::path temporary;
  const int fd = CreateTemporaryFile(drive_, temporary);
  if (fd < 0) return ErrorOfErrno(errno, true);
  int error = 0;
  if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  const DosError failure =
      error != 0 ? ErrorOfErrno(error, true) : PlaceNewFile(temporary, nameFor, last, placed);
  if (failure != kNone) ::unlink(temporary.c_str());
  return failure;
}

}  // namespace zumbrix::platform
