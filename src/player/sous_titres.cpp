/*
 * Finds a video's subtitle files by name alone, without opening them. `detecter_sous_titres` lists
 * the video's folder and keeps each entry for which `langue_sous_titre` answers a language;
 * `json_sous_titres` then turns the list into an array of objects.
 */
#include "player/sous_titres.hpp"

#include <filesystem>

namespace fs = std::filesystem;

// With prefix "film.", "film.fr.vtt" gives "fr". "film.vtt" has no language and
// "film.en.forced.vtt" has a dot inside it, so both give an empty string. Case counts: ".VTT" is
// refused.
std::string langue_sous_titre(std::string_view nom, std::string_view prefixe) {
  constexpr std::string_view VTT = ".vtt";
  if (!nom.starts_with(prefixe)) return {};
  std::string_view reste = nom.substr(prefixe.size());
  if (!reste.ends_with(VTT)) return {};
  std::string_view langue = reste.substr(0, reste.size() - VTT.size());
  if (langue.empty() || langue.find('.') != std::string_view::npos) return {};
  return std::string(langue);
}

std::vector<SousTitreDetecte> detecter_sous_titres(const std::string& chemin_video) {
  std::vector<SousTitreDetecte> liste;
  const fs::path video(chemin_video);
  const fs::path dossier = video.parent_path();
  const fs::path tige = video.stem();
  // A bare file name has no parent path and gives an empty list; the working directory is not
  // searched.
  if (dossier.empty() || tige.empty()) return liste;
  const std::string prefixe = tige.string() + ".";
  std::error_code ec;
  for (fs::directory_iterator it(dossier, ec), fin; !ec && it != fin; it.increment(ec)) {
    auto langue = langue_sous_titre(it->path().filename().string(), prefixe);
    if (!langue.empty()) liste.push_back({std::move(langue), it->path().string()});
  }
  return liste;
}

Json json_sous_titres(const std::vector<SousTitreDetecte>& liste) {
  Json tableau = Json::array();
  for (const auto& s : liste) {
    Json o = Json::object();
    o["langue"] = s.langue;
    o["chemin"] = s.chemin;
    tableau.push_back(std::move(o));
  }
  return tableau;
}
