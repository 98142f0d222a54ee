#include "app/entry_routine.h"

#include "base/exception.h"
#include "base/log/log_session.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace zarvel {
namespace {

// A host that notes, in a shared journal, when it lives and whether logging was on meanwhile.
class JournalHost : public LaunchHost {
public:
  using Failure = std::function<void()>;
  JournalHost(QStringList& journal, Failure failure)
      : journal_(journal), failure_(std::move(failure)) {
    journal_.append(AppLogKit() && AppLogKit()->Enabled() ? "created, logging on"
                                                          : "created, logging off");
  }
  ~JournalHost() override { journal_.append("freed"); }
  void StartDesign(const QString&) override { Run("StartDesign"); }
  void StartPreview(const QString&) override { Run("StartPreview"); }
  bool DoAction(const QString&, const QString&, const QString&) override {
    Run("DoAction");
    return false;
  }

private:
  void Run(const QString& operation) {
    journal_.append(operation);
    if (failure_) failure_();
  }
  QStringList& journal_;
  Failure failure_;
};

struct Outcome {
  int exitCode;
  QStringList journal;
  std::string errors;
};

Outcome RunWith(LaunchMode mode, const QStringList& arguments, JournalHost::Failure failure = {}) {
  Outcome outcome;
  std::ostringstream errors;
  outcome.exitCode = RunEntryRoutine(
      mode, arguments, [&] { return std::make_unique<JournalHost>(outcome.journal, failure); },
      errors);
  outcome.errors = errors.str();
  return outcome;
}

// Ordinary ends exit with 0: logging is on while the host lives, the host is freed, logging is
// gone.
TEST(AppEntryRoutine, OrdinaryEndRunsTheStepsInOrderAndExitsWithZero) {
  const Outcome outcome = RunWith(LaunchMode::BatchExport, {"in.fr3", "out", "99"});
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.journal, QStringList({"created, logging on", "DoAction", "freed"}));
  EXPECT_TRUE(outcome.errors.empty());
  EXPECT_EQ(AppLogKit(), nullptr);

  const Outcome idle = RunWith(LaunchMode::Idle, {"a", "b"});
  EXPECT_EQ(idle.exitCode, 0);
  EXPECT_EQ(idle.journal, QStringList({"created, logging on", "freed"}));
}

// An error escaping a mode exits with 1 after its message went to standard error; the host and
// the logging session are released all the same.
TEST(AppEntryRoutine, EscapedErrorExitsWithOneAndPrintsItsMessage) {
  const Outcome projectError = RunWith(LaunchMode::Design, {"broken.fr3"}, [] {
    throw Exception(QStringLiteral("Invalid file format"));
  });
  EXPECT_EQ(projectError.exitCode, 1);
  EXPECT_EQ(projectError.errors, "zarvel: Invalid file format\n");
  EXPECT_EQ(projectError.journal, QStringList({"created, logging on", "StartDesign", "freed"}));
  EXPECT_EQ(AppLogKit(), nullptr);

  const Outcome standardError =
      RunWith(LaunchMode::Preview, {"x.fp3"}, [] { throw std::runtime_error("Ошибка чтения"); });
  EXPECT_EQ(standardError.exitCode, 1);
  EXPECT_EQ(standardError.errors, "zarvel: Ошибка чтения\n");
  EXPECT_EQ(AppLogKit(), nullptr);
}

}  // namespace
}  // namespace zarvel
