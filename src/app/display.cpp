/*
 * Settles how Qt picks its platform before an application object exists. The environment snapshot
 * and the launch mode go through PlanDisplay, and ApplyDisplayPlan then changes the environment or
 * refuses the start. WindowsCanBeShown works at the other end, asking the application that is
 * already running.
 */
#include "app/display.h"

#include <QGuiApplication>
#include <QtGlobal>

#include <cstdio>

namespace zarvel {

DisplayEnvironment CurrentDisplayEnvironment() {
  DisplayEnvironment environment;
  environment.DisplayNamed =
      !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
  environment.PlatformNamed = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
  return environment;
}

DisplayPlan PlanDisplay(LaunchMode mode, const DisplayEnvironment& environment) {
  // A named platform is enough even for a mode with windows: QT_QPA_PLATFORM=offscreen with Design
  // still gives Default.
  if (environment.DisplayNamed || environment.PlatformNamed) return DisplayPlan::Default;
  return NeedsDisplay(mode) ? DisplayPlan::Unavailable : DisplayPlan::Offscreen;
}

bool ApplyDisplayPlan(DisplayPlan plan) {
  switch (plan) {
    case DisplayPlan::Default: return true;
    case DisplayPlan::Offscreen: qputenv("QT_QPA_PLATFORM", "offscreen"); return true;
    case DisplayPlan::Unavailable:
      std::fputs(
          "zarvel: no display available; the designer and the preview need one.\n"
          "Set DISPLAY or WAYLAND_DISPLAY. Batch export (zarvel INPUT OUTDIR TYPE) needs no "
          "display.\n",
          stderr);
      return false;
  }
  return false;
}

bool WindowsCanBeShown() {
  // The cast gives null both before an application object exists and for a console-only one.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  const QString platform = QGuiApplication::platformName();
  return platform != u"offscreen" && platform != u"minimal";
}

}  // namespace zarvel
