#pragma once
// One video's download: the plain road through the process runner, the cut and
// target-size worker, and the pause and cancel of a job with the clean-up of its files.
#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.hpp"
#include "common/resultat.hpp"
#include "downloads/arguments.hpp"
#include "tools/etat_raduveva.hpp"

// {id, message, chemin, qualite_reelle}.
Json resultat_telechargement(std::uint64_t id, std::string_view message, const std::optional<std::string>& chemin,
                             const std::optional<std::string>& qualite);

// Where a download job notes the file name it plans before writing anything: "{id}.noms.txt"
// beside the print files. A cancel reads it to find that job's files and no other's.
std::filesystem::path fichier_noms(std::uint64_t id);

// The cause a failure carries to the interface: one line, at most this many bytes.
inline constexpr std::size_t LONGUEUR_CAUSE = 500;
std::string cause_bornee(std::string_view texte);

// The tools' own lines of failure on their standard error: yt-dlp's "ERROR:" lines; ffmpeg's
// lines that name an error or a system's failure, not its closing "Conversion failed!".
enum class OutilTache { yt_dlp, ffmpeg };
bool est_ligne_erreur(OutilTache outil, std::string_view ligne);
// What a failed run answers: the tool's last error line (bounded) in place of the runner's
// exit-code text, when there is one and the tool ended by itself; the runner's text for a
// kill (a pause, a cancel, the quit) and for every other failure.
std::string texte_echec(std::string_view texte_runner, std::string_view derniere_ligne);

boost::asio::awaitable<Resultat<Json>> raduveva_video(RaduvevaState& etat, DemandeTelechargement d);
// The cut and target-size road of raduveva_video.
boost::asio::awaitable<Resultat<Json>> telecharger_et_traiter(RaduvevaState& etat, DemandeTelechargement d);

// The output folder with its missing parents, made before a job writes into it where the
// tool would not make it (ffmpeg does not); its failure "Impossible de creer le dossier de
// destination : " and the system's text. An existing folder, or none named, is fine.
Resultat<Rien> creer_dossier_sortie(const std::filesystem::path& dossier);

// Free bytes on the file system of the nearest existing folder of `dossier`; none for an
// empty path or when nothing can be asked.
std::optional<std::uint64_t> espace_libre(const std::filesystem::path& dossier);
// The target in bytes, truncated and saturated; negative and NaN give 0.
std::uint64_t octets_de_mo(double mo);

boost::asio::awaitable<Resultat<std::string>> pause_raduveva(RaduvevaState& etat, std::uint64_t id);
boost::asio::awaitable<std::string> cancel_raduveva(RaduvevaState& etat, std::uint64_t id);
// The cancel of a paused entry that no job of this run knows (one restored after a restart):
// its partial files found by the name its request plans, by the rules of a cancel.
boost::asio::awaitable<std::string> annuler_entree_restauree(RaduvevaState& etat, DemandeTelechargement d);

// Decodes the one finished file of a job (a name that starts with `prefixe`, contains
// `contient` and does not end in ".part"; the first one when `unique` is false) and deletes
// it when ffmpeg reports errors. True when it deleted a file.
boost::asio::awaitable<bool> supprimer_fichier_casse(std::filesystem::path dossier, std::string prefixe,
                                                     std::string contient, bool unique);

// Whether `nom`, a name in a folder, may be one that a download of `titre` writes with
// `tag` ("{title, perhaps cut}[ (n)] {tag}..."), whatever yt-dlp's names make of its
// punctuation and white space: when in doubt, it may.
bool nom_possible(std::string_view nom, std::string_view tag, std::string_view titre);

// Of a folder's names, those that belong to the job whose planned file is `prevu`: its
// partial and fragment files, its intermediate streams, and its finished file.
struct FichiersTache {
  std::vector<std::string> a_supprimer;  // partial, fragment and intermediate files
  std::vector<std::string> termines;
};
FichiersTache fichiers_de_la_tache(const std::vector<std::string>& noms, std::string_view prevu, std::string_view tag);
