// Runs the program's logging start-up in a fresh process, as the entry routine does, and writes
// what the log holds: after the first start to the file named by the first argument, after a stop
// and a second start to the file named by the second.
#include "base/log/log_session.h"

#include <QFile>

namespace {

bool WriteDrained(const char* path) {
  QFile file(QString::fromLocal8Bit(path));
  return file.open(QIODevice::WriteOnly) && file.write(zarvel::AppLogKit()->Drain(u"mem")) >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  zarvel::LogSessionCreate();
  zarvel::LogSessionStart(zarvel::AppLogKit()->Enabled());
  const bool firstWritten = WriteDrained(argv[1]);
  zarvel::LogSessionStop();
  zarvel::LogSessionStart(zarvel::AppLogKit()->Enabled());
  const bool secondWritten = WriteDrained(argv[2]);
  zarvel::LogSessionDestroy();
  return firstWritten && secondWritten ? 0 : 1;
}
