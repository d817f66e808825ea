#include "platform/outside/picture_programs.h"

#include <algorithm>

#include "platform/dos/command_interpreter.h"
#include "platform/dos/memory_image.h"
#include "platform/pc/machine.h"
#include "platform/pc/text_cells.h"

namespace zumbrix::platform {

namespace {

constexpr int kStatusRow = kTextRows;
constexpr std::string_view kStatusKeys =
    "\x1b\x1a PgUp PgDn: other picture   Space: hide   Esc: back ";

// Up to `count` bytes from the start of a file the drive lets us read.
std::optional<std::vector<std::uint8_t>> ReadStart(const Disk& disk, std::string_view name,
                                                   std::size_t count, std::uintmax_t& size) {
  std::vector<std::uint8_t> bytes;
  if (disk.ReadFile(name, bytes, count, &size) != DosError::kNone) return std::nullopt;
  return bytes;
}

// Where a picture file's header puts its bytes, when "Load a picture" would
// load it whole.
struct Placement {
  std::size_t offset;
  std::size_t length;
};

std::optional<Placement> Place(const std::vector<std::uint8_t>& start, std::uintmax_t size) {
  const auto header = ReadMemoryImageHeader(start);
  if (!header || !IsPictureFile(*header, size)) return std::nullopt;
  return Placement{header->offset, header->length};
}

std::string DosName(const DirEntry& entry) {
  return entry.extension.empty() ? entry.name : entry.name + "." + entry.extension;
}

// A text row of the graphics screen in inverse, readable over any picture.
void DrawInverseRow(Adapter& adapter, int row, std::string_view text) {
  for (int column = 1; column <= 80; ++column) {
    const auto code = static_cast<unsigned char>(
        column <= static_cast<int>(text.size()) ? text[column - 1] : ' ');
    DrawGlyphCell(adapter, row, column, code, 1);
    for (int line = 0; line < 8; ++line)
      adapter.memory[Adapter::PixelByte((column - 1) * 8, (row - 1) * 8 + line)] ^= 0xFF;
  }
}

// The screen a picture program found, put back when it ends, whatever ends it.
class ScreenFound {
 public:
  explicit ScreenFound(Adapter& adapter) : adapter_(adapter), found_(adapter) {}
  ~ScreenFound() { adapter_ = found_; }
  ScreenFound(const ScreenFound&) = delete;
  ScreenFound& operator=(const ScreenFound&) = delete;
  const Adapter& found() const { return found_; }

 private:
  Adapter& adapter_;
  const Adapter found_;
};

enum class ViewerStep { kNext, kPrevious, kFirst, kLast, kStatusLine, kBack };

struct ViewerKey {
  bool extended;
  char code;  // the character, or the scan code of an extended key
  ViewerStep step;
};

constexpr ViewerKey kViewerKeys[] = {
    {true, 'M', ViewerStep::kNext},      // Right
    {true, 'Q', ViewerStep::kNext},      // PgDn
    {true, 'K', ViewerStep::kPrevious},  // Left
    {true, 'I', ViewerStep::kPrevious},  // PgUp
    {true, 'G', ViewerStep::kFirst},     // Home
    {true, 'O', ViewerStep::kLast},      // End
    {false, ' ', ViewerStep::kStatusLine}, {false, '\x1b', ViewerStep::kBack},
};

std::optional<ViewerStep> StepOf(const std::string& key) {
  for (const ViewerKey& k : kViewerKeys)
    if (key.size() == (k.extended ? 2u : 1u) && key.back() == k.code) return k.step;
  return std::nullopt;
}

class Viewer {
 public:
  Viewer(Machine& machine, std::vector<std::string> names)
      : machine_(machine), names_(std::move(names)) {}

  void Run() {
    Adapter& adapter = machine_.adapter();
    const ScreenFound found(adapter);
    adapter.mode = 2;
    adapter.columns = 80;
    adapter.row = adapter.column = 1;
    Load();
    for (;;) {
      Show();
      const std::optional<ViewerStep> step = StepOf(machine_.ReadKey(KeyRead::kWait).value());
      if (step == ViewerStep::kBack) break;
      if (step) Take(*step);
    }
  }

 private:
  void Take(ViewerStep step) {
    const std::size_t last = names_.size() - 1;
    std::size_t at = at_;
    switch (step) {
      case ViewerStep::kNext:
        at = std::min(at + 1, last);
        break;
      case ViewerStep::kPrevious:
        at = at == 0 ? 0 : at - 1;
        break;
      case ViewerStep::kFirst:
        at = 0;
        break;
      case ViewerStep::kLast:
        at = last;
        break;
      case ViewerStep::kStatusLine:
        statusShown_ = !statusShown_;
        return;
      case ViewerStep::kBack:
        return;
    }
    // No further picture that way: the bell.
    if (at == at_) {
      machine_.host().Bell();
      return;
    }
    at_ = at;
    Load();
  }

