#pragma once
// Runs a piece of a test in several processes at once (a fork per process), for behaviour that
// only shows between processes: file locks of the embedded engine, several workstations at once.
// Each child runs `body(index)` and ends with its answer as exit code, without running the
// parent's destructors; a child still running at the deadline is killed (by its pid) and counted
// as failed. Answers the exit code of every child, -1 for one killed or crashed.
#include <functional>
#include <vector>

namespace testsupport {

std::vector<int> runInChildren(int count, const std::function<int(int index)>& body, int deadlineMs = 20000);

} // namespace testsupport
