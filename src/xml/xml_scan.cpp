#include "xml/xml_scan.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define ZARVEL_XML_NO_OVERREAD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZARVEL_XML_NO_OVERREAD 1
#endif
#endif

namespace zarvel::detail {
namespace {

// A marker's "=" at `eq` with a blank and "ld" (any case) in the three bytes before it.
bool MarkerEndsAt(const char* eq, const char* begin) {
  return eq - begin >= 3 && eq[-3] == ' ' && (eq[-2] | 0x20) == 'l' && (eq[-1] | 0x20) == 'd';
}

const char* FindUnloadMarkerScalar(const char* p, const char* end) {
  for (const char* eq = p + 3; end - eq >= 4; ++eq)
    if (eq[0] == '=' && eq[1] == '"' && eq[2] == '0' && eq[3] == '"' && MarkerEndsAt(eq, p))
      return eq - 3;
  return end;
}

#if defined(__SSE2__)

constexpr std::ptrdiff_t kWidth = 16;

// The last, partial block may be loaded whole when those bytes lie on the same memory page (so
// the load cannot fault); the bits past the end are masked off. Sanitizer builds never over-read.
bool MayLoadBlock([[maybe_unused]] const char* p, [[maybe_unused]] std::ptrdiff_t bytes) {
#ifdef ZARVEL_XML_NO_OVERREAD
  return false;
#else
  return (reinterpret_cast<std::uintptr_t>(p) & 4095) <= static_cast<std::uintptr_t>(4096 - bytes);
#endif
}

__m128i Load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// Bit i is set where p[i] is "<" or ">": both become ">" when bit 1 is set, and no other byte does.
unsigned AngleMask(const char* p) {
  const __m128i v = _mm_or_si128(Load(p), _mm_set1_epi8(0x02));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('>'))));
}

// Bit i is set where the four bytes from p[i] are ="0".
unsigned QuotedZeroMask(const char* p) {
  const __m128i eq = _mm_cmpeq_epi8(Load(p), _mm_set1_epi8('='));
  const __m128i q1 = _mm_cmpeq_epi8(Load(p + 1), _mm_set1_epi8('"'));
  const __m128i zero = _mm_cmpeq_epi8(Load(p + 2), _mm_set1_epi8('0'));
  const __m128i q2 = _mm_cmpeq_epi8(Load(p + 3), _mm_set1_epi8('"'));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_and_si128(_mm_and_si128(eq, q1), _mm_and_si128(zero, q2))));
}

#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZARVEL_XML_AVX2 1
#include <immintrin.h>

// The same searches 32 bytes at a time, for processors with AVX2 (chosen once at start-up).
__attribute__((target("avx2"))) __m256i Load32(const char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) unsigned AngleMask32(const char* p) {
  const __m256i v = _mm256_or_si256(Load32(p), _mm256_set1_epi8(0x02));
  return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('>'))));
}

__attribute__((target("avx2"))) unsigned QuotedZeroMask32(const char* p) {
  const __m256i eq = _mm256_cmpeq_epi8(Load32(p), _mm256_set1_epi8('='));
  const __m256i q1 = _mm256_cmpeq_epi8(Load32(p + 1), _mm256_set1_epi8('"'));
  const __m256i zero = _mm256_cmpeq_epi8(Load32(p + 2), _mm256_set1_epi8('0'));
  const __m256i q2 = _mm256_cmpeq_epi8(Load32(p + 3), _mm256_set1_epi8('"'));
  return static_cast<unsigned>(
      _mm256_movemask_epi8(_mm256_and_si256(_mm256_and_si256(eq, q1), _mm256_and_si256(zero, q2))));
}

__attribute__((target("avx2"))) const char* FindAngleBracketAvx2(const char* p, const char* end) {
  for (; end - p >= 32; p += 32)
    if (const unsigned mask = AngleMask32(p)) return p + __builtin_ctz(mask);
  if (p == end) return end;
  if (MayLoadBlock(p, 32)) {
    const unsigned mask = AngleMask32(p) & ((1u << (end - p)) - 1);
    return mask ? p + __builtin_ctz(mask) : end;
  }
  for (; p < end; ++p)
    if (*p == '<' || *p == '>') return p;
  return end;
}

__attribute__((target("avx2"))) const char* FindUnloadMarkerAvx2(const char* p, const char* end) {
  const char* eq = p + 3;
  for (; end - eq >= 32 + 3; eq += 32) {
    for (unsigned mask = QuotedZeroMask32(eq); mask; mask &= mask - 1) {
      const char* at = eq + __builtin_ctz(mask);
      if (MarkerEndsAt(at, p)) return at - 3;
    }
  }
  if (end - eq >= 4 && MayLoadBlock(eq, 32 + 3)) {
    for (unsigned mask = QuotedZeroMask32(eq) & ((1u << (end - eq - 3)) - 1); mask;
         mask &= mask - 1) {
      const char* at = eq + __builtin_ctz(mask);
      if (MarkerEndsAt(at, p)) return at - 3;
    }
    return end;
  }
  return end - eq >= 4 ? FindUnloadMarkerScalar(eq - 3, end) : end;
}

const bool kHasAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
#endif

}  // namespace

const char* FindAngleBracket(const char* p, const char* end) {
#ifdef ZARVEL_XML_AVX2
  if (kHasAvx2) return FindAngleBracketAvx2(p, end);
#endif
#if defined(__SSE2__)
  for (; end - p >= kWidth; p += kWidth)
    if (const unsigned mask = AngleMask(p)) return p + __builtin_ctz(mask);
  if (p == end) return end;
  if (MayLoadBlock(p, kWidth)) {
    const unsigned mask = AngleMask(p) & ((1u << (end - p)) - 1);
    return mask ? p + __builtin_ctz(mask) : end;
  }
#endif
  for (; p < end; ++p)
    if (*p == '<' || *p == '>') return p;
  return end;
}

const char* FindUnloadMarker(const char* p, const char* end) {
#ifdef ZARVEL_XML_AVX2
  if (kHasAvx2) return FindUnloadMarkerAvx2(p, end);
#endif
#if defined(__SSE2__)
  // Candidate "=" positions run from p + 3 (room for " ld" before it) to end - 4.
  const char* eq = p + 3;
  for (; end - eq >= kWidth + 3; eq += kWidth) {
    for (unsigned mask = QuotedZeroMask(eq); mask; mask &= mask - 1) {
      const char* at = eq + __builtin_ctz(mask);
      if (MarkerEndsAt(at, p)) return at - 3;
    }
  }
  if (end - eq >= 4 && MayLoadBlock(eq, kWidth + 3)) {
    for (unsigned mask = QuotedZeroMask(eq) & ((1u << (end - eq - 3)) - 1); mask;
         mask &= mask - 1) {
      const char* at = eq + __builtin_ctz(mask);
      if (MarkerEndsAt(at, p)) return at - 3;
    }
    return end;
  }
  return end - eq >= 4 ? FindUnloadMarkerScalar(eq - 3, end) : end;
#else
  return FindUnloadMarkerScalar(p, end);
#endif
}

}  // namespace zarvel::detail
