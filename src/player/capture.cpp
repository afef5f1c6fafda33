/*
 * Saves one video frame through ffmpeg. `capturer_image_video` keeps only the file name of the
 * requested output, has ffmpeg write under a work name in the captures folder, then renames the
 * result to a free final name. The rename comes last, so a picture bears its final name only after
 * ffmpeg has exited with 0 and left a file with content.
 */
#include "player/capture.hpp"

#include <glib.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>

#include "common/fichier_produit.hpp"
#include "common/texte.hpp"
#include "tools/chemins.hpp"
#include "tools/processus.hpp"

namespace fs = std::filesystem;

Resultat<fs::path> dossier_captures() {
  fs::path images;
  // A null and an empty answer are treated alike: both fall through to HOME.
  if (const char* d = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES); d && *d) images = d;
  else if (const char* home = std::getenv("HOME"); home && *home) images = home;
  else return erreur("Impossible de trouver le dossier Images : no Pictures folder is set and HOME is empty");
  fs::path dossier = images / "Vantelor Raduveva - Captures";
  std::error_code ec;
  // A folder that already exists is no error here, so calling this before each capture is fine.
  fs::create_directories(dossier, ec);
  if (ec) return erreur("Impossible de creer le dossier de captures : " + ec.message());
  retirer_restes_en_cours(dossier);
  return dossier;
}

std::string texte_position(double secondes) {
  // Negative, NaN and infinite positions all become 0, the start of the video.
  const double s = secondes > 0 && std::isfinite(secondes) ? secondes : 0.0;
  char tampon[64];
  // `to_chars` ignores the locale, so the decimal separator stays a point where `printf` might
  // write a comma. A value too long for the 64 bytes, such as 1e300, gives "0.000".
  auto [fin, ec] = std::to_chars(tampon, tampon + sizeof tampon, s, std::chars_format::fixed, 3);
  return ec == std::errc() ? std::string(tampon, fin) : std::string("0.000");
}

// "-update 1": the picture goes under its name as given, which ffmpeg's image writer would
// otherwise read as a numbering pattern ("%d" in it).
std::vector<std::string> arguments_capture(const std::string& source, double secondes, const std::string& sortie) {
  // `-ss` stands before `-i` so that ffmpeg seeks in the input instead of decoding everything up
  // to the position. `-y` keeps it from waiting for an answer about overwriting.
  return {"-y", "-ss", texte_position(secondes), "-i", source, "-vframes", "1", "-update", "1", sortie};
}

asio::awaitable<Resultat<std::string>> capturer_image_video(std::string chemin, double secondes,
                                                            std::string chemin_sortie) {
  auto dossier = dossier_captures();
  if (!dossier) co_return erreur(dossier.erreur());
  fs::path nom = fs::path(chemin_sortie).filename();
  if (nom.empty() || nom == "." || nom == "..") nom = "capture.png";
  {
    // A name is at most 255 bytes, the work name's ".en-cours-<pid>-<n>" (38 bytes at most)
    // or a free name's " (1000)" included.
    const std::string ext = nom.extension().string();
    // With ".png" the stem may keep 255 - 4 - 38 = 213 bytes. The comparison comes first because
    // the subtraction is unsigned and would wrap for a very long extension.
    const std::size_t reste = 255 > ext.size() + 38 ? 255 - ext.size() - 38 : 0;
    std::string tige(couper_octets(nom.stem().string(), reste));
    if (tige.empty() || tige == "." || tige == "..") tige = "capture";
    nom = tige + ext;
  }
  const fs::path travail = nom_en_cours(*dossier / nom);
  auto r = co_await executer_capture_ou_cause(chemin_ffmpeg(), arguments_capture(chemin, secondes, travail.string()),
                                              EnvironnementEnfant::herite);
  if (!r) co_return erreur("Impossible de lancer ffmpeg : " + r.erreur());
  std::error_code ec;
  // Both tests are needed: ffmpeg can exit with 0 without writing a frame, for instance when the
  // position lies past the end.
  if (r->code == 0 && fichier_non_vide(travail)) {
    // No replacing: the first free name of "<stem>.png", "<stem> (2).png", …
    for (int n = 1; n <= 1000; ++n) {
      fs::path cible = n == 1 ? *dossier / nom
                              : *dossier / (nom.stem().string() + " (" + std::to_string(n) + ")" + nom.extension().string());
      // The kernel checks and renames in one step, so a file created meanwhile under the same name
      // is not overwritten. Only EEXIST leads to the next number; another error would come back
      // for each name.
      if (::renameat2(AT_FDCWD, travail.c_str(), AT_FDCWD, cible.c_str(), RENAME_NOREPLACE) == 0)
        co_return cible.string();
      if (errno != EEXIST) break;
    }
  }
  // Reached when ffmpeg failed, left nothing usable, or no rename succeeded; the work file is of
  // no more use.
  fs::remove(travail, ec);
  co_return erreur(std::string(TEXTE_CAPTURE_ECHOUEE));
}
