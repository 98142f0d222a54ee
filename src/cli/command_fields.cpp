// zarvel-cli fields FILE: the data sets and fields a template uses, exactly as GetDSFields lists
// them.

#include "cli/cli.h"
#include "cli/command_template.h"
#include "cli/input_file.h"
#include "scan/ds_fields.h"

#include <QByteArray>

#include <cstdint>
#include <limits>

namespace zarvel::cli {

int RunFields(const Invocation& invocation, Streams& streams) {
  InputFile input;
  if (!input.Open(invocation.Operands.front(), true, streams)) return kExitBadInput;
  // GetDSFields gives an empty text for anything that is no template; here that is an error, so an
  // empty list always means a template that uses no fields.
  if (!IsTemplate(input, streams)) return kExitBadInput;
  QIODevice& device = input.Rewound();
  // GetDSFields takes a 32-bit byte count.
  if (device.size() > std::numeric_limits<std::int32_t>::max()) {
    PrintError(streams, input.Name(), QStringLiteral("too large"));
    return kExitBadInput;
  }
  const QByteArray bytes = device.readAll();
  const QString fields =
      DataSetFieldsText(bytes.constData(), static_cast<std::int32_t>(bytes.size()));
  streams.Out << fields.toStdString() << "\n";
  return kExitSuccess;
}

}  // namespace zarvel::cli
