#pragma once

#include "kit/export/pdf_document_extras.h"
#include "kit/export/pdf_font_tags.h"

#include <vector>

class QIODevice;
class QString;

namespace zarvel {

class PdfObjectFile;

// Writes the PDF file `source` to `target` with an update section appended that adds `extras`
// (all but protection) and the font name `changes`: new objects for the outline, the link
// annotations and a PDF/A file's XMP metadata, new revisions of the objects they change (the
// catalog, the document information, the pages' annotation lists, the fonts), and a cross-reference
// section that leads on to the file's own. `file` reads `source`. The memory taken is an entry for
// each page and each object written, not the outline, the links or the pages' contents: the outline
// and the links are read from their spools, the page tree node by node, and objects are written as
// they are made. False, with nothing written, when the file's objects are not as the update needs
// them (see PdfLinkUpdate::Possible; a PDF/A file's information must not refer to other objects) or
// protection is asked for.
bool WriteExtrasUpdate(const QString& source, PdfObjectFile& file,
                       const std::vector<PdfNameChange>& changes, const PdfExtras& extras,
                       QIODevice& target);

}  // namespace zarvel
