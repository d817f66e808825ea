// The program's entry in a web page (built only for the web): the editor on
// the web host, with the drive the page keeps in the browser, and the calls
// the page makes of its own: files put into the drive.
#include <emscripten/emscripten.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "app/recovery.h"
#include "app/run_editor.h"
#include "platform/dos/disk.h"
#include "platform/dos/memory_image.h"
#include "platform/files/picture_convert.h"
#include "platform/files/png.h"
#include "platform/web/page_calls.h"
#include "platform/web/web_host.h"
#include "services/failure.h"

namespace {

using namespace zumbrix;

// A string the page takes over (and frees).
char* ToPage(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// "ok NAME" for a file written into the drive as NAME, "error MESSAGE" else.
char* Answer(platform::DosError error, const std::string& name) {
  if (const int failure = services::FailureOf(error)) {
    const std::string_view message = services::FailureMessage(failure);
    return ToPage("error " +
                  (message.empty() ? "failure " + std::to_string(failure) : std::string(message)));
  }
  return ToPage("ok " + name);
}

// The DOS name a file of the person's computer goes into the drive under.
std::string DriveName(const std::string& fileName) {
  const platform::DirEntry entry = platform::ShortName(fileName);
  return entry.extension.empty() ? entry.name : entry.name + "." + entry.extension;
}

// The grey of an RGBA pixel as the native conversion reads a PNG: luma of
// the light (sRGB taken as gamma 2.2), then laid over black by its alpha.
std::uint8_t Grey(const std::uint8_t* rgba) {
  const auto linear = [](std::uint8_t c) { return std::pow(c / 255.0, 2.2); };
  const double y =
      (6968 * linear(rgba[0]) + 23434 * linear(rgba[1]) + 2366 * linear(rgba[2])) / 32768.0;
  const long grey = std::lround(255.0 * std::pow(y, 1 / 2.2));
  return static_cast<std::uint8_t>((grey * rgba[3] + 127) / 255);
}

}  // namespace

// A file of the person's computer put into the drive under its DOS name,
// whole or not at all.
extern "C" EMSCRIPTEN_KEEPALIVE char* zumbrix_put_file(const char* fileName,
                                                       const std::uint8_t* bytes,
                                                       std::size_t size) {
  platform::Machine* machine = platform::web::RunningMachine();
  if (!machine) return ToPage("error the editor is not running");
  const std::string name = DriveName(fileName);
  return Answer(machine->disk().WriteFile(name, std::span(bytes, size)), name);
}

// A PNG image the page has decoded to `width` x `height` RGBA pixels, made a
// picture file as `zumbrix convert` makes one (`png` is the file itself, for
// the shape of its pixels): NAME.PIC in the drive.
extern "C" EMSCRIPTEN_KEEPALIVE char* zumbrix_put_image(const char* fileName,
                                                        const std::uint8_t* rgba, int width,
                                                        int height, const std::uint8_t* png,
                                                        std::size_t pngSize, int dither,
                                                        int threshold) {
  platform::Machine* machine = platform::web::RunningMachine();
  if (!machine) return ToPage("error the editor is not running");
  platform::GreyImage image;
  image.width = width;
  image.height = height;
  image.aspect = platform::PngPixelAspect(std::span(png, pngSize));
  image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = Grey(rgba + 4 * i);
  const platform::PictureBits picture = platform::FitPicture(
      image, dither ? platform::Tones::kErrorDiffusion : platform::Tones::kThreshold, threshold);
  const auto bytes =
      platform::MemoryImage(platform::DisplayMemoryOf(picture), 0, platform::kDisplayBytes);
  std::string stem = fileName;
  if (const auto dot = stem.rfind('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
  const std::string name = DriveName(stem + ".pic");
  return Answer(machine->disk().WriteFile(name, bytes), name);
}

int main() {
  platform::web::Options options;
  if (char* script = zumbrix_page_script()) {
    options.keys = script;
    std::free(script);
  }
  // The pictures earlier runs kept on their way out are told of once, those
  // still in the drive; one this run keeps is remembered for the next start.
  RunOptions run;
  if (char* names = zumbrix_page_take_kept()) {
    const platform::Disk disk(options.drive, options.resources);
    std::string_view list(names);
    for (std::size_t at = 0; at < list.size();) {
      const std::size_t end = std::min(list.find('\n', at), list.size());
      const std::string name(list.substr(at, end - at));
      if (!name.empty() && disk.CanOpenForReading(name))
        run.startNotices.push_back(KeptPictureNotice(name));
      at = end + 1;
    }
    std::free(names);
  }
  run.kept = [](const std::string& name) { zumbrix_page_remember_kept(name.c_str()); };
  const int status = platform::web::RunWeb(
      options, [&run](platform::Machine& machine) { return RunEditor(machine, run); });
  zumbrix_page_ended(status);
  return status;
}
