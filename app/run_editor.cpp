#include "app/run_editor.h"

#include "services/services.h"
#include "shell/editor.h"

namespace zumbrix {

int RunEditor(platform::Machine& machine, const RunOptions& options) {
  services::Services services(machine);
  Editor editor(services);
  try {
    const int code = editor.Run(options.picture);
    if (options.finished) options.finished(editor.st);
    return code;
  } catch (const platform::RunStopped&) {
    if (options.finished) options.finished(editor.st);
    throw;
  }
}

}  // namespace zumbrix
