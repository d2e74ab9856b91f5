// The game's message box on an X desktop.  The game library's own box runs
// xmessage too, but under xmessage's own name; this one is titled with the
// game's, so that a desktop shows whose message it is.
#include "msgbox.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "desktop.h"

extern char **environ;

// The program and its arguments, the text one argument of its own.
static std::vector<std::string> box_command(const char *text) {
  // xmessage takes an argument that spells or abbreviates one of its
  // options for that option, wherever it stands; with a line break at its
  // end the text can be neither.
  std::string body = text;
  if (body.empty() || body.back() != '\n') body += '\n';
  return {"xmessage", "-title", DESKTOP_NAME, "-buttons", "OK", "-default", "OK", "-center", body};
}

bool msgbox_show(const char *text) {
  const std::vector<std::string> command = box_command(text);
  std::vector<char *> argv;
  for (const std::string &a : command) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);

  // Straight to the program, no shell between: nothing in the text is
  // interpreted.  Its chatter (font warnings) is not the player's business:
  // the reason is on our standard error already.
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&quiet, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid;
  const int spawned = posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) return false;

  int status;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) != 127;
}
