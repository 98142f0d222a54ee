/* libzarvel: the C interface of Zarvel for programs that load it as a shared library.
 *
 * All texts are UTF-16 in native byte order and end with a zero character. Every function may be
 * called from any thread; calls of GetDSFields are serialised inside the library. */
#ifndef ZARVEL_H
#define ZARVEL_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#if defined(ZARVEL_BUILDING_LIBRARY)
#define ZARVEL_API __attribute__((visibility("default")))
#else
#define ZARVEL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Lists the data sets and fields that a report template uses, as the template scan finds them in
 * its objects, bracketed expressions and script. Buffer holds Count bytes of the template file as
 * stored on disk.
 *
 * On success *Result receives a new text that the caller releases with ZarvelFree: one entry per
 * field, "DataSetName.FieldName" followed by the character U+2605 (the last entry included), data
 * sets in order of first use and fields in their order of first use, headed by each data set's
 * component name. A null Buffer, a Count of 0 or less, or a well-formed document that is no report
 * template gives the empty text. *Result is never read, so an uninitialised variable is fine, and
 * a null Result makes the call do nothing.
 *
 * On an error (bytes that are not XML, a script language the script engine does not know) *Result
 * is left as it was and ZarvelLastError gives the message. */
ZARVEL_API void GetDSFields(const void* Buffer, int32_t Count, char16_t** Result);

/* Releases a text that the library returned; a null Text is ignored. */
ZARVEL_API void ZarvelFree(char16_t* Text);

/* The message of the error that ended the calling thread's last GetDSFields call, or the empty
 * text when that call succeeded (or none was made). The text belongs to the library and stays valid
 * until the thread's next GetDSFields call. */
ZARVEL_API const char16_t* ZarvelLastError(void);

#ifdef __cplusplus
}
#endif

#endif /* ZARVEL_H */
