/*
 * Classifies a path as audio, video or neither from its last extension alone, without opening the
 * file. Audio is looked up first, so it would win for an extension in both lists.
 */
#include "common/extensions_media.hpp"

#include <algorithm>
#include <string>

TypeMedia type_media_par_extension(const std::filesystem::path& chemin) {
  // path::extension() of ".mp3" is empty: a dot file has no extension.
  std::string ext = chemin.filename().extension().string();
  // "titre." has the extension ".", with nothing after the dot.
  if (ext.size() < 2) return TypeMedia::aucun;
  ext.erase(0, 1);
  // Only ASCII letters are lowered, whatever the locale: "MP3" becomes "mp3".
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
  if (std::find(EXTENSIONS_AUDIO.begin(), EXTENSIONS_AUDIO.end(), ext) != EXTENSIONS_AUDIO.end()) return TypeMedia::audio;
  if (std::find(EXTENSIONS_VIDEO.begin(), EXTENSIONS_VIDEO.end(), ext) != EXTENSIONS_VIDEO.end()) return TypeMedia::video;
  return TypeMedia::aucun;
}

bool est_extension_media(const std::filesystem::path& chemin) { return type_media_par_extension(chemin) != TypeMedia::aucun; }
