/*
 * Finds a picture for an artist's name and keeps it on disk, where later calls for that name find
 * it without any network. `photo_artiste` trims the name and hands it to `chercher_photo`, which
 * looks for a stored file, asks Deezer for an address, then TheAudioDB if Deezer gave none, and
 * downloads the picture. A search that ends without a valid picture stores nothing, so a later
 * call tries again.
 */
#include "library/photos_artistes.hpp"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "common/cle_cache.hpp"
#include "common-framework/client_http.hpp"
#include "common/donnees.hpp"
#include "common/lecteur_json.hpp"
#include "config/plugins.hpp"
#include "library/tags.hpp"
#include "common/texte.hpp"

namespace fs = std::filesystem;

namespace {

struct ReponseDeezer {
  std::vector<ArtisteDeezer> data;
};
struct ArtisteAudioDb {
  std::optional<std::string> strArtistThumb;
};
struct ReponseAudioDb {
  std::optional<std::vector<ArtisteAudioDb>> artists;
};

}  // namespace

// A specialisation cannot be declared inside the unnamed namespace, which is therefore closed and
// reopened around these. They must also come before the lire_json calls that use them.
template <>
struct LectureJson<ArtisteDeezer> {
  static constexpr std::string_view nom = "DeezerArtisteRecherche";
  static constexpr std::array champs{champ<&ArtisteDeezer::nom>("name", true),
                                     champ<&ArtisteDeezer::photo>("picture_big"),
                                     champ<&ArtisteDeezer::fans>("nb_fan")};
};
template <>
struct LectureJson<ReponseDeezer> {
  static constexpr std::string_view nom = "DeezerReponseRechercheArtiste";
  static constexpr std::array champs{champ<&ReponseDeezer::data>("data", true)};
};
template <>
struct LectureJson<ArtisteAudioDb> {
  static constexpr std::string_view nom = "AudioDbArtisteRecherche";
  static constexpr std::array champs{champ<&ArtisteAudioDb::strArtistThumb>("strArtistThumb")};
};
template <>
struct LectureJson<ReponseAudioDb> {
  static constexpr std::string_view nom = "AudioDbReponseRechercheArtiste";
  static constexpr std::array champs{champ<&ReponseAudioDb::artists>("artists")};
};

namespace {

// Limits of one exchange: total time in seconds, body size in bytes. `1 << 20` is 1,048,576 bytes
// and `20 << 20` is 20,971,520.
struct Limites {
  long totale_s;
  std::uint64_t corps_max;
};
// A search answer is a few KB of JSON; a picture_big or a thumbnail well under a few MB.
constexpr Limites RECHERCHE{20, 1 << 20};
constexpr Limites PHOTO{60, 20 << 20};

// One GET; none when the exchange fails. A hung or trickling service must not hold a task
// for ever: every exchange has its limits.
std::optional<ReponseHttp> obtenir(const std::string& url, Limites limites) {
  DemandeHttp d;
  d.url = url;
  d.connexion_s = 10;
  d.totale_s = limites.totale_s;
  d.lenteur_s = 15;
  d.corps_max = limites.corps_max;
  auto r = echanger_http(d);
  if (!r) return std::nullopt;
  return std::move(*r);
}

// Works on UTF-8 characters, so "É" becomes "é", which a byte-by-byte tolower would miss. The
// length is passed because a string_view need not end in a null.
std::string minuscules(std::string_view s) {
  char* bas = g_utf8_strdown(s.data(), static_cast<gssize>(s.size()));
  std::string r = bas ? bas : "";
  g_free(bas);
  return r;
}

// A failed exchange, unreadable JSON or no matching name at Deezer all lead on to TheAudioDB.
// There the first artist returned is taken as the answer, and its thumbnail may be absent.
std::optional<std::string> adresse_photo(const std::string& nom) {
  if (auto r = obtenir(url_deezer() + "/search/artist?q=" + encoder_formulaire(nom) + "&limit=7", RECHERCHE)) {
    if (auto lu = lire_json<ReponseDeezer>(r->corps))
      if (auto photo = choisir_photo_deezer(nom, lu->data)) return photo;
  }
  auto r = obtenir(url_audiodb() + "/api/v1/json/" + cle_audiodb() + "/search.php?s=" + encoder_formulaire(nom), RECHERCHE);
  if (!r) return std::nullopt;
  auto lu = lire_json<ReponseAudioDb>(r->corps);
  if (!lu || !lu->artists || lu->artists->empty()) return std::nullopt;
  return lu->artists->front().strArtistThumb;
}

// An error page or an empty body must not become a photo for good.
bool est_image(const ReponseHttp& r) {
  if (r.statut < 200 || r.statut > 299) return false;
  if (type_mime_image(r.corps)) return true;
  // A WebP file starts with "RIFF", four bytes of size, then "WEBP" at offset 8, hence the minimum
  // of 12 bytes.
  return r.corps.size() >= 12 && r.corps.compare(0, 4, "RIFF") == 0 && r.corps.compare(8, 4, "WEBP") == 0;
}

// Through a temporary file of its own renamed over the photo: a reader never sees half a
// picture, and two calls for one name never write into one file.
bool ecrire_photo(const fs::path& cible, const std::string& octets) {
  // mkstemp replaces the X's in place, so it needs a writable string. The temporary file sits
  // beside the target because rename cannot cross file systems.
  std::string modele = cible.string() + ".XXXXXX";
  int fd = mkstemp(modele.data());
  if (fd < 0) return false;
  std::size_t ecrits = 0;
  while (ecrits < octets.size()) {
    // write may take fewer bytes than asked; the loop goes on from `ecrits`.
    ssize_t n = write(fd, octets.data() + ecrits, octets.size() - ecrits);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    ecrits += static_cast<std::size_t>(n);
  }
  // mkstemp creates the file as 0600; this lets other users read it.
  fchmod(fd, 0644);
  // close runs only when every byte was written, and its result counts because a write error can
  // surface that late.
  bool ok = ecrits == octets.size() && close(fd) == 0;
  if (ok && rename(modele.c_str(), cible.c_str()) == 0) return true;
  // Reached with the descriptor still open only if the write fell short, since close was then
  // skipped above. The same test keeps it from being closed twice.
  if (ecrits != octets.size()) close(fd);
  unlink(modele.c_str());
  return false;
}

std::optional<fs::path> chercher_photo(const std::string& nom) {
  auto dossier = dossier_photos_artistes();
  if (!dossier) return std::nullopt;
  // The name ends in ".jpg" whatever format est_image accepted, WebP included, so the extension
  // does not tell the format.
  const fs::path fichier = *dossier / (cle_cache(nom) + ".jpg");
  struct stat st {};
  // An empty file counts as missing and is fetched again; any other is returned as it is, with no
  // expiry.
  if (stat(fichier.c_str(), &st) == 0 && st.st_size > 0) return fichier;
  auto adresse = adresse_photo(nom);
  if (!adresse) return std::nullopt;
  auto image = obtenir(*adresse, PHOTO);
  if (!image || !est_image(*image) || !ecrire_photo(fichier, image->corps)) return std::nullopt;
  return fichier;
}

}  // namespace

