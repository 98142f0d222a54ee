#pragma once

// Deterministic test files for the XML benchmarks: the same bytes on every run and machine.

#include <cstdint>
#include <string>

namespace zarvel::bench {

struct GeneratedFile {
  std::string path;
  std::uint64_t bytes = 0;
  std::uint64_t elements = 0;
  std::uint64_t attributeBytes = 0;  // bytes of attribute text (between the name and the tag's end)
};

// A prepared report on one line: pages of object records whose attribute text (positions in
// general format with a decimal comma, Cyrillic memo texts with character references) is about
// 93% of the file. With `markPages`, every page carries the lazy-loading marker.
GeneratedFile WritePreparedReport(const std::string& path, std::uint64_t targetBytes,
                                  bool markPages);

// A report template indented with CR LF: pages, bands and memos with their full attribute sets.
GeneratedFile WriteTemplate(const std::string& path, std::uint64_t targetBytes);

}  // namespace zarvel::bench
