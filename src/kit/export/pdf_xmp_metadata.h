#pragma once

#include <QByteArray>

#include <qpdf/QPDFObjectHandle.hh>

namespace zarvel {

// The XMP metadata packet of a PDF/A-1b file whose document information dictionary is `info`:
// every entry of it that is set is there with the same value, as PDF/A asks of the two (Title as
// dc:title, Author as the one item of dc:creator, Subject as dc:description, Keywords as
// pdf:Keywords, Creator as xmp:CreatorTool, Producer as pdf:Producer, CreationDate and ModDate as
// xmp:CreateDate and xmp:ModifyDate), with the PDF/A identification. Texts are UTF-8, escaped as
// XML; characters XML cannot hold are left out, and so are dates that are not PDF dates.
QByteArray PdfAMetadata(QPDFObjectHandle info);

// A PDF date ("D:YYYYMMDDHHmmSSOHH'mm'", every part after the year optional, the prefix too) as an
// XMP date of the same precision; empty when `date` is no PDF date.
QByteArray XmpDate(const QByteArray& date);

}  // namespace zarvel
