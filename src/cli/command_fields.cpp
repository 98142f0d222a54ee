// zarvel-cli fields FILE: the data sets and fields a template uses, exactly as GetDSFields lists them.

#include "cli/cli.h"
#include "scan/ds_fields.h"

#include <QByteArray>
#include <QFile>

#include <cstdint>
#include <limits>

namespace zarvel::cli {

int RunFields(const Invocation& invocation, Streams& streams) {
  const QString& fileName = invocation.Operands.front();
  QFile file(fileName);
  if (!OpenInputFile(file, streams)) return kExitBadInput;
  const QByteArray bytes = file.readAll();
  // GetDSFields takes a 32-bit byte count.
  if (bytes.size() > std::numeric_limits<std::int32_t>::max()) {
    streams.Err << "zarvel-cli: '" << fileName.toStdString() << "' is too large\n";
    return kExitBadInput;
  }
  const QString fields = DataSetFieldsText(bytes.constData(), static_cast<std::int32_t>(bytes.size()));
  streams.Out << fields.toStdString() << "\n";
  return kExitSuccess;
}

}  // namespace zarvel::cli
