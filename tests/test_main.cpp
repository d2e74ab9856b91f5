// Fatal errors: what the player is shown, what a terminal gets, and the exit status.
// With no system driver installed the library's message box prints to standard
// output, so a child process's two output streams show both sides exactly.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "main.h"
#include "support.h"

namespace {

struct Outcome {
  int status = -1;  // exit status, or -1 when the child did not exit normally
  std::string box;  // what the message box showed
  std::string err;  // standard error
};

// Runs body in a child process and collects how it ended.
Outcome run_in_child(const std::function<void()> &body) {
  TempDir dir;
  const std::string out_path = dir.path() + "/out", err_path = dir.path() + "/err";
  fflush(stdout);
  fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
    dup2(open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
    body();
    _exit(99);  // a fatal path that came back
  }
  Outcome o;
  int st = 0;
  if (pid > 0 && waitpid(pid, &st, 0) == pid && WIFEXITED(st)) o.status = WEXITSTATUS(st);
  o.box = dir.read("out");
  o.err = dir.read("err");
  return o;
}

struct FatalCase {
  const char *what;
  std::function<void()> call;
  std::string shown;
};

TEST(AbortWithError, ShowsTheMessageWritesOneLineAndExitsWithOne) {
  const std::string long_text(5000, 'x');
  const FatalCase cases[] = {
      {"plain", [] { abort_with_error("Cannot get a timer"); }, "Cannot get a timer"},
      {"formatted",
       [] { abort_with_error("Cannot set video mode: %s", "no driver"); },
       "Cannot set video mode: no driver"},
      {"numbers", [] { abort_with_error("%d of %d", 3, 4); }, "3 of 4"},
      {"percent in an argument",
       [] { abort_with_error("Cannot load %s", "data/100%s%d%n.bmp"); },
       "Cannot load data/100%s%d%n.bmp"},
      {"cut at 1099 characters",
       [&] { abort_with_error("%s", long_text.c_str()); },
       std::string(1099, 'x')},
      {"exactly 1099 characters", [] { abort_with_error("%s", std::string(1099, 'y').c_str()); },
       std::string(1099, 'y')},
      {"1100 characters",
       [] { abort_with_error("%s%s", std::string(1098, 'z').c_str(), "AB"); },
       std::string(1098, 'z') + "A"},
  };
  for (const FatalCase &c : cases) {
    SCOPED_TRACE(c.what);
    Outcome o = run_in_child(c.call);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.box, c.shown);
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_EQ(o.err.back(), '\n');
    EXPECT_NE(o.err.find(c.shown + "\n"), std::string::npos) << o.err;
  }
}

// A message of several lines keeps them in the box but makes one line on standard error.
TEST(AbortWithError, AMessageOfSeveralLinesIsOneLineOnStandardError) {
  Outcome o = run_in_child([] { abort_with_error("first\nsecond\r\nthird"); });
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.box, "first\nsecond\r\nthird");
  EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
  EXPECT_EQ(o.err.find('\r'), std::string::npos);
  for (const char *word : {"first", "second", "third"})
    EXPECT_NE(o.err.find(word), std::string::npos) << o.err;
}

}  // namespace
