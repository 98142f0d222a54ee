#pragma once

#include "cli/cli.h"

#include <QString>

namespace zarvel::cli {

// zarvel-cli info FILE.fr3: prints the template's script language, pages, objects per class, data
// sets, variables (by category) and the errors met while loading. 0 when it loaded, 2 when the
// file is not a template (or its password is not known).
int TemplateInfo(const QString& fileName, const QString& password, Streams& streams);
// zarvel-cli resave IN.fr3 OUT.fr3: loads and saves; errors met while loading go to standard error.
int TemplateResave(const QString& inFile, const QString& outFile, const QString& password, Streams& streams);

// The table rows' functions; the password comes from the --password option.
int RunInfo(const Invocation& invocation, Streams& streams);
int RunResave(const Invocation& invocation, Streams& streams);

}  // namespace zarvel::cli
