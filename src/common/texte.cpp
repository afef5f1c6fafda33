/*
 * Works on raw bytes, without the locale. The UTF-8 functions rest on one decoder, which gives a
 * code point or a failure mark and in both cases sets the number of bytes to step over, so a scan
 * moves forward even through invalid input. Trimming, cutting and tolerant decoding build on it;
 * the views returned point into the caller's text and last no longer than it does. The number
 * readers accept a text only when it is consumed whole, and answer nothing otherwise.
 */
#include "common/texte.hpp"

#include <charconv>
#include <cstring>

namespace {

constexpr char32_t INVALIDE = 0xFFFFFFFF;

// Decodes the code point at `i`, or INVALIDE with `longueur` the maximal subpart to replace.
char32_t decoder_un(std::string_view s, std::size_t i, std::size_t& longueur) {
  auto o = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  // `i` must lie inside the text: this first byte is read without a bounds check.
  unsigned char c = o(i);
  longueur = 1;
  if (c < 0x80) return c;
  std::size_t n;
  char32_t cp;
  // Range of the second byte, narrowed below for four leads: E0 and F0 refuse overlong forms, ED
  // the surrogates, F4 what lies past U+10FFFF.
  unsigned char bas = 0x80, haut = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2, cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3, cp = c & 0x0F;
    if (c == 0xE0) bas = 0xA0;
    if (c == 0xED) haut = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4, cp = c & 0x07;
    if (c == 0xF0) bas = 0x90;
    if (c == 0xF4) haut = 0x8F;
  } else {
    return INVALIDE;
  }
  for (std::size_t k = 1; k < n; ++k) {
    if (i + k >= s.size()) return INVALIDE;
    unsigned char d = o(i + k);
    if (k == 1 ? (d < bas || d > haut) : (d < 0x80 || d > 0xBF)) return INVALIDE;
    cp = (cp << 6) | (d & 0x3F);
    // Counts the bytes accepted so far: in E2 82 41 the third byte fails with a length of 2, so
    // one replacement covers E2 82 and 41 is decoded by itself.
    longueur = k + 1;
  }
  longueur = n;
  return cp;
}

bool est_espace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

bool est_utf8_valide(std::string_view octets) {
  for (std::size_t i = 0, n; i < octets.size(); i += n)
    if (decoder_un(octets, i, n) == INVALIDE) return false;
  return true;
}

std::size_t longueur_utf8(std::string_view octets) {
  if (octets.empty()) return 0;
  std::size_t n;
  return decoder_un(octets, 0, n) == INVALIDE ? 0 : n;
}

std::string_view couper_octets(std::string_view texte, std::size_t octets) {
  if (texte.size() <= octets) return texte;
  // The sequence the cut falls in starts at most three bytes before it.
  std::size_t debut = octets;
  // For 61 C3 A9 cut at 2, the byte at 2 is a continuation, so the start moves back to 1; the
  // sequence there ends at 3, past the cut, and only 61 is kept.
  for (int k = 0; k < 3 && debut > 0 && (static_cast<unsigned char>(texte[debut]) & 0xC0) == 0x80; ++k) --debut;
  const std::size_t n = longueur_utf8(texte.substr(debut));
  return texte.substr(0, n > 0 && debut + n > octets ? debut : octets);
}

std::string_view debut_cite(std::string_view texte) { return couper_octets(texte, CITATION_MAX); }

std::string fin_citation(std::string_view texte) {
  if (texte.size() <= CITATION_MAX) return {};
  return "\u2026 (" + std::to_string(texte.size()) + " bytes)";
}

std::string decoder_utf8_tolerant(std::string_view octets) {
  std::string sortie;
  sortie.reserve(octets.size());
  // Start of the run not yet copied: valid bytes are appended in one go, when an invalid sequence
  // or the end of the text closes the run.
  std::size_t debut_valide = 0;
  for (std::size_t i = 0, n; i < octets.size(); i += n) {
    if (static_cast<unsigned char>(octets[i]) < 0x80) {
      n = 1;
      continue;
    }
    if (decoder_un(octets, i, n) == INVALIDE) {
      sortie.append(octets.substr(debut_valide, i - debut_valide));
      sortie.append("\xEF\xBF\xBD");
      debut_valide = i + n;
    }
  }
  sortie.append(octets.substr(debut_valide));
  return sortie;
}

std::size_t longueur_espace_en_tete(std::string_view texte) {
  if (texte.empty()) return 0;
  std::size_t n;
  char32_t c = decoder_un(texte, 0, n);
  return c != INVALIDE && est_espace(c) ? n : 0;
}

std::string_view rogner_debut(std::string_view texte) {
  while (std::size_t n = longueur_espace_en_tete(texte)) texte.remove_prefix(n);
  return texte;
}

std::string_view rogner(std::string_view texte) {
  texte = rogner_debut(texte);
  while (!texte.empty()) {
    // Step back to the start of the last code point.
    std::size_t debut = texte.size() - 1;
    while (debut > 0 && (static_cast<unsigned char>(texte[debut]) & 0xC0) == 0x80) --debut;
    if (!longueur_espace_en_tete(texte.substr(debut))) break;
    texte.remove_suffix(texte.size() - debut);
  }
  return texte;
}

std::optional<double> lire_decimal(std::string_view t) {
  if (t.empty()) return std::nullopt;
  std::string_view corps = t;
  if (corps.front() == '+') corps.remove_prefix(1);
  // from_chars alone would take "inf", "nan" and a sign before the sign we removed.
  bool chiffre = false;
  for (char c : corps) {
    if (c >= '0' && c <= '9') chiffre = true;
    else if (c != '.' && c != 'e' && c != 'E' && c != '-' && c != '+') return std::nullopt;
  }
  // Without the sign test "+-5" would pass, from_chars reading the "-5" left over.
  if (!chiffre || (t.front() == '+' && !corps.empty() && corps.front() == '-')) return std::nullopt;
  double valeur = 0;
  auto [fin, ec] = std::from_chars(corps.data(), corps.data() + corps.size(), valeur);
  // "1-2" passes the character filter, but from_chars stops after the 1, so the end test refuses
  // it.
  if (ec != std::errc() || fin != corps.data() + corps.size()) return std::nullopt;
  return valeur;
}

std::optional<std::uint64_t> lire_entier_non_signe(std::string_view t) {
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty() || t.front() < '0' || t.front() > '9') return std::nullopt;
  std::uint64_t valeur = 0;
  auto [fin, ec] = std::from_chars(t.data(), t.data() + t.size(), valeur);
  if (ec != std::errc() || fin != t.data() + t.size()) return std::nullopt;
  return valeur;
}

std::string texte_erreur_systeme(int code) {
  // Null for a code the C library does not know.
  const char* description = strerrordesc_np(code);
  return std::string(description ? description : "Unknown error") + " (os error " + std::to_string(code) + ")";
}
