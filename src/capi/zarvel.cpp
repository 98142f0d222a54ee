// The C interface: the one place where C++ errors are turned into values, since no exception may
// cross into a foreign caller.
#include "capi/zarvel.h"

#include "base/exception.h"
#include "scan/ds_fields.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <string>

namespace {

thread_local std::u16string LastError;

// The scan uses process-wide state (the data set registry, the script engine's grammars); one call
// at a time keeps concurrent callers safe.
std::mutex ScanLock;

// A C caller reads a text up to its first U+0000, so none may be inside one: a NUL that a file
// spelled as a character reference becomes U+FFFD, and nothing behind it is lost.
constexpr char16_t kNulStandIn = u'\uFFFD';

char16_t* CopyToNewText(const QString& text) {
  auto* copy = new char16_t[text.size() + 1];
  std::memcpy(copy, text.utf16(), text.size() * sizeof(char16_t));
  std::replace(copy, copy + text.size(), u'\0', kNulStandIn);
  copy[text.size()] = u'\0';
  return copy;
}

// The error keepers run inside catch handlers and so must not throw: without memory for the
// message the error text stays empty.
void KeepError(std::u16string_view message) noexcept {
  try {
    LastError = message;
    std::replace(LastError.begin(), LastError.end(), u'\0', kNulStandIn);
  } catch (...) {
    LastError.clear();
  }
}

void KeepError(const QString& message) noexcept {
  KeepError(
      std::u16string_view(reinterpret_cast<const char16_t*>(message.utf16()), message.size()));
}

void KeepUtf8Error(const char* message) noexcept {
  try {
    KeepError(QString::fromUtf8(message));
  } catch (...) {
    LastError.clear();
  }
}

}  // namespace

extern "C" {

ZARVEL_API void GetDSFields(const void* Buffer, int32_t Count, char16_t** Result) {
  LastError.clear();
  if (!Result) return;
  try {
    const std::lock_guard<std::mutex> lock(ScanLock);
    *Result = CopyToNewText(zarvel::DataSetFieldsText(Buffer, Count));
  } catch (const zarvel::Exception& error) {
    KeepError(error.Message());
  } catch (const std::bad_alloc&) {
    KeepError(u"Out of memory");
  } catch (const std::exception& error) {
    KeepUtf8Error(error.what());
  } catch (...) {
    KeepError(u"Unknown error");
  }
}

ZARVEL_API void ZarvelFree(char16_t* Text) { delete[] Text; }

ZARVEL_API const char16_t* ZarvelLastError(void) { return LastError.c_str(); }

}  // extern "C"
