#pragma once

#include "cli/cli.h"

#include <QString>

namespace zarvel::cli {

class InputFile;

// Whether the input holds a template: an XML document whose root names the report class (or a
// report that inherits from a parent template). Prints why not ("Invalid file format", "not a
// report template").
bool IsTemplate(InputFile& input, Streams& streams);

// zarvel-cli info FILE.fr3: prints the template's script language, pages, objects per class, data
// sets, variables (by category) and the errors met while loading. 0 when it loaded, 2 when the
// file is not a template, could not be read whole, or its password is not known.
int TemplateInfo(InputFile& input, const QString& password, Streams& streams);
// zarvel-cli resave IN.fr3 OUT.fr3: loads and saves; errors met while loading go to standard error.
int TemplateResave(InputFile& input, const QString& outFile, const QString& password,
                   Streams& streams);

// The table rows' functions; the password comes from the --password option.
int RunInfo(const Invocation& invocation, Streams& streams);
int RunResave(const Invocation& invocation, Streams& streams);

}  // namespace zarvel::cli
