#include "platform/dos/disk.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/dos/dos_text.h"
#include "platform/files/portable.h"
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

ShortParts SplitShort(std::string_view hostName) {
  ShortParts parts;
  const auto dot = hostName.rfind('.');
  const bool hasDot = dot != std::string_view::npos;
  const std::string_view base = hasDot ? hostName.substr(0, dot) : hostName;
  const std::string_view extension = hasDot ? hostName.substr(dot + 1) : std::string_view();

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

// One entry of a host folder as a read of the folder gave it.
struct RawEntry {
  std::string hostName;
  std::string upper;   // the name in upper case: for matching in any case, and the listing order
  fs::file_type type;  // as the folder told it: a link is a symlink, and none when not told
};

// What DOS sees of an entry of a folder: the place it stands for and that
// place's kind (a regular file or a folder).
struct Seen {
  fs::path place;
  bool directory = false;
};

// What DOS sees of an entry that is no leftover, `type` as its folder told it
// (none: not told): nothing for a link that leaves the drive or leads
// nowhere, or anything but a regular file or a folder (a FIFO, a socket, a
// device).
std::optional<Seen> SeenEntry(const Bounds& bounds, fs::path entry,
                              fs::file_type type = fs::file_type::none) {
  std::error_code ec;
  if (type == fs::file_type::none) type = fs::symlink_status(entry, ec).type();
  if (type == fs::file_type::symlink) {
    auto place = bounds.Admit(entry);
    if (!place) return std::nullopt;
    type = fs::status(*place, ec).type();
    if (ec) return std::nullopt;
    entry = std::move(*place);
  }
  if (type != fs::file_type::regular && type != fs::file_type::directory) return std::nullopt;
  return Seen{std::move(entry), type == fs::file_type::directory};
}

// One entry of a host folder with the short name DOS shows for it.
struct HostEntry {
  std::string_view hostName;  // the folder read's own
  Seen seen;
  DirEntry entry;  // its short name; its size and time only once asked for (Details)
};

// A host folder read once. Every look-up and listing an operation makes in a
// folder works on one read of it, so a crowded folder costs one read however
// many names are looked up: the entries and their kinds come from the read
// itself; only links are looked at further, and only when needed; the short
// names are worked out the first time one is asked for.
class FolderRead {
 public:
  FolderRead(const Bounds& bounds, fs::path folder) : bounds_(bounds), folder_(std::move(folder)) {
    DIR* dir = ::opendir(folder_.c_str());
    if (!dir) return;
    while (const dirent* d = ::readdir(dir)) {
      const std::string_view name = d->d_name;
      if (name == "." || name == "..") continue;
      raw_.push_back({std::string(name), UpperCase(name), TypeOf(d->d_type)});
    }
    ::closedir(dir);
  }

  const fs::path& folder() const { return folder_; }

  // The entry a typed name stands for, whatever its letter case: of the host
  // names with the same letters, the first in listing order that DOS sees,
  // else the first of the others (which then cannot be opened); for a name
  // with a numbered tail and no such host name, the entry DOS lists under
  // that short name. So every spelling finds the one entry "dir" lists.
  std::optional<fs::path> Find(const std::string& name) {
    const std::string wanted = UpperCase(name);
    const RawEntry *seen = nullptr, *unseen = nullptr;
    for (const RawEntry& raw : raw_) {
      if (raw.upper != wanted || IsLeftover(raw.hostName)) continue;
      const RawEntry*& found = SeenOf(raw) ? seen : unseen;
      if (!found || raw.hostName < found->hostName) found = &raw;
    }
    if (seen || unseen) return folder_ / (seen ? seen : unseen)->hostName;
    if (name.find('~') == std::string::npos) return std::nullopt;
    if (byShortName_.empty()) {
      const auto& listing = Listing();
      for (std::size_t i = 0; i < listing.size(); ++i) {
        const DirEntry& e = listing[i].entry;
        byShortName_.emplace(e.extension.empty() ? e.name : e.name + "." + e.extension, i);
      }
    }
    const auto found = byShortName_.find(wanted);
    if (found == byShortName_.end()) return std::nullopt;
    return folder_ / std::string(listing_->at(found->second).hostName);
  }

  // Whether the folder holds an entry of the name in any letter case, seen
  // by DOS or not: a name a new file may not take.
  bool Holds(std::string_view name) const {
    const std::string wanted = UpperCase(name);
    return std::any_of(raw_.begin(), raw_.end(),
                       [&](const RawEntry& raw) { return raw.upper == wanted; });
  }

  // The entries DOS sees, in listing order (by name), each with a short name
  // that is unique within the folder.
  std::vector<HostEntry>& Listing() {
    if (listing_) return *listing_;
    std::vector<std::pair<const RawEntry*, Seen>> seen;
    seen.reserve(raw_.size());
    for (const RawEntry& raw : raw_)
      if (auto place = SeenOf(raw)) seen.emplace_back(&raw, std::move(*place));
    // Sorted by their names, each place moved once.
    std::vector<std::size_t> order(seen.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      const RawEntry &ra = *seen[a].first, &rb = *seen[b].first;
      return ra.upper != rb.upper ? ra.upper < rb.upper : ra.hostName < rb.hostName;
    });
    std::vector<HostEntry>& entries = listing_.emplace();
    entries.reserve(seen.size());
    for (const std::size_t i : order) {
      auto& [raw, place] = seen[i];
      HostEntry& host = entries.emplace_back();
      host.hostName = raw->hostName;
      host.entry.directory = place.directory;
      host.seen = std::move(place);
    }
    NameShortly(entries);
    return entries;
  }

  // Fills in an entry's size and time, as "dir" shows them.
  static void Details(HostEntry& host) {
    // One look at the file for both.
    struct stat status {};
    if (::stat(host.seen.place.c_str(), &status) != 0) return;
    if (!host.seen.directory) host.entry.size = static_cast<std::uintmax_t>(status.st_size);
    host.entry.modified = SystemToFileTime(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
  }

 private:
  static fs::file_type TypeOf(unsigned char type) {
    switch (type) {
      case DT_REG:
        return fs::file_type::regular;
      case DT_DIR:
        return fs::file_type::directory;
      case DT_LNK:
        return fs::file_type::symlink;
      case DT_UNKNOWN:
        return fs::file_type::none;
      default:
        return fs::file_type::unknown;  // a FIFO, a socket, a device: never seen
    }
  }

  // Nothing for a leftover, or what SeenEntry says.
  std::optional<Seen> SeenOf(const RawEntry& raw) const {
    if (IsLeftover(raw.hostName)) return std::nullopt;
    return SeenEntry(bounds_, folder_ / raw.hostName, raw.type);
  }

  // Names that already fit 8.3 keep their form; the others, and a second
  // name equal to one already taken, get numbered tails in listing order,
  // each the lowest number still free. The names a number of D digits gives
  // depend on the base's first 7 - D characters alone, and what is taken
  // stays taken: so for each such start, extension and D the numbers tried
  // only grow, and a crowd of long names sharing a start costs no more than
  // the names themselves.
  static void NameShortly(std::vector<HostEntry>& entries) {
    std::unordered_set<std::string> taken;
    taken.reserve(entries.size());
    std::vector<ShortParts> parts;
    parts.reserve(entries.size());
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
    // The last number tried for a start, extension and number of digits,
    // under the name the first such number gives ("APICTU~1.PIC").
    std::unordered_map<std::string, int> lastTried;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      bool done = named[i];
      for (int first = 1; !done; first *= 10) {
        const std::string key = NumberedBase(parts[i].base, first) + "." + parts[i].extension;
        int& tried = lastTried.try_emplace(key, first - 1).first->second;
        const int end = first > std::numeric_limits<int>::max() / 10
                            ? std::numeric_limits<int>::max()
                            : first * 10 - 1;
        while (!done && tried < end) {
          const std::string base = NumberedBase(parts[i].base, ++tried);
          done = taken.insert(base + "." + parts[i].extension).second;
          if (done) {
            entries[i].entry.name = base;
            entries[i].entry.extension = parts[i].extension;
          }
        }
      }
    }
  }

  Bounds bounds_;
  fs::path folder_;
  std::vector<RawEntry> raw_;
  std::optional<std::vector<HostEntry>> listing_;
  std::unordered_map<std::string, std::size_t> byShortName_;
};

