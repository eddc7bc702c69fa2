#include <gtest/gtest.h>

#include <cstdlib>

#include "base/Language.h"
#include "model/Startup.h"

namespace {

// Every test starts from the state the start-up left, as it does when ctest
// runs it alone: a test that put its own texts in place of the language's
// does not take them from the tests after it.
class TStartState : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override
  {
    if (ProgramStart().Language) ProgramStart().Language->InstallTextLookup();
  }
};

}  // namespace

int main(int argc, char** argv)
{
  // Tests never need a real display; an explicit setting from outside wins.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  // The start-up every program goes through, and nothing more: what a test
  // needs beyond it, it sets up itself, so no test leans on a step that the
  // programs do not take.
  TZmStartOptions options;
  options.Program = argv[0];
  StartProgram(options);
  ::testing::UnitTest::GetInstance()->listeners().Append(new TStartState);
  return RUN_ALL_TESTS();
}
