// Scratch directory, files and the fatal-error check for the fuzz targets.
#include "fuzz_support.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

static std::string scratch;

static void remove_scratch() {
  std::error_code ec;
  fs::remove_all(scratch, ec);
}

void enter_scratch_dir() {
  if (!scratch.empty()) return;
  char tmpl[] = "/tmp/zorv-fuzz-XXXXXX";
  if (!mkdtemp(tmpl)) fuzz_fail("mkdtemp failed", tmpl);
  scratch = tmpl;
  fs::create_directory(scratch + "/data");
  fs::current_path(scratch);
  atexit(remove_scratch);
}

void write_file(const char *path, const uint8_t *data, size_t size) {
  FILE *f = fopen(path, "wb");
  if (!f || (size > 0 && fwrite(data, 1, size, f) != size) || fclose(f) != 0)
    fuzz_fail("cannot write", path);
}

std::string read_file(const char *path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void fuzz_fail(const char *what, const std::string &detail) {
  fprintf(stderr, "fuzz check failed: %s\n%s\n", what, detail.c_str());
  fflush(stderr);
  abort();
}

// In the child, exit() must end the process with its own status: the fuzzer's
// and the leak checker's exit hooks, inherited from the parent, would turn a
// deliberate fatal error into a report of their own.  Registered last, this
// runs first.
static void end_child(int status, void *) {
  fflush(stdout);
  fflush(stderr);
  _exit(status);
}

static constexpr int CHILD_SECONDS = 10;
static constexpr int RETURNED = 99;

// A fork costs 10 to 40 ms on the machines this was written on, more than the
// fuzzer spends on a hundred inputs.  While fuzzing, only one fatal input in
// 64 is run to its end in a child (the others add no coverage anyway, as a
// child's coverage never reaches the fuzzer); the replay runs every one.
#ifdef ZORV_FUZZING
static constexpr int FATAL_SAMPLE = 64;
#else
static constexpr int FATAL_SAMPLE = 1;
#endif

void expect_fatal(void (*body)(), const std::string &message) {
  static int calls;
  if (calls++ % FATAL_SAMPLE != 0) return;
  int fds[2];
  if (pipe(fds) != 0) fuzz_fail("pipe failed", message);
  fflush(stdout);
  fflush(stderr);
  pid_t pid = fork();
  if (pid < 0) fuzz_fail("fork failed", message);
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], STDERR_FILENO);
    dup2(fds[1], STDOUT_FILENO);  // the library's message box text, without a display
    close(fds[1]);
    on_exit(end_child, nullptr);
    alarm(CHILD_SECONDS);
    body();
    _exit(RETURNED);
  }
  close(fds[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  // The fuzzer's timeout alarm interrupts the read now and then.
  while ((n = read(fds[0], buf, sizeof buf)) != 0) {
    if (n > 0)
      out.append(buf, (size_t)n);
    else if (errno != EINTR)
      fuzz_fail("reading the child's output failed", message);
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) fuzz_fail("waitpid failed", message);

  std::string detail = "expected: " + message + "\noutput:\n" + out;
  if (WIFSIGNALED(status))
    fuzz_fail("the child died by a signal", "signal " + std::to_string(WTERMSIG(status)) + "\n" + detail);
  // A sanitizer that stops the child also exits with status 1.
  if (out.find("Sanitizer") != std::string::npos || out.find("runtime error") != std::string::npos)
    fuzz_fail("sanitizer report in the child", detail);
  if (WEXITSTATUS(status) == RETURNED) fuzz_fail("the fatal error did not end the program", detail);
  if (WEXITSTATUS(status) != 1)
    fuzz_fail("wrong exit status", "status " + std::to_string(WEXITSTATUS(status)) + "\n" + detail);
  if (out.find("Zorv Tivorak: " + message + "\n") == std::string::npos)
    fuzz_fail("wrong or missing message", detail);
}
