/*
 * Crops, converts, compresses and cuts out images by running ffmpeg, and reads their dimensions
 * with ffprobe. Each operation derives its names from the source, has ffmpeg write a work file in
 * the same folder, and renames it once the run has succeeded. EntreeImage supplies a path ffmpeg
 * can read and FichierTravail removes the work file on any early return. Both act through their
 * destructors, so they must live until the run is over.
 */
#include "toolbox/images.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "common/texte.hpp"
#include "toolbox/noms_fichiers.hpp"
#include "tools/chemins.hpp"
#include "tools/processus.hpp"

namespace fs = std::filesystem;
namespace asio = boost::asio;

namespace {
// Looks at the name itself without following links: a dangling link still occupies its name and
// counts as existing.
bool existe_sur_disque(const std::string& chemin) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(chemin, ec));
}

void supprimer(const std::string& chemin) {
  std::error_code ec;
  fs::remove(chemin, ec);
}

// A number above 4294967295 gives none instead of wrapping round.
std::optional<std::uint32_t> lire_u32(std::string_view t) {
  auto n = lire_entier_non_signe(t);
  if (!n || *n > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(*n);
}

// Two failures to tell apart: an error means that ffmpeg could not be run, while a run that went
// wrong shows in the code of the result. The callers test both, in that order.
asio::awaitable<Resultat<SortieCapturee>> ffmpeg(std::vector<std::string> arguments) {
  co_return co_await executer_capture_ou_cause(chemin_ffmpeg(), std::move(arguments), EnvironnementEnfant::herite);
}

// None means the size could not be read, which is not the same as an empty file's 0.
std::optional<std::uint64_t> taille_de(const std::string& chemin) {
  std::error_code ec;
  auto n = fs::file_size(chemin, ec);
  if (ec) return std::nullopt;
  return n;
}

std::string en_mo(std::uint64_t octets) {
  char tampon[64];
  // Units of 1024 x 1024 bytes: 1572864 gives "1.50".
  std::snprintf(tampon, sizeof tampon, "%.2f", static_cast<double>(octets) / 1048576.0);
  return tampon;
}

// The shortest text that reads back as the same double, never in exponent form.
std::string decimal_court(double v) {
  // Large enough for the longest double in fixed form, which takes over 300 characters.
  char tampon[400];
  auto [fin, ec] = std::to_chars(tampon, tampon + sizeof tampon, v, std::chars_format::fixed);
  return std::string(tampon, ec == std::errc() ? fin : tampon);
}

bool hexadecimal(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// ffmpeg's image2 reader takes a path holding "%d" (or "%03d", "%%") for a numbered
// sequence: "remise 20%de.png" would open "remise 200e.png", another file, or nothing. Such
// a source is read through a link of a plain name in the private temporary folder, gone
// with the object; `chemin` is empty when the link cannot be made.
class EntreeImage {
 public:
  explicit EntreeImage(const std::string& source) : chemin_(source) {
    const fs::path s(source);
    // Without a "%" the source is used directly; lien_ stays empty and the destructor has nothing
    // to remove.
    if (source.find('%') == std::string::npos) return;
    // Emptied before the steps that may fail, so each early return below reports the failure to
    // the caller.
    chemin_.clear();
    auto dossier = preparer_dossier_prive(dossier_decoupe());
    if (!dossier) return;
    // The process number and this counter together keep links of simultaneous runs apart.
    static std::atomic<std::uint64_t> suivant{0};
    std::string extension = s.extension().native();
    // An extension holding "%" would bring the sequence pattern back into the link's name.
    if (extension.find('%') != std::string::npos) extension.clear();
    const fs::path lien = *dossier / ("image-" + std::to_string(::getpid()) + "-" + std::to_string(++suivant) + extension);
    std::error_code ec;
    // A process that had the same number may have left a link of this name, and create_symlink
    // fails on an existing one.
    fs::remove(lien, ec);
    fs::create_symlink(s, lien, ec);
    if (ec) return;
    lien_ = lien;
    chemin_ = lien.string();
  }
  ~EntreeImage() {
    std::error_code ec;
    // Removes the link itself; the source it points to is untouched.
    if (!lien_.empty()) fs::remove(lien_, ec);
  }
  // Not copyable: the first copy destroyed would remove the link while the other still hands out
  // its path.
  EntreeImage(const EntreeImage&) = delete;
  EntreeImage& operator=(const EntreeImage&) = delete;
  const std::string& chemin() const { return chemin_; }

 private:
  std::string chemin_;
  fs::path lien_;
};

const char* const ENTREE_IMPOSSIBLE = "Impossible de lire ce fichier sous son nom : le lien temporaire n'a pu etre cree.";

// The output, last: every still format but GIF and WebP goes through ffmpeg's image2
// writer, which also reads "%d" in a name as a frame number and fails at the second frame
// of an animation. One frame then, under the name as it is.
void ajouter_sortie(std::vector<std::string>& a, const std::string& sortie) {
  const std::string extension = minuscules(fs::path(sortie).extension().native());
  if (extension != ".gif" && extension != ".webp") a.insert(a.end(), {"-frames:v", "1", "-update", "1"});
  // ffmpeg applies options to the file named after them, so the path has to come last.
  a.push_back(sortie);
}

Erreur erreur_source_remplacee(const std::string& final) {
  return erreur("Le resultat remplacerait le fichier source : " + final);
}

// A run's work file, removed with the object unless moved into place: a failure, an
// ffmpeg that cannot start half-way through the compression ladder or a cancelled run
// leaves nothing behind. Made once the name is known not to be the source's.
class FichierTravail {
 public:
  explicit FichierTravail(std::string chemin) : chemin_(std::move(chemin)) {}
  ~FichierTravail() {
    if (!deplace_) supprimer(chemin_);
  }
  FichierTravail(const FichierTravail&) = delete;
  FichierTravail& operator=(const FichierTravail&) = delete;
  const std::string& chemin() const { return chemin_; }
  // To be called only after the move has succeeded; until then the destructor removes the file.
  void deplace() { deplace_ = true; }

 private:
  std::string chemin_;
  bool deplace_ = false;
};

// Into `final`, never over a file that appeared there since the name was chosen; false
// with errno EEXIST when one did. A file system without that kind of move gets the plain one.
bool deplacer_sans_remplacer(const std::string& travail, const std::string& final) {
  // The kernel tests for the target and moves in one step, so no file can slip in between the two.
  if (::renameat2(AT_FDCWD, travail.c_str(), AT_FDCWD, final.c_str(), RENAME_NOREPLACE) == 0) return true;
  // Any other error returns with errno as it was set, and the caller reads it straight away.
  if (errno != EINVAL && errno != ENOSYS) return false;
  return ::rename(travail.c_str(), final.c_str()) == 0;
}
}  // namespace

// Gives for instance "~tmp-4242-1-photo (rogne).png". The base is cut to fit but fin is kept
// whole, because ffmpeg picks the format from the extension at its end. The counter makes each
// name new within the process.
std::string nom_de_travail(const std::string& dossier, std::string_view base, std::string_view fin) {
  static std::atomic<std::uint64_t> suivant{0};
  const std::string tete = "~tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++suivant) + "-";
  return dossier + "/" + tete + base_dans_limite(base, tete.size() + fin.size()) + std::string(fin);
}

// Reads "1920x1080" with surrounding space removed. A further "x" ends the height, so "1920x1080x"
// gives the same; a missing or unreadable number gives none.
std::optional<DimensionsImage> lire_dimensions(std::string_view sortie) {
  auto texte = rogner(sortie);
  auto x = texte.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  auto reste = texte.substr(x + 1);
  auto largeur = lire_u32(texte.substr(0, x));
  auto hauteur = lire_u32(reste.substr(0, reste.find('x')));
  if (!largeur || !hauteur) return std::nullopt;
  return DimensionsImage{*largeur, *hauteur};
}

asio::awaitable<std::optional<DimensionsImage>> dimensions_image(std::string chemin) {
  const EntreeImage entree(chemin);
  if (entree.chemin().empty()) co_return std::nullopt;
  // Asks for the first video stream only, with "x" as separator and no section name, which is the
  // form lire_dimensions expects.
  std::vector<std::string> arguments{"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height",
                                     "-of", "csv=s=x:p=0", entree.chemin()};
  auto r = co_await executer_capture(chemin_ffprobe(), std::move(arguments), EnvironnementEnfant::herite);
  // The exit code is not looked at: a failed probe that prints no dimensions gives none through
  // the parsing.
  if (!r) co_return std::nullopt;
  co_return lire_dimensions(decoder_utf8_tolerant(r->sortie));
}

Resultat<NomsImage> noms_image(const std::string& source) {
  const fs::path chemin(source);
  // A relative source would put its results at the root of the file system.
  if (!chemin.is_absolute() || !chemin.has_filename()) return erreur("Chemin source invalide : " + source);
  NomsImage n;
  n.dossier = texte_chemin(chemin.parent_path());
  const std::string nom = chemin.filename().native();
  const auto point = nom.rfind('.');
  // "Photo.ete.JPG" splits into "Photo.ete" and "jpg"; a dot in first place belongs to the base,
  // leaving the extension empty.
  if (point != std::string::npos && point > 0) {
    n.base = nom.substr(0, point);
    std::string ext = nom.substr(point + 1);
    if (est_utf8_valide(ext)) n.extension = minuscules(ext);
  } else {
    n.base = nom;
  }
  if (n.base.empty() || !est_utf8_valide(n.base)) n.base = "sortie";
  // Room for the longest name made of it: "~tmp-", " (compresse)", a free-name number
  // " (12)", "." and the format.
  n.base = base_dans_limite(n.base, 48);
  return n;
}

// Only computes names and arguments, without running anything; existe answers whether a name is
// taken, and traiter_image passes the test on the disk.
Resultat<PlanImage> planifier_image(const DemandeImage& d, bool (*existe)(const std::string&)) {
  auto noms = noms_image(d.source);
  if (!noms) return erreur(noms.erreur());
  // A crop needs both sides; with only one of them the request counts as having no crop.
  const bool rognage = d.largeur && d.hauteur;
  std::string cible;
  if (d.format) {
    cible = minuscules(*d.format);
    if (cible == noms->extension && !rognage)
      return erreur("Choisissez un rognage et/ou un format different du format actuel.");
    // The format becomes part of a path: it may not lead out of the folder.
    if (cible.find('/') != std::string::npos || cible.find('\0') != std::string::npos)
      return erreur("Format cible invalide : " + *d.format);
  } else {
    if (!rognage) return erreur("Choisissez un rognage et/ou un format cible avant de traiter.");
    cible = noms->extension;
  }
  const std::string suffixe = rognage ? " (rogne)" : "";
  PlanImage p;
  const std::string tete = noms->dossier + "/" + noms->base + suffixe;
  p.final = tete + "." + cible;
  // A taken name is numbered from 2: "photo.png", then "photo (2).png", "photo (3).png".
  for (int n = 2; existe(p.final); ++n) p.final = tete + " (" + std::to_string(n) + ")." + cible;
  p.temporaire = nom_de_travail(noms->dossier, noms->base, suffixe + "." + cible);
  // traiter_image overwrites the element at index 2 with the readable path, so the source must
  // stay in third place.
  p.arguments = {"-y", "-i", d.source};
  if (rognage) {
    p.arguments.push_back("-vf");
    // ffmpeg's order is width, height, x, y; a missing offset means the left or top edge.
    p.arguments.push_back("crop=" + std::to_string(*d.largeur) + ":" + std::to_string(*d.hauteur) + ":" +
                          std::to_string(d.x.value_or(0)) + ":" + std::to_string(d.y.value_or(0)));
  }
  // On ffmpeg's JPEG scale a lower number is better, and 2 is close to the top.
  if (cible == "jpg" || cible == "jpeg") {
    p.arguments.push_back("-q:v");
    p.arguments.push_back("2");
  }
  ajouter_sortie(p.arguments, p.temporaire);
  return p;
}

asio::awaitable<Resultat<std::string>> traiter_image(DemandeImage d) {
  auto plan = planifier_image(d, existe_sur_disque);
  if (!plan) co_return erreur(plan.erreur());
  // Tested before FichierTravail exists, as its destructor would otherwise delete the source.
  if (meme_fichier(plan->temporaire, d.source)) co_return erreur_source_remplacee(plan->temporaire);
  const EntreeImage entree(d.source);
  if (entree.chemin().empty()) co_return erreur(ENTREE_IMPOSSIBLE);
  plan->arguments[2] = entree.chemin();  // after "-y", "-i"
  FichierTravail travail(plan->temporaire);
  auto r = co_await ffmpeg(plan->arguments);
  if (!r) co_return erreur("Impossible de lancer ffmpeg : " + r.erreur());
  if (r->code != 0) co_return erreur("Echec du traitement de l'image : " + decoder_utf8_tolerant(r->erreur));
  // Another run on this source may have taken the free name meanwhile: the next one then.
  std::string final = plan->final;
  for (int essai = 0; !deplacer_sans_remplacer(travail.chemin(), final); ++essai) {
    // Saved at once, since planning again touches the disk and may change errno.
    const int code = errno;
    auto suivant = planifier_image(d, existe_sur_disque);
    // Only a name taken meanwhile is worth another try. Planning again finds the next free one;
    // the limit of 1000 ends a race that never settles.
    if (code != EEXIST || essai == 1000 || !suivant)
      co_return erreur("Traitement termine mais impossible de renommer le fichier final : " + texte_erreur_systeme(code));
    // Only the final name is taken from the new plan; the work file already written keeps its own.
    final = suivant->final;
  }
  travail.deplace();
  co_return "Image traitee : " + final;
}

// From best to worst in both lists, though the scales run in opposite directions: JPEG's rises as
// quality falls, WebP's falls with it. Other formats get an empty list and can only be made
// smaller in dimensions.
std::vector<int> echelle_qualites(std::string_view extension) {
  if (extension == "jpg") return {2, 6, 10, 14, 18, 24, 31};
  if (extension == "webp") return {90, 80, 70, 60, 50, 40, 30};
  return {};
}

std::vector<std::string> arguments_encodage(const std::string& source, const std::string& temporaire,
                                            DimensionsImage d, double echelle, std::optional<int> qualite) {
  std::vector<std::string> a{"-y", "-i", source};
  // At scale 1 no filter is added and the picture keeps its dimensions.
  if (echelle < 1.0) {
    auto cote = [echelle](std::uint32_t n) {
      double v = std::round(static_cast<double>(n) * echelle);
      // A side may round to 0, as 1 pixel at a scale of 0.25 does; it is raised to 1 so that
      // ffmpeg gets a valid size.
      v = std::clamp(v, 1.0, static_cast<double>(std::numeric_limits<std::uint32_t>::max()));
      return std::to_string(static_cast<std::uint32_t>(v));
    };
    a.push_back("-vf");
    a.push_back("scale=" + cote(d.largeur) + ":" + cote(d.hauteur));
  }
  if (qualite) {
    a.push_back("-q:v");
    a.push_back(std::to_string(*qualite));
  }
  ajouter_sortie(a, temporaire);
  return a;
}

// Tries the qualities at full size first, then smaller dimensions, and stops at the first result
// within the target. If none fits, the last attempt is kept and its size is given in the message.
asio::awaitable<Resultat<std::string>> compresser_image(std::string source, double taille_visee_mo) {
  auto noms = noms_image(source);
  if (!noms) co_return erreur(noms.erreur());
  // The quality list knows only "jpg", so "jpeg" is brought to it, and the result is named .jpg
  // too.
  std::string extension = noms->extension == "jpeg" ? "jpg" : noms->extension;
  // An unreadable size counts as 0, which no target is below, so the request is refused a few
  // lines down.
  const std::uint64_t taille = taille_de(source).value_or(0);
  const double octets = taille_visee_mo * 1024.0 * 1024.0;
  std::uint64_t cible = 0;
  // 2^64 is tested before the cast, because converting a double out of range is undefined. A
  // negative or NaN target fails both tests and stays 0; 0.5 becomes 524288 bytes.
  if (octets >= 18446744073709551616.0) cible = std::numeric_limits<std::uint64_t>::max();
  else if (octets > 0) cible = static_cast<std::uint64_t>(octets);
  if (cible >= taille) co_return erreur("Choisissez une taille visee inferieure a la taille actuelle du fichier.");

  const std::string final = noms->dossier + "/" + noms->base + " (compresse)." + extension;
  const std::string temporaire = nom_de_travail(noms->dossier, noms->base, " (compresse)." + extension);
  if (meme_fichier(final, source) || meme_fichier(temporaire, source)) co_return erreur_source_remplacee(final);
  FichierTravail travail(temporaire);
  const EntreeImage entree(source);
  if (entree.chemin().empty()) co_return erreur(ENTREE_IMPOSSIBLE);
  auto dimensions = co_await dimensions_image(source);
  if (!dimensions) co_return erreur("Impossible de lire les dimensions de cette image.");

  const auto qualites = echelle_qualites(extension);
  // The maximum stands for "not measured": cible is below the source's size, so an output whose
  // size cannot be read never passes as small enough.
  std::uint64_t mesure = std::numeric_limits<std::uint64_t>::max();
  // One attempt: the error text when it fails, and whether the ladder stops there.
  auto essayer = [&](double echelle, std::optional<int> qualite) -> asio::awaitable<Resultat<bool>> {
    // Each attempt starts from the source again and overwrites the previous one, so losses do not
    // add up.
    auto arguments = arguments_encodage(entree.chemin(), temporaire, *dimensions, echelle, qualite);
    auto r = co_await ffmpeg(std::move(arguments));
    if (!r) co_return erreur("Impossible de lancer ffmpeg : " + r.erreur());
    if (r->code != 0) co_return erreur("Echec de la compression : " + decoder_utf8_tolerant(r->erreur));
    mesure = taille_de(temporaire).value_or(std::numeric_limits<std::uint64_t>::max());
    co_return mesure <= cible;
  };
  bool atteint = false;
  for (int q : qualites) {
    auto r = co_await essayer(1.0, q);
    if (!r) co_return erreur(r.erreur());
    // An assignment, not a comparison: the outcome is kept for the second loop, which runs only
    // while it is false.
    if ((atteint = *r)) break;
  }
  // The reduced sizes use the lowest quality of the list, the last one tried at full size.
  const std::optional<int> qualite_reduite =
      qualites.empty() ? std::nullopt : std::optional<int>(qualites.back());
  for (std::size_t i = 0; !atteint && i < std::size(ECHELLES_COMPRESSION); ++i) {
    auto r = co_await essayer(ECHELLES_COMPRESSION[i], qualite_reduite);
    if (!r) co_return erreur(r.erreur());
    atteint = *r;
  }
  std::error_code ec;
  // No free name is looked for here: the rename replaces an earlier result of the same name.
  fs::rename(temporaire, final, ec);
  if (ec) co_return erreur("Compression terminee mais impossible de renommer le fichier final : " + texte_erreur_systeme(ec.value()));
  travail.deplace();
  co_return "Image compressee : " + final + " (~" + en_mo(mesure) + " Mo obtenus)";
}

Resultat<std::string> filtre_detourage(std::string_view couleur, double tolerance) {
  const std::string_view saisie = couleur;
  while (couleur.starts_with('#')) couleur.remove_prefix(1);
  // The colour goes into a filter string where ":" and "," are separators, so nothing but six
  // hexadecimal digits is let through.
  if (couleur.size() != 6 || !std::all_of(couleur.begin(), couleur.end(), hexadecimal))
    return erreur("Couleur invalide : " + std::string(saisie));
  // From percent to the filter's 0 to 1: a tolerance of 30 on "#00ff00" gives
  // "colorkey=0x00ff00:0.3:0.1".
  double similarite = tolerance / 100.0;
  if (!(similarite > 0)) similarite = 0;  // NaN too
  if (similarite > 1) similarite = 1;
  return "colorkey=0x" + std::string(couleur) + ":" + decimal_court(similarite) + ":0.1";
}

// Makes the given colour transparent. Source and colour are checked before anything is created, so
// a refused request leaves no file or link.
asio::awaitable<Resultat<std::string>> detourer_image(std::string source, std::string couleur, double tolerance) {
  auto noms = noms_image(source);
  if (!noms) co_return erreur(noms.erreur());
  auto filtre = filtre_detourage(couleur, tolerance);
  if (!filtre) co_return erreur(filtre.erreur());
  // PNG whatever the source's format, because the result needs an alpha channel, which JPEG for
  // one does not have.
  const std::string final = noms->dossier + "/" + noms->base + " (detoure).png";
  const std::string temporaire = nom_de_travail(noms->dossier, noms->base, " (detoure).png");
  if (meme_fichier(final, source) || meme_fichier(temporaire, source)) co_return erreur_source_remplacee(final);
  FichierTravail travail(temporaire);
  const EntreeImage entree(source);
  if (entree.chemin().empty()) co_return erreur(ENTREE_IMPOSSIBLE);
  // Built apart: g++ 12 mishandles string literals inside a co_await expression.
  std::vector<std::string> arguments{"-y", "-i", entree.chemin(), "-vf", *filtre};
  ajouter_sortie(arguments, temporaire);
  auto r = co_await ffmpeg(std::move(arguments));
  if (!r) co_return erreur("Impossible de lancer ffmpeg : " + r.erreur());
  if (r->code != 0) co_return erreur("Echec du detourage : " + decoder_utf8_tolerant(r->erreur));
  std::error_code ec;
  fs::rename(temporaire, final, ec);
  if (ec) co_return erreur("Detourage termine mais impossible de renommer le fichier final : " + texte_erreur_systeme(ec.value()));
  // Only after the rename has succeeded; a failed one leaves the destructor to remove the work
  // file.
  travail.deplace();
  co_return "Image detouree : " + final;
}