bool IsFolder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(fs::status(path, ec));
}

// A typed name's entry, found and admitted: `place` is what it stands for.
struct Found {
  DosError status = kNone;  // kNone, kFileNotFound (no entry), or kAccessDenied (a link refused)
  fs::path place;
};

Found FindAdmitted(const Bounds& bounds, FolderRead& folder, const std::string& name) {
  Found found;
  const auto entry = folder.Find(name);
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
    FolderRead folder(bounds, trail.back());
    const Found found = FindAdmitted(bounds, folder, component);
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
  FolderRead driveFolder(bounds, drive);
  const Found onDrive = FindAdmitted(bounds, driveFolder, std::string(name));
  if (onDrive.status == kAccessDenied) {
    resolution.status = kAccessDenied;
  } else if (onDrive.status == kNone) {
    resolution.path = onDrive.place;
  } else if (use == Use::kWrite) {
    resolution.path = drive / std::string(name);
  } else {
    const Bounds none;
    const auto entry = FolderRead(none, resources).Find(std::string(name));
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
  FolderRead folder(bounds, walk.folder);
  const Found found = FindAdmitted(bounds, folder, parsed.last);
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
  entry.place = folder;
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

std::string Disk::DosNameOf(const fs::path& hostPath) const {
  const Bounds bounds = Bounds::OfDrive(drive_);
  std::error_code error;
  const fs::path path = fs::weakly_canonical(fs::absolute(hostPath, error), error);
  if (error || !bounds.within) return {};
  const fs::path inside = path.lexically_relative(*bounds.within);
  if (inside.empty() || *inside.begin() == ".." || inside == ".") return {};
  // The canonical path holds no link: each of its parts is an entry of the
  // folder before it, listed under its own short name.
  std::string name;
  fs::path folder = *bounds.within;
  for (const fs::path& part : inside) {
    FolderRead read(bounds, folder);
    const auto& listing = read.Listing();
    const auto entry = std::find_if(listing.begin(), listing.end(), [&](const HostEntry& host) {
      return host.hostName == part.string();
    });
    if (entry == listing.end()) return {};
    if (!name.empty()) name += '\\';
    name += entry->entry.name;
    if (!entry->entry.extension.empty()) name += "." + entry->entry.extension;
    folder = entry->seen.place;
  }
  return name;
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

DosError Disk::ReadEntry(const DirEntry& entry, std::vector<std::uint8_t>& bytes, std::size_t most,
                         std::uintmax_t* size) const {
  bytes.clear();
  if (entry.directory || entry.place.empty()) return kFileNotFound;
  // A place in the drive is never a link (a link's is where it ends), and
  // what is put there meanwhile is not followed.
  RegularFile file;
  if (const int error = file.OpenListed(entry.place)) return ErrorOfErrno(error, false);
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
    const Bounds none;
    const auto onDrive = FolderRead(bounds, drive_).Find(name);
    const auto entry = onDrive ? onDrive : FolderRead(none, resources_).Find(name);
    const auto seen = entry ? SeenEntry(onDrive ? bounds : none, *entry) : std::nullopt;
    if (!seen || seen->directory) return listed;
    const std::string hostName = entry->filename().string();
    HostEntry host{hostName, *seen, ShortName(hostName)};
    FolderRead::Details(host);
    host.entry.place = seen->place;
    listed.push_back(std::move(host.entry));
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
  std::optional<FolderRead> folder;
  folder.emplace(bounds, walk.folder);
  // A folder's own name lists what is in it.
  if (!parsed.last.empty() && !wildcards) {
    const Found found = FindAdmitted(bounds, *folder, parsed.last);
    if (found.status == kAccessDenied) return listed;
    if (found.status == kNone && IsFolder(found.place)) {
      walk.folder = found.place;
      ++walk.depth;
      parsed.last.clear();
      folder.emplace(bounds, walk.folder);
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
  for (auto& host : folder->Listing()) {
    // A long host name typed in full finds its entry too.
    const bool literal =
        !wildcards && !parsed.last.empty() && SameIgnoringCase(host.hostName, parsed.last);
    if (!literal && !MatchesTemplate(matcher, host.entry)) continue;
    FolderRead::Details(host);
    // The listing is not looked at again: its places go with the entries.
    host.entry.place = std::move(host.seen.place);
    listed.push_back(std::move(host.entry));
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
  // The drive is read once: a name it holds in any letter case is taken.
  const FolderRead drive(Bounds::OfDrive(drive_), drive_);
  for (int number = 1; number <= last; ++number) {
    const std::string name = nameFor(number);
    if (drive.Holds(name)) continue;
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
  if (failure != kNone) RemoveTemporaryFile(temporary);
  return failure;
}

}  // namespace zumbrix::platform
