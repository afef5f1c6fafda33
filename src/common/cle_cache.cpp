/*
 * Turns a text into a fixed-length hexadecimal name. The bytes and a closing 0xFF go through a
 * keyed 64-bit hash, which mixes them eight at a time into four state words, then the result is
 * written out digit by digit. Changing a constant, a rotation or a round count renames every
 * entry.
 */
#include "common/cle_cache.hpp"


namespace {

constexpr std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct Etat {
  std::uint64_t v0, v1, v2, v3;

  void tour() {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  }

  void bloc(std::uint64_t m) {
    v3 ^= m;
    tour();
    v0 ^= m;
  }
};

std::uint64_t mot_le(const unsigned char* p) {
  std::uint64_t m = 0;
  for (int i = 7; i >= 0; --i) m = (m << 8) | p[i];
  return m;
}

}  // namespace

std::uint64_t siphash13(std::string_view octets, std::uint64_t k0, std::uint64_t k1) {
  Etat e{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL, k1 ^ 0x7465646279746573ULL};
  const auto* p = reinterpret_cast<const unsigned char*>(octets.data());
  std::size_t n = octets.size(), i = 0;
  for (; i + 8 <= n; i += 8) e.bloc(mot_le(p + i));
  // The last block holds the length modulo 256 in its top byte and the 0 to 7 leftover bytes below
  // it: "abc" gives 0x0300000000636261.
  std::uint64_t dernier = static_cast<std::uint64_t>(n & 0xFF) << 56;
  for (std::size_t k = 0; i + k < n; ++k) dernier |= static_cast<std::uint64_t>(p[i + k]) << (8 * k);
  e.bloc(dernier);
  e.v2 ^= 0xFF;
  e.tour();
  e.tour();
  e.tour();
  return e.v0 ^ e.v1 ^ e.v2 ^ e.v3;
}

std::string cle_cache(std::string_view texte) {
  // The trailing 0xFF is how the text's hash was always fed; existing cache names rely on it.
  std::string octets;
  octets.reserve(texte.size() + 1);
  octets.append(texte);
  octets.push_back(static_cast<char>(0xFF));
  std::uint64_t h = siphash13(octets);
  std::string r(16, '0');
  constexpr char hex[] = "0123456789abcdef";
  // Filled from the right, so a small hash keeps its leading zeros.
  for (int i = 15; i >= 0; --i, h >>= 4) r[static_cast<std::size_t>(i)] = hex[h & 0xF];
  return r;
}
