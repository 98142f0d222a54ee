// What the targets that fuzz prepared reports share: loading the fuzzer's bytes into a store, and
// the offscreen application that drawing and text measuring need.
#pragma once

#include "base/exception.h"
#include "fp3/preview_pages.h"
#include "kit/draw/page_drawing.h"

#include <QBuffer>
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace zarvel::fuzz {

// Loads the bytes as a prepared report into `pages`; false when the store refuses them, which is
// an expected result.
inline bool LoadPrepared(TfrxPreviewPages& pages, const std::uint8_t* data, std::size_t size) {
  QBuffer input;
  input.setData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  input.open(QIODevice::ReadOnly);
  try {
    pages.LoadFromStream(input);
  } catch (const Exception&) {
    return false;
  }
  return true;
}

// The application object of a target, on the offscreen platform with the project's fonts; call
// from LLVMFuzzerInitialize.
inline void StartOffscreenApplication(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  UseProjectFontConfig((*argv)[0]);
  static QGuiApplication application(*argc, *argv);
}

}  // namespace zarvel::fuzz
