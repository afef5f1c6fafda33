/*
 * Produces cached JPEG thumbnails with ffmpeg, from a media file on demand or from a cover's web
 * address. A request derives the picture's path from the source path and the size, answers at once
 * when a non-empty picture is there, and otherwise has ffmpeg fill a work file while holding one
 * of four permits shared by the process. Saving a cover writes to the same picture paths, so later
 * requests for that source find it without a run of their own.
 */
#include "toolbox/miniatures.hpp"

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/async_result.hpp>

#include <cctype>
#include <cstddef>
#include <deque>
#include <mutex>

#include "common/cle_cache.hpp"
#include "common/donnees.hpp"
#include "common/fichier_produit.hpp"
#include "tools/chemins.hpp"
#include "tools/processus.hpp"

namespace fs = std::filesystem;

namespace {

// A counting semaphore whose waiters are suspended coroutines, resumed on the task pool
// when a permit comes back: no thread is held while a request waits its turn.
class CompteurAttendable {
 public:
  explicit CompteurAttendable(std::size_t permis) : libres_(permis) {}

  asio::awaitable<void> prendre() {
    std::unique_lock garde(verrou_);
    if (libres_ > 0) {
      --libres_;
      co_return;
    }
    co_await asio::async_initiate<decltype(asio::use_awaitable), void()>(
        [&](auto gestionnaire) {
          // The lock is held from the test of the count until the handler is queued, so a permit
          // given back meanwhile cannot miss this waiter. It is released here because the
          // coroutine stays suspended and would otherwise keep it.
          attentes_.emplace_back(std::move(gestionnaire));
          garde.unlock();
        },
        asio::use_awaitable);
  }

  // The permit goes straight to the first waiter, if any.
  void rendre() {
    std::unique_lock garde(verrou_);
    if (attentes_.empty()) {
      ++libres_;
      return;
    }
    // The count is not raised on a hand-over, so a newcomer cannot take the permit first: with
    // four runs going and one request waiting, libres_ stays 0.
    auto suivant = std::move(attentes_.front());
    attentes_.pop_front();
    garde.unlock();
    // Posted rather than called, so the resumed coroutine does not run inside the caller of
    // rendre().
    asio::post(pool_taches(), [g = std::move(suivant)]() mutable { std::move(g)(); });
  }

 private:
  std::mutex verrou_;
  std::size_t libres_;
  // Waiters in order of arrival; one is queued only while libres_ is 0.
  std::deque<asio::any_completion_handler<void()>> attentes_;
};

CompteurAttendable& semaphore_miniatures() {
  static CompteurAttendable c(4);
  return c;
}

// min(iw, ...) never enlarges and -1 keeps the proportions: at 320, a 1280x720 picture becomes
// 320x180 and a 200 wide one stays 200. The quotes keep the comma from separating two filters.
std::string filtre_echelle(unsigned largeur) { return "scale='min(iw," + std::to_string(largeur) + ")':-1"; }

// ffmpeg's verdict on one picture: it started and exited with 0.
asio::awaitable<bool> lancer_ffmpeg(std::vector<std::string> arguments) {
  auto r = co_await executer_capture(chemin_ffmpeg(), std::move(arguments), EnvironnementEnfant::herite);
  co_return r && r->code == 0;
}

}  // namespace

TailleMiniature taille_miniature(bool grande, bool tres_grande) {
  if (tres_grande) return TAILLES_MINIATURES[2];
  if (grande) return TAILLES_MINIATURES[1];
  return TAILLES_MINIATURES[0];
}

Resultat<fs::path> dossier_miniatures() {
  auto donnees = preparer_dossier_donnees_application();
  if (!donnees) return erreur(donnees.erreur());
  fs::path dossier = *donnees / "miniatures";
  std::error_code ec;
  fs::create_directories(dossier, ec);
  if (ec) return erreur("Impossible de creer le dossier de miniatures : " + ec.message());
  retirer_restes_en_cours(dossier);
  return dossier;
}

