#include "app/run_editor.h"

#include "services/services.h"
#include "shell/editor.h"

namespace zumbrix {

int RunEditor(platform::Machine& machine, const std::function<void(const EditorState&)>& finished) {
  services::Services services(machine);
  Editor editor(services);
  try {
    const int code = editor.Run();
    if (finished) finished(editor.st);
    return code;
  } catch (const platform::RunStopped&) {
    if (finished) finished(editor.st);
    throw;
  }
}

}  // namespace zumbrix
