#pragma once
// For the few cases that need a process in which nothing ran before them:
// state a process sets up once and keeps (a folder found on first use, the
// display a window layer connects to, a command counter that starts at 0).
//
//   TEST(Suite, Case) {
//       if (test_process::ran_in_own_process()) return;
//       ...
//   }
//
// When the program runs other cases as well (run whole, as by hand), the
// case runs again in a child: this program, filtered to the one case. The
// call then answers true, and the child's outcome is the case's (a failure
// names the case, after the child's own report). In that child, or when
// the case is the only one selected, it answers false and the case goes on
// here.

namespace test_process {

bool ran_in_own_process();

// True for the environment entries ("NAME=value") with which GoogleTest picks
// a shard: a child that is to run one case of this program must not inherit
// them, or the shard's choice can leave that case out.
bool is_shard_setting(const char* entry);

}  // namespace test_process
