// The program runs with its parallel loops' workers sleeping between loops,
// unless the user chose otherwise: the OpenMP runtime's setting is in the
// environment the program was started with.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "tests/support/guards.h"
#include "tests/support/x11_app.h"

namespace {

std::string started_environment(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ThreadWaiting, WorkersSleepUnlessTheUserChoseOtherwise) {
  Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  for (const std::optional<std::string>& chosen : {std::optional<std::string>(), {"active"}}) {
    const testing_support::EnvVar policy("OMP_WAIT_POLICY", chosen);
    testing_support::RunningProgram program(dpy, QUILLMERE_BINARY, "Quillmere");
    ASSERT_NE(program.window(), 0u);
    const std::string expected = "OMP_WAIT_POLICY=" + chosen.value_or("passive");
    EXPECT_NE(started_environment(program.pid()).find(expected + '\0'), std::string::npos)
        << expected;
    EXPECT_EQ(program.close_and_wait(), 0);
  }
  XCloseDisplay(dpy);
}

}  // namespace