std::string url_deezer() { return reglage("VANTELOR_URL_DEEZER", "https://api.deezer.com"); }
std::string url_audiodb() { return reglage("VANTELOR_URL_AUDIODB", "https://www.theaudiodb.com"); }
std::string cle_audiodb() { return reglage("VANTELOR_CLE_AUDIODB", "123"); }

Resultat<fs::path> dossier_photos_artistes() {
  auto donnees = preparer_dossier_donnees_application();
  if (!donnees) return erreur(donnees.erreur());
  fs::path dossier = *donnees / "photos-artistes";
  std::error_code ec;
  fs::create_directories(dossier, ec);
  if (ec) return erreur("Impossible de creer le dossier de photos d'artistes : " + texte_erreur_systeme(ec.value()));
  return dossier;
}

// Form encoding, byte by byte: "AC/DC" gives "AC%2FDC", a space gives "+", and "é", two bytes in
// UTF-8, gives "%C3%A9". The bytes are read as unsigned so that `c >> 4` stays a valid index into
// HEX.
std::string encoder_formulaire(std::string_view texte) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string r;
  for (unsigned char c : texte) {
    if (g_ascii_isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_') r += static_cast<char>(c);
    else if (c == ' ') r += '+';
    else {
      r += '%';
      r += HEX[c >> 4];
      r += HEX[c & 15];
    }
  }
  return r;
}

std::optional<std::string> choisir_photo_deezer(std::string_view nom, const std::vector<ArtisteDeezer>& artistes) {
  const std::string cherche = minuscules(nom);
  const ArtisteDeezer* choisi = nullptr;
  // The whole name must match, case aside; among several matches the one with the most fans wins.
  // With `>=` the later of two equals is kept: fans of 10, 50 and 50 choose the third.
  for (const auto& a : artistes)
    if (minuscules(a.nom) == cherche && (!choisi || a.fans >= choisi->fans)) choisi = &a;
  if (!choisi) return std::nullopt;
  return choisi->photo;
}

asio::awaitable<std::optional<fs::path>> photo_artiste(std::string nom_artiste) {
  std::string nom(rogner(nom_artiste));
  // A blank name ends here, before any thread or request is started.
  if (nom.empty()) co_return std::nullopt;
  // Its own thread: up to three exchanges wait on the network, and a slow service must not
  // starve the blocking pool's scans and analyses.
  auto travail = [nom] { return chercher_photo(nom); };
  co_return co_await sur_fil_propre(std::move(travail));
}
