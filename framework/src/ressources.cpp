/*
 * Finds packaged files by key, decodes their Brotli data on demand and derives a MIME type from a
 * path's extension. Each `get` decodes afresh and keeps nothing; CacheDecode holds on to page
 * text, and its warm-up takes the keys from `iterer` and decodes those whose `type_mime` is HTML,
 * CSS or JavaScript.
 */
#include "cadre/ressources.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace cadre {

std::optional<std::string> FournisseurRessources::get(std::string_view cle) const {
  // The binary search needs `fichiers_` sorted by key in byte order. It stops at the first key not
  // less than `cle`, perhaps a neighbour, hence the equality test.
  auto it = std::lower_bound(fichiers_.begin(), fichiers_.end(), cle,
                             [](const FichierEmpaquete& f, std::string_view c) { return f.cle < c; });
  if (it == fichiers_.end() || it->cle != cle) return std::nullopt;

  BrotliDecoderState* etat = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!etat) return std::nullopt;
  std::string sortie;
  std::array<std::uint8_t, 4096> fenetre;
  const std::uint8_t* entree = it->brotli.data();
  std::size_t restant = it->brotli.size();
  // Only lets the loop start; the first call overwrites it.
  BrotliDecoderResult r = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  while (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT || r == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) {
    std::size_t disponible_entree = std::min<std::size_t>(restant, fenetre.size());
    const std::uint8_t* avant = entree;
    std::uint8_t* sortie_ptr = fenetre.data();
    std::size_t disponible_sortie = fenetre.size();
    r = BrotliDecoderDecompressStream(etat, &disponible_entree, &entree, &disponible_sortie,
                                      &sortie_ptr, nullptr);
    // The decoder moves `entree` past what it consumed; the rest of the slice is offered again
    // next turn.
    restant -= static_cast<std::size_t>(entree - avant);
    // `disponible_sortie` is now the room left: 1096 of 4096 means 3000 bytes to append.
    sortie.append(reinterpret_cast<const char*>(fenetre.data()), fenetre.size() - disponible_sortie);
    // Truncated data: without this exit the decoder would ask for input forever. The result is not
    // SUCCESS, so the partial text is dropped below.
    if (r == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT && restant == 0) break;
  }
  BrotliDecoderDestroyInstance(etat);
  if (r != BROTLI_DECODER_RESULT_SUCCESS) return std::nullopt;
  return sortie;
}

void FournisseurRessources::iterer(
    const std::function<void(std::string_view, std::span<const std::uint8_t>)>& f) const {
  // Hands over the bytes still compressed.
  for (const auto& fichier : fichiers_) f(fichier.cle, fichier.brotli);
}

// The same hashes for whatever page is named; they join the policy's `script-src`.
std::vector<std::string> FournisseurRessources::empreintes_scripts(std::string_view) const {
  return {empreintes_.begin(), empreintes_.end()};
}

std::string_view type_mime(std::string_view chemin) {
  auto point = chemin.rfind('.');
  if (point == std::string_view::npos) return "application/octet-stream";
  std::string ext;
  // "JPG" matches "jpg". The cast matters: `tolower` is undefined for negative values, which a
  // non-ASCII `char` may have.
  for (char c : chemin.substr(point + 1)) ext += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static constexpr std::pair<std::string_view, std::string_view> TYPES[] = {
      {"html", "text/html; charset=utf-8"}, {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"}, {"css", "text/css; charset=utf-8"},
      {"json", "application/json"}, {"svg", "image/svg+xml"}, {"png", "image/png"},
      {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"gif", "image/gif"}, {"webp", "image/webp"},
      {"ico", "image/vnd.microsoft.icon"}, {"bmp", "image/bmp"}, {"avif", "image/avif"},
      {"woff", "font/woff"}, {"woff2", "font/woff2"}, {"ttf", "font/ttf"}, {"otf", "font/otf"},
      {"txt", "text/plain; charset=utf-8"}, {"vtt", "text/vtt; charset=utf-8"},
      {"srt", "text/plain; charset=utf-8"}, {"ass", "text/plain; charset=utf-8"},
      {"mp3", "audio/mpeg"}, {"m4a", "audio/mp4"}, {"aac", "audio/aac"}, {"wav", "audio/wav"},
      {"ogg", "audio/ogg"}, {"opus", "audio/ogg"}, {"flac", "audio/flac"}, {"wma", "audio/x-ms-wma"},
      {"mp4", "video/mp4"}, {"m4v", "video/mp4"}, {"mov", "video/quicktime"}, {"webm", "video/webm"},
      {"mkv", "video/x-matroska"}, {"avi", "video/x-msvideo"},
  };
  for (const auto& [e, t] : TYPES)
    if (e == ext) return t;
  // Also reached when the last dot sits in a directory: "/a.b/c" gives "b/c".
  return "application/octet-stream";
}

}  // namespace cadre
