// Stretches a 640 x 200 screen shot to the 640 x 480 the window shows it at:
// each row of the picture is 2.4 rows tall on the monitor it was made for.
// Usage: zumbrix_shot43 IN.png OUT.png
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s IN.png OUT.png\n", argv[0]);
    return 2;
  }
  png_image in{};
  in.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&in, argv[1])) {
    std::fprintf(stderr, "%s: %s\n", argv[1], in.message);
    return 1;
  }
  in.format = PNG_FORMAT_RGB;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(in));
  if (!png_image_finish_read(&in, nullptr, pixels.data(), 0, nullptr)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], in.message);
    return 1;
  }
  const png_uint_32 width = in.width, height = in.height, shown = height * 12 / 5;
  const std::size_t row = static_cast<std::size_t>(width) * 3;
  std::vector<png_byte> out(row * shown);
  for (png_uint_32 y = 0; y < shown; ++y)
    std::copy_n(&pixels[(y * height / shown) * row], row, &out[y * row]);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = shown;
  image.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&image, argv[2], 0, out.data(), 0, nullptr)) {
    std::fprintf(stderr, "%s: %s\n", argv[2], image.message);
    return 1;
  }
  return 0;
}
