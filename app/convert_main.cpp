// zumbrix-convert: the program zumbrix hands `zumbrix convert` over to, the
// one that links the image library, so that the editor and the thumbnailer
// never load it (its libraries take longer to start than a thumbnail takes
// to make). It reads the same command line: zumbrix convert [options] IN OUT.
#include <CLI/CLI.hpp>
#include <iostream>

#include "app/command_line.h"
#include "app/convert.h"

int main(int argc, char** argv) {
  CLI::App app{"Zumbrix: conversions between picture files and images", "zumbrix"};
  zumbrix::ConvertOptions options;
  zumbrix::AddConvertCommand(app, options);
  app.require_subcommand(1);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return 2;
  }
  return zumbrix::Convert(options, std::cerr);
}
