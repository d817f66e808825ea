#include "app/run_editor.h"

#include <iostream>

#include "app/recovery.h"
#include "services/services.h"
#include "hub/editor.h"

namespace zumbrix {

int RunEditor(platform::Machine& machine, const RunOptions& options) {
  services::Services services(machine);
  Editor editor(services);
  try {
    const int code = editor.Run(options.picture);
    if (options.finished) options.finished(editor.st);
    return code;
  } catch (const platform::RunStopped& stop) {
    if (options.finished) options.finished(editor.st);
    if (stop.byPerson && !editor.st.pictures.PictureSaved) {
      std::ostream& out = options.notices ? *options.notices : std::cerr;
      std::string why;
      const std::string kept = KeepPicture(machine, editor.st, why);
      if (!kept.empty())
        out << "zumbrix: the picture was not saved; it is kept in "
            << (machine.disk().DriveFolder() / kept).string() << "\n";
      else if (!why.empty())
        out << "zumbrix: the picture was not saved, and it could not be kept: " << why << "\n";
    }
    throw;
  }
}

}  // namespace zumbrix