  void Load() {
    const std::optional<DisplayMemory> picture = LoadedPicture(machine_.disk(), names_[at_]);
    readable_ = picture.has_value();
    picture_ = picture.value_or(DisplayMemory{});
  }

  void Show() {
    Adapter& adapter = machine_.adapter();
    adapter.memory = picture_;
    if (!statusShown_) return;
    std::string status = " " + names_[at_] + (readable_ ? "" : " cannot be read") + "   " +
                         std::to_string(at_ + 1) + " of " + std::to_string(names_.size());
    if (status.size() + kStatusKeys.size() < 80)
      status += std::string(80 - status.size() - kStatusKeys.size(), ' ');
    DrawInverseRow(adapter, kStatusRow, status + std::string(kStatusKeys));
  }

  Machine& machine_;
  std::vector<std::string> names_;
  std::size_t at_ = 0;
  bool statusShown_ = true;
  bool readable_ = false;
  DisplayMemory picture_{};
};

int PiecePixel(const Adapter& screen, int x, int y) {
  return (screen.memory[Adapter::PixelByte(x, y)] & Adapter::PixelMask(x)) != 0;
}

}  // namespace

std::vector<std::string> PictureFileNames(const Disk& disk) {
  std::vector<std::string> names;
  for (const DirEntry& entry : disk.List("")) {
    if (entry.directory) continue;
    const std::string name = DosName(entry);
    std::uintmax_t size = 0;
    const auto start = ReadStart(disk, name, kMemoryImageHeaderBytes, size);
    if (start && Place(*start, size)) names.push_back(name);
  }
  return names;
}

std::optional<DisplayMemory> LoadedPicture(const Disk& disk, std::string_view name) {
  std::uintmax_t size = 0;
  const auto bytes = ReadStart(disk, name, kMemoryImageHeaderBytes + kDisplayBytes, size);
  if (!bytes) return std::nullopt;
  const auto placement = Place(*bytes, size);
  if (!placement || bytes->size() < kMemoryImageHeaderBytes + placement->length)
    return std::nullopt;
  DisplayMemory memory{};
  std::copy_n(bytes->begin() + kMemoryImageHeaderBytes, placement->length,
              memory.begin() + static_cast<std::ptrdiff_t>(placement->offset));
  return memory;
}

void RunViewer(Machine& machine) {
  std::vector<std::string> names = PictureFileNames(machine.disk());
  if (names.empty()) {
    // On a screen of its own, as any full-screen program shows what it has
    // to say: cleared, the text from its top left.
    Adapter& adapter = machine.adapter();
    const ScreenFound found(adapter);
    adapter = Adapter{};
    adapter.graphicsCapable = found.found().graphicsCapable;
    for (int row = 1; row <= kTextRows; ++row) BlankTextRow(adapter, row, kPlainTextAttribute);
    Console console(machine);
    console.Line("No picture files");
    console.Pause();
    return;
  }
  Viewer(machine, std::move(names)).Run();
}

Adapter EnlargedPiece(const Adapter& screen) {
  Adapter enlarged = screen;
  enlarged.mode = 2;
  enlarged.columns = 80;
  enlarged.memory.fill(0);
  // The grid is one dot at the top left corner of every enlarged pixel, and
  // along the right and bottom edge of the whole, lit where the piece is
  // background: the pixels can be counted, and the piece reads first.
  for (int dy = 0; dy <= kPieceHeight * kZoomY; ++dy) {
    for (int dx = 0; dx <= kPieceWidth * kZoomX; ++dx) {
      const int x = kZoomLeft + dx, y = kZoomTop + dy;
      const bool inside = dx < kPieceWidth * kZoomX && dy < kPieceHeight * kZoomY;
      const bool pixel = inside && PiecePixel(screen, dx / kZoomX, dy / kZoomY);
      const bool corner = dx % kZoomX == 0 && dy % kZoomY == 0;
      if (pixel || corner) enlarged.memory[Adapter::PixelByte(x, y)] |= Adapter::PixelMask(x);
    }
  }
  return enlarged;
}

void RunMagnifier(Machine& machine) {
  Adapter& adapter = machine.adapter();
  const ScreenFound found(adapter);
  adapter = EnlargedPiece(found.found());
  machine.ReadKey(KeyRead::kWait);
}

}  // namespace zumbrix::platform
