/*
 * Keeps a process-wide list of running process groups, so that all can be killed from any thread.
 * An OutsideGroup enters its leader when built and removes it when destroyed, both under the
 * list's lock.
 */
#include "platform/outside/outside_programs.h"

#include <signal.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace zumbrix::platform {

namespace {

struct Groups {
  std::mutex lock;
  std::vector<pid_t> leaders;
};

Groups& Running() {
  static Groups groups;
  return groups;
}

}  // namespace

OutsideGroup::OutsideGroup(pid_t leader) : leader_(leader) {
  Groups& groups = Running();
  std::lock_guard guard(groups.lock);
  groups.leaders.push_back(leader_);
}

OutsideGroup::~OutsideGroup() {
  Groups& groups = Running();
  std::lock_guard guard(groups.lock);
  const auto found = std::find(groups.leaders.begin(), groups.leaders.end(), leader_);
  if (found != groups.leaders.end()) groups.leaders.erase(found);
}

// A negative id makes kill address the whole group, not just its leader.
void OutsideGroup::End() const {
  ::kill(-leader_, SIGKILL);
}

void EndOutsideGroups() {
  Groups& groups = Running();
  // Holding the lock keeps destructors from removing a leader midway through the loop.
  std::lock_guard guard(groups.lock);
  for (const pid_t leader : groups.leaders) ::kill(-leader, SIGKILL);
}

SpawnAttributes::SpawnAttributes(short flags) {
  posix_spawnattr_init(&attributes_);
  // A spawned program would otherwise inherit the signals blocked in the calling thread.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes_, &none);
  if (flags & POSIX_SPAWN_SETSIGDEF) {
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attributes_, &all);
  }
  if (flags & POSIX_SPAWN_SETPGROUP) posix_spawnattr_setpgroup(&attributes_, 0);
  // Without its flag the mask set above would be ignored.
  posix_spawnattr_setflags(&attributes_, static_cast<short>(flags | POSIX_SPAWN_SETSIGMASK));
}

SpawnAttributes::~SpawnAttributes() {
  posix_spawnattr_destroy(&attributes_);
}

}  // namespace zumbrix::platform