// The sizes of one source share a key and differ by suffix: key k gives k.jpg, k-grand.jpg and
// k-tres-grand.jpg.
fs::path chemin_miniature(const fs::path& dossier, std::string_view chemin, TailleMiniature taille) {
  return dossier / (cle_cache(chemin) + std::string(taille.suffixe) + ".jpg");
}

// "-ss" stands before "-i" so that ffmpeg seeks in the input instead of decoding up to that point.
// "-update 1" has it write one plain image file, not a numbered sequence.
std::vector<std::string> arguments_miniature(const std::string& chemin, bool video, unsigned largeur,
                                             const std::string& sortie, bool premiere_image) {
  if (video && premiere_image)
    return {"-y", "-i", chemin, "-vframes", "1", "-vf", filtre_echelle(largeur), "-q:v", "2", "-update", "1", sortie};
  if (video)
    return {"-y", "-ss", "00:00:01", "-i", chemin, "-vframes", "1", "-vf", filtre_echelle(largeur), "-q:v", "2",
            "-update", "1", sortie};
  return {"-y", "-i", chemin, "-an", "-vf", filtre_echelle(largeur), "-q:v", "2", "-update", "1", sortie};
}

bool adresse_pochette_acceptee(std::string_view url) {
  auto commence = [&](std::string_view prefixe) {
    if (url.size() <= prefixe.size()) return false;
    for (std::size_t i = 0; i < prefixe.size(); ++i)
      if (static_cast<char>(std::tolower(static_cast<unsigned char>(url[i]))) != prefixe[i]) return false;
    return true;
  };
  return commence("http://") || commence("https://");
}

std::vector<std::string> arguments_pochette(const std::string& url, unsigned largeur, const std::string& sortie) {
  // The whitelist holds for every nested open too (a playlist, a redirect): a site's
  // address never makes ffmpeg read a local file.
  return {"-y", "-protocol_whitelist", "http,https,tls,tcp", "-i", url, "-vf", filtre_echelle(largeur), "-q:v", "2",
          "-update", "1", sortie};
}

asio::awaitable<std::optional<std::string>> generer_miniature(std::string chemin, std::string type_media, bool grande,
                                                              bool tres_grande) {
  auto dossier = dossier_miniatures();
  if (!dossier) co_return std::nullopt;
  const TailleMiniature taille = taille_miniature(grande, tres_grande);
  const fs::path image = chemin_miniature(*dossier, chemin, taille);
  if (fichier_non_vide(image)) co_return image.string();
  const bool video = type_media == "video";
  bool fait = co_await produire_une_fois(image, [&](fs::path travail) -> asio::awaitable<bool> {
    auto arguments = arguments_miniature(chemin, video, taille.largeur, travail.string());
    // Taken outside the try, so a wait that throws never gives back a permit it did not get.
    co_await semaphore_miniatures().prendre();
    bool ok = false;
    try {
      ok = co_await lancer_ffmpeg(std::move(arguments));
      // A video shorter than a second has no frame at 1 s, and ffmpeg then succeeds without
      // writing: its first frame stands for it.
      if (video && ok && !fichier_non_vide(travail))
        ok = co_await lancer_ffmpeg(arguments_miniature(chemin, video, taille.largeur, travail.string(), true));
    } catch (...) {
    }
    // Reached after a throw as well, since the catch swallows it; a permit not returned would be
    // lost for the life of the process.
    semaphore_miniatures().rendre();
    co_return ok;
  });
  if (!fait) co_return std::nullopt;
  co_return image.string();
}

asio::awaitable<int> sauvegarder_pochette_reelle(std::string chemin, std::string url) {
  if (!adresse_pochette_acceptee(url)) co_return 0;
  auto dossier = dossier_miniatures();
  if (!dossier) co_return 0;
  int stockees = 0;
  for (const auto& taille : TAILLES_MINIATURES) {
    const fs::path image = chemin_miniature(*dossier, chemin, taille);
    // A size that fails does not stop the next ones, so the answer can lie between 0 and 3.
    if (co_await ecrire_par_nom_en_cours(image, [&](fs::path travail) -> asio::awaitable<bool> {
          co_return co_await lancer_ffmpeg(arguments_pochette(url, taille.largeur, travail.string()));
        }))
      ++stockees;
  }
  co_return stockees;
}
