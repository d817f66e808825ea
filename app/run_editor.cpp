#include "app/run_editor.h"

#include <iostream>

#include "app/recovery.h"
#include "hub/editor.h"
#include "services/services.h"

namespace zumbrix {

namespace {

// A person left the editor with the picture unsaved: it is kept in the drive
// and the run says where.
void KeepUnsavedPicture(platform::Machine& machine, const EditorState& state,
                        const RunOptions& options) {
  if (state.pictures.PictureSaved) return;
  std::ostream& out = options.notices ? *options.notices : std::cerr;
  std::string why;
  const std::string kept = KeepPicture(machine, state, why);
  if (!kept.empty()) {
    out << "zumbrix: the picture was not saved; it is kept in "
        << (machine.disk().DriveFolder() / kept).string() << "\n";
    if (options.kept) options.kept(kept);
  } else if (!why.empty()) {
    out << "zumbrix: the picture was not saved, and it could not be kept: " << why << "\n";
  }
}

}  // namespace

int RunEditor(platform::Machine& machine, const RunOptions& options) {
  for (const std::string& notice : options.startNotices) machine.host().Notice(notice);
  services::Services services(machine);
  Editor editor(services);
  try {
    const int code = editor.Run(options.picture);
    if (options.finished) options.finished(editor.st);
    // Ended by the exit question (after a failure too), not by a start-up
    // that could not go on.
    if (code == 0) KeepUnsavedPicture(machine, editor.st, options);
    return code;
  } catch (const platform::RunStopped& stop) {
    if (options.finished) options.finished(editor.st);
    if (stop.byPerson) KeepUnsavedPicture(machine, editor.st, options);
    throw;
  }
}

}  // namespace zumbrix
