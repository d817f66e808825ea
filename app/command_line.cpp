/*
 * Declares the convert command on a CLI11 app so that parsing writes straight into the caller's
 * ConvertOptions, which must therefore outlive the parse. Numbers pass through a transform that
 * takes digits alone before their range is checked. Options that would contradict one another are
 * tied by excludes and needs, so such a command line fails in parsing, before a conversion starts.
 */
#include "app/command_line.h"

#include <algorithm>
#include <string>

namespace zumbrix {

CLI::Validator DecimalNumber() {
  return CLI::Validator(
      [](std::string& value) {
        const bool digits = !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
          return c >= '0' && c <= '9';
        });
        // CLI11 takes a non-empty string from a validator as the error message, and an empty one
        // as acceptance.
        if (!digits) return "not a whole number in decimal digits: " + value;
        // In 007 the first other digit is at 2, so two characters go and 7 is left. In 000 there
        // is none and the search gives npos; the minimum with size - 1 then keeps one 0.
        value.erase(0, std::min(value.find_first_not_of('0'), value.size() - 1));
        return std::string();
      },
      "");
}

CLI::App* AddConvertCommand(CLI::App& app, ConvertOptions& convert) {
  CLI::App* converting = app.add_subcommand(
      "convert",
      "convert IN to OUT: a picture file to a PNG or PBM image, or an image to a picture file");
  converting
      ->add_option("in", convert.in,
                   "a picture file, or an image: PNG, JPEG, GIF, BMP, WebP, TIFF, PBM, PGM, PPM")
      ->type_name("IN")
      ->required();
  converting->add_option("out", convert.out, "the file to write, whole or not at all")
      ->type_name("OUT")
      ->required();
  converting->footer(
      "What IN is comes from its contents, not its name. Without --to, OUT named *.png becomes "
      "a PNG and *.pbm a PBM; any other name the other kind than IN: a picture file gives a "
      "PNG, an image a picture file. Errors: one line, exit status 1. See zumbrix(1).");
  CLI::Option* to =
      converting
          ->add_option_function<std::string>(
              "--to",
              [&convert](const std::string& kind) {
                // IsMember has already turned away other words, so the last branch means pbm.
                convert.to = kind == "picture" ? ConvertTarget::kPicture
                             : kind == "png"   ? ConvertTarget::kPng
                                               : ConvertTarget::kPbm;
              },
              "what OUT becomes: a picture file, or the picture as a 640 x 200 1-bit PNG or PBM")
          ->type_name("picture|png|pbm")
          ->check(CLI::IsMember({"picture", "png", "pbm"}).description(""));
  // The flag already settles that OUT becomes a PNG, so giving --to beside it is an error.
  CLI::Option* display =
      converting
          ->add_flag("--display", convert.display,
                     "a PNG of the picture as the window shows it, 640 x 480 in the foreground "
                     "colour, instead of the 640 x 200 picture in 1-bit grey")
          ->excludes(to);
  // The colour is used for the display PNG alone, hence the need for --display.
  converting
      ->add_option("--colour", convert.colour,
                   "the foreground colour of --display, N a colour number from 1 to 15")
      ->type_name("N")
      ->transform(DecimalNumber())
      ->check(CLI::Range(1, 15).description(""))
      ->capture_default_str()
      ->needs(display);
  CLI::Option* threshold =
      converting
          ->add_option("--threshold", convert.threshold,
                       "image to picture: grey from N up is foreground, N from 0 to 255")
          ->type_name("N")
          ->transform(DecimalNumber())
          ->check(CLI::Range(0, 255).description(""))
          ->capture_default_str();
  // The exclusion concerns a threshold given on the command line; with --dither alone,
  // convert.threshold still holds its default of 128.
  converting
      ->add_flag("--dither", convert.dither,
                 "image to picture: Floyd-Steinberg error diffusion instead of the threshold")
      ->excludes(threshold);
  return converting;
}

}  // namespace zumbrix
