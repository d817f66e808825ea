// zumbrix thumbnail at the four sizes file managers ask for (normal 128,
// large 256, x-large 512, xx-large 1024): the scaling alone, the whole
// command in this process (read, scale, encode, write whole), and the program
// started as a file manager starts it. Two pictures: a drawing of large flat
// areas, and noise, the worst for the PNG encoder.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/thumbnail.h"
#include "platform/dos/memory_image.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace platform = zumbrix::platform;

// A checked ellipse over most of the screen.
platform::PictureBits Drawing() {
  platform::PictureBits picture{};
  for (int y = 0; y < platform::kScreenHeight; ++y)
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      const double dx = (x - 320) / 300.0, dy = (y - 100) / 92.0;
      if (dx * dx + dy * dy < 1 && (x / 40 + y / 20) % 2 == 0)
        picture[static_cast<std::size_t>(y) * platform::kPictureRowBytes + x / 8] |=
            static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  return picture;
}

platform::PictureBits Noise() {
  std::mt19937 random(22);
  platform::PictureBits picture{};
  for (auto& byte : picture) byte = static_cast<std::uint8_t>(random());
  return picture;
}

// The picture as a picture file in the benchmarks' scratch folder.
fs::path PictureFile(const platform::PictureBits& picture, const char* name) {
  const fs::path file = fs::temp_directory_path() / name;
  const auto bytes =
      platform::MemoryImage(platform::DisplayMemoryOf(picture), 0, platform::kDisplayBytes);
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return file;
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (const int size : {128, 256, 512, 1024}) b->Arg(size);
  b->Unit(benchmark::kMillisecond);
}

void BM_ThumbnailScaling(benchmark::State& state, const platform::PictureBits& picture) {
  for (auto _ : state) {
    const zumbrix::Thumbnail thumbnail =
        zumbrix::ThumbnailOf(picture, static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(thumbnail.grey.data());
  }
}
BENCHMARK_CAPTURE(BM_ThumbnailScaling, Drawing, Drawing())->Apply(Sizes);
BENCHMARK_CAPTURE(BM_ThumbnailScaling, Noise, Noise())->Apply(Sizes);

void BM_ThumbnailCommand(benchmark::State& state, const platform::PictureBits& picture,
                         const char* name) {
  zumbrix::ThumbnailOptions options;
  options.in = PictureFile(picture, name);
  options.out = fs::temp_directory_path() / "thumbnail-bench.png";
  options.size = static_cast<int>(state.range(0));
  std::ostringstream errors;
  for (auto _ : state)
    if (zumbrix::MakeThumbnail(options, errors) != 0) state.SkipWithError(errors.str().c_str());
  state.counters["png_KiB"] = static_cast<double>(fs::file_size(options.out)) / 1024;
}
BENCHMARK_CAPTURE(BM_ThumbnailCommand, Drawing, Drawing(), "thumbnail-drawing.pic")->Apply(Sizes);
BENCHMARK_CAPTURE(BM_ThumbnailCommand, Noise, Noise(), "thumbnail-noise.pic")->Apply(Sizes);

// The program run as a file manager runs its thumbnailer, waited for.
void BM_ThumbnailProgram(benchmark::State& state, const platform::PictureBits& picture,
                         const char* name) {
  const std::string size = std::to_string(state.range(0));
  const std::string in = PictureFile(picture, name).string();
  const std::string out = (fs::temp_directory_path() / "thumbnail-bench.png").string();
  std::vector<std::string> args{ZUMBRIX_BINARY, "thumbnail", "--size", size, in, out};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto _ : state) {
    pid_t pid = -1;
    int status = 0;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
        ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      state.SkipWithError("the thumbnailer failed");
  }
}
BENCHMARK_CAPTURE(BM_ThumbnailProgram, Drawing, Drawing(), "thumbnail-drawing.pic")->Apply(Sizes);
BENCHMARK_CAPTURE(BM_ThumbnailProgram, Noise, Noise(), "thumbnail-noise.pic")->Apply(Sizes);

}  // namespace
