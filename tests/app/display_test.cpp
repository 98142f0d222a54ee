/*
 * Checks PlanDisplay as a table: each row pairs a launch mode and an environment with the expected
 * plan, so the test itself opens no window and needs no display.
 */
#include "app/display.h"

#include <gtest/gtest.h>

namespace zarvel {
namespace {

// Interactive modes without a display end; window-less modes go offscreen; a named display or
// platform is always used as configured.
TEST(AppDisplayPlan, DependsOnModeAndEnvironment) {
  const DisplayEnvironment none{false, false};
  const DisplayEnvironment display{true, false};
  const DisplayEnvironment platform{false, true};
  struct Case {
    LaunchMode mode;
    DisplayEnvironment environment;
    DisplayPlan plan;
  };
  // With neither flag set the mode decides: Design gives Unavailable, BatchExport gives Offscreen.
  // One flag alone is enough for Default, as BatchExport shows with either.
  const Case cases[] = {
      {LaunchMode::InfoReport, none, DisplayPlan::Unavailable},
      {LaunchMode::Design, none, DisplayPlan::Unavailable},
      {LaunchMode::Preview, none, DisplayPlan::Unavailable},
      {LaunchMode::BatchExport, none, DisplayPlan::Offscreen},
      {LaunchMode::Idle, none, DisplayPlan::Offscreen},
      {LaunchMode::Design, display, DisplayPlan::Default},
      {LaunchMode::BatchExport, display, DisplayPlan::Default},
      {LaunchMode::Preview, platform, DisplayPlan::Default},
      {LaunchMode::BatchExport, platform, DisplayPlan::Default},
  };
  // The mode is cast to int so that a failure message can print it.
  for (const Case& c : cases)
    EXPECT_EQ(PlanDisplay(c.mode, c.environment), c.plan)
        << static_cast<int>(c.mode) << " display=" << c.environment.DisplayNamed
        << " platform=" << c.environment.PlatformNamed;
}

}  // namespace
}  // namespace zarvel
