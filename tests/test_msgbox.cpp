// The message box on an X desktop: the program it runs, with what arguments,
// and that nothing in the text is interpreted on the way.  A stand-in
// xmessage, first on PATH, writes down the arguments it was given.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "msgbox.h"
#include "support.h"

namespace {

class MessageBox : public ::testing::Test {
 protected:
  void SetUp() override {
    const char *path = getenv("PATH");
    old_path = path ? path : "";
    setenv("PATH", (bin.path() + ":" + old_path).c_str(), 1);
    bin.enter();  // where a shell that ran the text would leave its file
  }
  void TearDown() override { setenv("PATH", old_path.c_str(), 1); }

  // An xmessage that writes its arguments, each ended by a NUL, to `args`
  // beside itself, and exits with `status`.
  void stand_in(int status) {
    bin.write("xmessage", "#!/bin/sh\nfor a; do printf '%s\\0' \"$a\"; done > \"${0%/*}/args\"\nexit " +
                              std::to_string(status) + "\n");
    chmod((bin.path() + "/xmessage").c_str(), 0755);
  }

  std::vector<std::string> arguments() const {
    std::vector<std::string> out;
    const std::string all = bin.read("args");
    for (size_t at = 0, end; (end = all.find('\0', at)) != std::string::npos; at = end + 1)
      out.push_back(all.substr(at, end - at));
    return out;
  }

  TempDir bin;
  std::string old_path;
};

// The box is titled with the game's name; the text is the last argument,
// whole, and ends with a line break, so that xmessage takes no text for one
// of its options ("-iconic", "-title ..."), and no shell sees it.
TEST_F(MessageBox, TitledWithTheGamesNameAndTheTextPassedAsItIs) {
  stand_in(0);
  const char *texts[] = {
      "Cannot load data/B.bmp: No such file or directory",
      "-iconic",
      "-title evil\n",
      "$(touch pwned); `touch pwned` 'quoted' \"double\" * ? ~",
      "two\nlines",
      "",
  };
  for (const char *text : texts) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(msgbox_show(text));
    std::vector<std::string> args = arguments();
    ASSERT_FALSE(args.empty());
    std::string want = text;
    if (want.empty() || want.back() != '\n') want += '\n';
    EXPECT_EQ(args, std::vector<std::string>({"-title", "Zorv Tivorak", "-buttons", "OK", "-default",
                                              "OK", "-center", want}));
  }
  struct stat st;
  EXPECT_NE(stat("pwned", &st), 0) << "a shell ran the text";
}

// msgbox_show waits for the box to be closed, and says when there was none.
TEST_F(MessageBox, WaitsForTheBoxAndSaysWhenThereWasNone) {
  stand_in(0);
  EXPECT_TRUE(msgbox_show("shown"));
  EXPECT_EQ(arguments().back(), "shown\n") << "returned before the box was done";
  setenv("PATH", bin.path().c_str(), 1);
  bin.write("xmessage", "");  // not a program
  chmod((bin.path() + "/xmessage").c_str(), 0644);
  EXPECT_FALSE(msgbox_show("not shown"));
  setenv("PATH", "/nonexistent", 1);
  EXPECT_FALSE(msgbox_show("not shown"));
}

}  // namespace
