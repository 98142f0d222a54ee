/*
 * Renders the current thread's call stack as text, one line per frame. CurrentStackText collects
 * raw return addresses, finds its own frame among them and passes the remaining ones to FrameText,
 * which resolves each to module and routine.
 */
#include "base/log/log_stack_text.h"

#include <QFileInfo>
#include <QStringList>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdlib>

namespace zarvel {

using namespace Qt::StringLiterals;

namespace {

QString Hex(quintptr value) { return u"0x"_s + QString::number(value, 16); }

QString DemangledRoutine(const char* symbol) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(symbol, nullptr, nullptr, &status);
  // Names that are not mangled, such as those of C functions, fail to demangle and are kept as
  // they are.
  QString name = QString::fromUtf8(status == 0 && demangled ? demangled : symbol);
  std::free(demangled);
  return name;
}

QString FrameText(void* frame) {
  const auto address = reinterpret_cast<quintptr>(frame);
  Dl_info info{};
  if (dladdr(frame, &info) == 0 || !info.dli_fname) return u"? ["_s + Hex(address) + u']';
  // The offset from the load base stays the same between runs even when the module is loaded at
  // another address.
  QString text = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName() + u'+' +
                 Hex(address - reinterpret_cast<quintptr>(info.dli_fbase));
  if (info.dli_sname && info.dli_saddr) {
    text += u" ("_s + DemangledRoutine(info.dli_sname) + u'+' +
            Hex(address - reinterpret_cast<quintptr>(info.dli_saddr)) + u')';
  }
  return text + u" ["_s + Hex(address) + u']';
}

}  // namespace

[[gnu::noinline]] QString CurrentStackText(int skipFrames) {
  void* frames[128];
  const int count = backtrace(frames, std::size(frames));
  // The frames before ours (a sanitizer's interceptor of backtrace, say) are found by our own
  // return address, which is the first frame of our caller.
  int ownFrame = 0;
  // If no frame matches, ownFrame stays 0 and counting starts at the first frame.
  for (int i = 1; i < count; ++i) {
    if (frames[i] == __builtin_return_address(0)) {
      ownFrame = i - 1;
      break;
    }
  }
  QStringList lines;
  // With ownFrame 1 and skipFrames 2, output starts at frames[3]; skipping past the end gives an
  // empty text.
  for (int i = ownFrame + std::max(skipFrames, 0); i < count; ++i) lines << FrameText(frames[i]);
  return lines.join(u"\r\n");
}

}  // namespace zarvel
