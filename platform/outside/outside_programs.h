// The programs outside the PC that run now as processes of the host. Each
// printer command runs in a process group of its own, with whatever it
// starts, and the group is ended whole when the editor is done with it. A
// give-up that cannot wait for the program to unwind (the harness's hang
// watchdog, the last resort of a stop) ends every group still running at
// once, from any thread, so that no process of ours is left behind.
#pragma once

#include <spawn.h>
#include <sys/types.h>

namespace zumbrix::platform {

// A running group, known from the start of its leader until the leader is
// reaped: its group id cannot be taken by another group meanwhile.
class OutsideGroup {
 public:
  explicit OutsideGroup(pid_t leader);
  ~OutsideGroup();
  OutsideGroup(const OutsideGroup&) = delete;
  OutsideGroup& operator=(const OutsideGroup&) = delete;

  pid_t leader() const { return leader_; }
  // SIGKILL for every process of the group.
  void End() const;

 private:
  pid_t leader_;
};

// Ends every group known now.
void EndOutsideGroups();

// How a program outside is started: with no signal blocked; with
// POSIX_SPAWN_SETSIGDEF among `flags`, every signal as a fresh program has
// it; with POSIX_SPAWN_SETPGROUP, in a process group of its own.
class SpawnAttributes {
 public:
  explicit SpawnAttributes(short flags);
  ~SpawnAttributes();
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

}  // namespace zumbrix::platform
