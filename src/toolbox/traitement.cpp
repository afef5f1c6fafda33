/*
 * Cuts a local file, shrinks it to a target size, or both, by running ffmpeg. A request first
 * becomes a plan holding names, codecs and the common arguments, then one run, or two for a
 * two-pass encode, writes a ".part" file that is renamed to the final name on success. A note on
 * disk names that work file for as long as the job lasts, so a later sweep can remove what an
 * interrupted process left behind.
 */
#include "toolbox/traitement.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

#include "common/cle_cache.hpp"
#include "common/donnees.hpp"
#include "common/extensions_media.hpp"
#include "common/texte.hpp"
#include "tools/chemins.hpp"
#include "tools/conteneurs.hpp"
#include "tools/debits.hpp"
#include "tools/processus.hpp"
#include "tools/sondes.hpp"
#include "toolbox/noms_fichiers.hpp"

namespace fs = std::filesystem;
namespace asio = boost::asio;

namespace {
// NaN and negative sizes give 0 and huge ones saturate, because converting a double outside the
// integer's range is undefined. 1.5 gives 1572864.
std::uint64_t octets_de_mo(double mo) {
  double o = mo * 1024.0 * 1024.0;
  if (std::isnan(o) || o <= 0) return 0;
  if (o >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(o);
}

std::optional<std::uint64_t> taille_de(const fs::path& chemin) {
  std::error_code ec;
  auto t = fs::file_size(chemin, ec);
  if (ec) return std::nullopt;
  return t;
}

void supprimer(const fs::path& chemin) {
  std::error_code ec;
  fs::remove(chemin, ec);
}

// "1.1 Mo": one decimal, a point whatever the locale.
std::string mo_une_decimale(std::uint64_t octets) {
  char tampon[64];
  auto [fin, ec] = std::to_chars(tampon, tampon + sizeof tampon, static_cast<double>(octets) / 1048576.0,
                                 std::chars_format::fixed, 1);
  return std::string(tampon, ec == std::errc() ? fin : tampon) + " Mo";
}

const char* genre(const PlanTraitement& p) { return p.audio ? "audio" : "video"; }
}  // namespace

// Checks the request and derives everything the run needs from it. For clip.mkv cut from 5 to 12
// s, a stream copy is named clip-5s-12s.mkv; with a target of 8 it becomes clip-5s-12s-8Mo.mp4.
Resultat<PlanTraitement> planifier_traitement(const DemandeLocale& d) {
  if (!d.coupe() && !d.taille_mo) return erreur("Choisissez une decoupe et/ou une taille visee.");
  const fs::path source(d.source);
  // The output paths are built on this folder, so being absolute also keeps ffmpeg from reading
  // one as an option.
  if (!source.is_absolute() || !source.has_filename()) return erreur("Chemin source invalide : " + d.source);
  // ffmpeg would refuse it with no more than its exit code.
  if (d.coupe() && !(*d.debut < *d.fin)) return erreur("La fin de la decoupe doit suivre son debut.");

  PlanTraitement p;
  p.dossier = texte_chemin(source.parent_path());
  std::string ext = source.extension().native();
  ext = ext.empty() ? std::string() : ext.substr(1);
  // No extension, a lone final dot or invalid UTF-8 all count as mp4.
  ext = (ext.empty() || !est_utf8_valide(ext)) ? std::string("mp4") : minuscules(ext);
  p.audio = std::find(EXTENSIONS_AUDIO.begin(), EXTENSIONS_AUDIO.end(), ext) != EXTENSIONS_AUDIO.end();
  // A target size re-encodes anyway, so it takes precedence over the precise mode.
  p.precis = d.precise && !d.taille_mo && d.coupe();
  p.deux_passes = d.double_passage && !p.audio && d.taille_mo;

  if (d.coupe())
    p.suffixe += "-" + std::to_string(entier_sature(*d.debut)) + "s-" + std::to_string(entier_sature(*d.fin)) + "s";
  if (d.taille_mo) p.suffixe += "-" + std::to_string(entier_sature(*d.taille_mo)) + "Mo";
  if (p.precis) p.suffixe += "-precis";
  if (p.deux_passes) p.suffixe += "-2passes";

  std::string base = source.stem().native();
  if (base.empty() || !est_utf8_valide(base)) base = "fichier";
  const std::string ext_sortie = !p.audio && (p.precis || d.taille_mo) ? "mp4" : ext;
  // The work file, the longest name, adds ".part" to the output's.
  base = base_dans_limite(base, p.suffixe.size() + 1 + ext_sortie.size() + 5);
  p.nom_sortie = base + p.suffixe + "." + ext_sortie;
  p.final = fs::path(p.dossier) / p.nom_sortie;
  // The work file sits in the final file's folder, so the closing rename stays within one
  // directory.
  p.travail = texte_chemin(p.final) + ".part";
  Conteneur c = conteneur_pour(ext_sortie);
  p.muxeur = std::move(c.muxeur);
  p.codec_audio = std::move(c.codec_audio);
  p.tag = "[local" + p.suffixe + "]";

  p.base = {"-y"};
  // Placed before "-i", both are positions in the source: "-to" is an end time, not a length.
  if (d.coupe()) p.base.insert(p.base.end(), {"-ss", nombre_ffmpeg(*d.debut), "-to", nombre_ffmpeg(*d.fin)});
  p.base.insert(p.base.end(), {"-i", d.source});
  return p;
}

// A target size spreads its bytes over what is kept, so a cut from 30 to 50 s counts 20 s. Without
// one, a cut that is not precise copies the streams untouched.
std::vector<std::string> arguments_encodeur(const DemandeLocale& d, const PlanTraitement& p,
                                            std::optional<std::uint64_t> taille_source,
                                            std::optional<double> duree_sondee) {
  if (d.taille_mo) {
    double duree = d.coupe() ? *d.fin - *d.debut : d.duree_totale.value_or(0.0);
    return arguments_encodage(genre(p), debits_cibles(*d.taille_mo, duree, genre(p)), p.codec_audio);
  }
  if (!p.precis) return {"-c", "copy"};
  // A precise cut keeps the source's own average bitrate.
  double mo = static_cast<double>(taille_source.value_or(0)) / 1048576.0;
  // The size is the whole file's, so the duration must be too: 100 MiB over 200 s averages about
  // 4194 kb/s, while dividing by a 20 s cut would give ten times that.
  double duree = duree_sondee ? *duree_sondee : d.duree_totale.value_or(0.0);
  return arguments_encodage_rapide(genre(p), debits_cibles(mo, duree, genre(p)), p.codec_audio);
}

// Runs the job from plan to final name. The request is taken by value so that it outlives each
// suspension; `etat` is a reference and must last until the coroutine ends.
asio::awaitable<Resultat<std::string>> traiter_fichier_local(RaduvevaState& etat, DemandeLocale d) {
  auto plan = planifier_traitement(d);
  if (!plan) co_return erreur(plan.erreur());
  const PlanTraitement& p = *plan;
  if (meme_fichier(p.final.string(), d.source) || meme_fichier(p.travail, d.source))
    co_return erreur("Le resultat remplacerait le fichier source : " + p.nom_sortie);
  // Comes after the check above, since a note naming the source would let the sweep delete it. Its
  // destructor removes the note on each way out, including the early answers below.
  NoteTravailBoite note(p.travail);

  std::optional<std::uint64_t> cible;
  if (d.taille_mo) {
    cible = octets_de_mo(*d.taille_mo);
    // An equal size is refused too; when the source's size cannot be read, the test is skipped.
    if (auto longueur = taille_de(d.source); longueur && *cible >= *longueur)
      co_return erreur("La taille visee (" + taille_lisible(*cible) +
                       ") doit etre strictement inferieure a la taille actuelle du fichier (environ " +
                       taille_lisible(*longueur) + ").");
  }

  // A cut that starts at or past the end: ffmpeg would write a file without a frame and
  // succeed.
  std::optional<double> duree_sondee;
  // The probed duration serves twice: for this test, and for the bitrate of a precise cut. If the
  // probe fails the cut still goes ahead.
  if (d.coupe()) {
    duree_sondee = co_await duree_ffprobe(d.source);
    if (duree_sondee && std::isfinite(*duree_sondee) && *d.debut >= *duree_sondee)
      co_return erreur("La decoupe commence apres la fin du fichier (" + nombre_ffmpeg(*d.debut) + " s pour " +
                       nombre_ffmpeg(*duree_sondee) + " s).");
  }

  auto lancer = [&](std::vector<std::string> arguments) {
    return executer_processus(etat, d.id, chemin_ffmpeg(), std::move(arguments), p.dossier, p.tag, std::nullopt,
                              fs::path(p.travail));
  };
  std::vector<std::string> commande;
  std::optional<std::string> journal;
  // Does nothing unless two passes were planned, so the common path below can call it regardless.
  auto effacer_journal = [&] {
    if (!journal) return;
    supprimer(*journal + "-0.log");
    supprimer(*journal + "-0.log.mbtree");
  };

  if (p.deux_passes) {
    const fs::path decoupe = dossier_decoupe();
    if (auto r = preparer_dossier_prive(decoupe); !r)
      co_return erreur("Impossible de creer le dossier temporaire : " + r.erreur());
    // The job id keeps two jobs on same-named sources from sharing their statistics.
    const fs::path source(d.source);
    std::string base = source.stem().native();
    if (base.empty() || !est_utf8_valide(base)) base = "fichier";
    // x264's longest name from the prefix is "{prefix}-0.log.mbtree.temp".
    const std::string fin = p.suffixe + "-" + std::to_string(d.id);
    // 12 is the length of "2pass-local-" and 18 that of "-0.log.mbtree.temp".
    base = base_dans_limite(base, 12 + fin.size() + 18);
    journal = texte_chemin(decoupe) + "/2pass-local-" + base + fin;
    double duree = d.coupe() ? *d.fin - *d.debut : d.duree_totale.value_or(0.0);
    auto debits = debits_cibles(*d.taille_mo, duree, "video");
    auto lignes = arguments_deux_passes(p.base, debits.video_kbps.value_or(0), debits.audio_kbps, *journal);
    auto premiere = co_await lancer(std::move(lignes.premiere));
    if (!premiere) {
      effacer_journal();
      co_return erreur(premiere.erreur());
    }
    commande = std::move(lignes.seconde);
  } else {
    std::optional<std::uint64_t> longueur;
    if (p.precis) longueur = taille_de(d.source);
    commande = p.base;
    auto e = arguments_encodeur(d, p, longueur, duree_sondee);
    commande.insert(commande.end(), e.begin(), e.end());
  }
  // The format is spelled out because ffmpeg cannot infer it from the ".part" extension.
  commande.insert(commande.end(), {"-f", p.muxeur, p.travail});
  auto r = co_await lancer(std::move(commande));
  // Before the result is looked at, so the statistics go whether the run succeeded or failed.
  effacer_journal();
  if (!r) {
    supprimer(p.travail);
    co_return erreur(r.erreur());
  }
  std::error_code ec;
  // The final name only appears once ffmpeg has succeeded, and a file already bearing it is
  // replaced.
  fs::rename(p.travail, p.final, ec);
  if (ec) co_return erreur("Traitement termine mais impossible de renommer le fichier final : " + texte_erreur_systeme(ec.value()));
  // An oversized result stays on disk under its final name; only the answer is an error.
  if (cible) {
    // Measured rather than trusted: the encoder's rate control can overshoot a small target.
    auto obtenu = taille_de(p.final);
    if (obtenu && static_cast<double>(*obtenu) > static_cast<double>(*cible) * (1.0 + TOLERANCE_TAILLE_VISEE))
      co_return erreur("Traitement termine mais la taille visee est depassee : " + p.nom_sortie + " fait " +
                       mo_une_decimale(*obtenu) + " pour " + mo_une_decimale(*cible) + " vises.");
  }
  co_return "Traitement termine : " + p.nom_sortie;
}

fs::path dossier_notes_travail_boite() { return dossier_donnees_application() / "travaux-boite"; }

// The file is named by a key of the path and holds the path itself, in binary so its bytes come
// back unchanged. A failed write is not reported: the job runs without a note.
NoteTravailBoite::NoteTravailBoite(const std::string& travail) {
  std::error_code ec;
  fs::create_directories(dossier_notes_travail_boite(), ec);
  note_ = dossier_notes_travail_boite() / (cle_cache(travail) + ".txt");
  std::ofstream f(note_, std::ios::binary | std::ios::trunc);
  f << travail;
}

NoteTravailBoite::~NoteTravailBoite() {
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove(note_, ec);
}

// Must run while no job is active: it cannot tell a live job's note from an abandoned one and
// would remove its work file.
void retirer_travaux_boite_abandonnes() {
  std::error_code ec;
  for (fs::directory_iterator it(dossier_notes_travail_boite(), ec), fin; !ec && it != fin; it.increment(ec)) {
    std::error_code e;
    if (!fs::is_regular_file(it->symlink_status(e))) continue;
    std::ifstream f(it->path(), std::ios::binary);
    const std::string travail((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    f.close();
    const fs::path chemin(travail);
    // The note's text is checked before anything is deleted: only an absolute path ending in
    // ".part" that is itself a regular file, not a link to one, is removed.
    if (chemin.is_absolute() && chemin.extension() == ".part" && fs::is_regular_file(fs::symlink_status(chemin, e)))
      fs::remove(chemin, e);
    // The note goes even when its text was refused, so it is not read again at the next sweep.
    fs::remove(it->path(), e);
  }
}
