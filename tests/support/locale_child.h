#pragma once

// Runs one test of this test program again in a child process under another locale. The locale
// a program sees (QLocale::system(), the C library) is fixed when it starts, so the only honest way
// to test a decimal-comma system is a process started with LC_ALL set.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace zarvel::test {

// True inside the child started by ExpectChildPassesUnderLocale with the same `flag`.
inline bool IsLocaleChild(const char* flag) { return qEnvironmentVariableIsSet(flag); }

// Starts this program with LC_ALL=`locale`, the environment variable `flag` set and only the test
// `filter`, and expects that one test to run and pass there.
inline void ExpectChildPassesUnderLocale(const char* flag, const QString& filter,
                                         const QString& locale = QStringLiteral("ru_RU.UTF-8")) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LC_ALL"), locale);
  env.insert(QString::fromLatin1(flag), QStringLiteral("1"));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=") + filter});
  ASSERT_TRUE(child.waitForFinished(60000));
  const QString output = QString::fromUtf8(child.readAll());
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
  EXPECT_FALSE(output.contains(QStringLiteral("SKIPPED"))) << output.toStdString();
}

}  // namespace zarvel::test
