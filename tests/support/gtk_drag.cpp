/*
 * Runs the GTK drag script as a child process, passing the file URI and each point of the path as
 * an "x,y" argument, then waits for the child and returns its exit status.
 */
#include "tests/support/gtk_drag.h"

#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

int gtk_drag(const std::string& uri, const std::vector<RootPoint>& path) {
  std::vector<std::string> args{"/usr/bin/python3", GTK_DRAG_SOURCE, uri};
  for (const RootPoint& p : path) args.push_back(std::to_string(p.x) + "," + std::to_string(p.y));
  // The argument vector is built before fork: the child only calls exec.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    execv(argv[0], argv.data());
    // Exit code 127 marks a failed exec, so it is reported as -1, like a failed fork or wait or a
    // child ended by a signal.
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == 127)
    return -1;
  return WEXITSTATUS(status);
}

}  // namespace testing_support
