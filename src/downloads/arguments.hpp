#pragma once
// The download tool's and ffmpeg's command lines for one video, and the names of a job's
// files. Pure: no file, no setting, no shared state; every list is compared whole by the
// tests. The playlist run builds on the same pieces.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/conteneurs.hpp"

// A link that names a playlist and no video in it. The short-link host is YouTube's.
inline constexpr std::string_view DOMAINE_LIEN_COURT = "youtu.be/";
bool is_playlist_only_url(std::string_view url);

std::vector<std::string> format_selector(std::string_view qualite);
std::vector<std::string> arguments_cookies(std::string_view cookies);
std::vector<std::string> arguments_sponsorblock(std::string_view categories);
std::vector<std::string> arguments_extracteur();
std::string etiquette_qualite(std::string_view qualite, std::string_view categories, bool chapitres);
// A name on Linux is at most 255 bytes. A job's longest name is "{title} {tag}" followed by
// what yt-dlp and ffmpeg add to it: "." and the extension, a stream's format before the
// merge (".f" and its id), ".part", a fragment's "-Frag{n}.part", ".ytdl", ".temp": the
// reserve covers ".f" + a 32-byte format id + ".webm.part-Frag12345.part".
inline constexpr std::size_t OCTETS_NOM_MAX = 255;
inline constexpr std::size_t OCTETS_SUFFIXES_OUTILS = 64;
// The bytes left to the title in a name whose other parts (" " + tag, a numbering prefix)
// take `autour` bytes; 0 when nothing is left.
std::size_t octets_titre(std::size_t autour);
// A forced title as a file name: forbidden and control characters become spaces, runs of
// white space one space, no dot or space at the end; at most 150 characters and `octets`
// bytes, cut on a character boundary.
std::string nom_fichier_sur(std::string_view titre, std::size_t octets = OCTETS_NOM_MAX);
// yt-dlp's title in a name, cut to `octets` bytes. The cut is made on the title as yt-dlp
// writes it in names (where "?" becomes the three-byte "？"), which yt-dlp reads into a field
// of ours first (arguments_titre_nom).
std::string modele_titre(std::size_t octets);
std::vector<std::string> arguments_titre_nom();
// The "chapter:" output template of a split, "{folder}/{prefix}{title} {tag} - 001 - {chapter
// title}.{ext}", both titles cut by bytes so that each chapter's name fits as the video's does:
// the video's title (`titre_force` when it leaves a name, else yt-dlp's) to a third of what is
// left, the chapter's title to a third of the rest, since yt-dlp makes it a name after the
// cut, where each of "\"*:<>?|/\\" becomes three bytes.
std::string modele_chapitres(std::string_view dossier, std::string_view prefixe,
                             const std::optional<std::string>& titre_force, std::string_view tag);
std::optional<std::string> echapper_pourcent(const std::optional<std::string>& texte);
std::string doubler_pourcent(std::string_view texte);

// The end of every yt-dlp command line: "--" then the link, so that a pasted text starting
// with "-" is never read as an option.
void ajouter_lien(std::vector<std::string>& arguments, std::string_view url);

// What the builders need of the tool folder, read once by the caller.
struct CheminsOutils {
  std::vector<std::string> deno;  // arguments_deno()
  std::string ffmpeg;             // chemin_ffmpeg() as text
};

// An information run ("-J"): the format selection only when `qualite` is given (estimates,
// the cut worker's size check); fetch_info lists every format.
std::vector<std::string> arguments_information(std::string_view url, std::string_view cookies,
                                               const std::optional<std::string>& qualite, const CheminsOutils& outils);

// What a video's download and a playlist's videos share, as the page sets it.
struct ReglagesTelechargement {
  std::string qualite;             // quality
  std::string dossier;             // outDir
  std::string categories;          // sponsorCategories
  std::string cookies;             // cookiesBrowser
  bool chapitres = false;          // embedChapters
  bool decoupe_chapitres = false;  // splitChapters
};

// The shared settings out of a command's arguments, under the page's names.
template <class Arguments>
ReglagesTelechargement reglages_des_arguments(Arguments& a) {
  return {std::move(a.quality), std::move(a.outDir), std::move(a.sponsorCategories), std::move(a.cookiesBrowser),
          a.embedChapters, a.splitChapters};
}

// One video's download as the page asks it (raduveva_video): every step reads this record.
struct DemandeTelechargement : ReglagesTelechargement {
  std::uint64_t id = 0;
  std::string url;
  bool sous_titres = false;
  std::optional<std::string> titre_force;
  // A cut, a target size, or both: the processing road.
  std::optional<double> debut, fin, taille_mo, duree_calcul;
  bool precis = false, double_passage = false;
  // " (2)", " (3)" ... after the title in the file's name: another video already holds the name.
  std::optional<unsigned> numero;
  // The run of an entry that was paused: the partial files of its name are its own. A first
  // run has written nothing, so partial files of its name belong to another video.
  bool reprise = false;
  // The video's title as the page's information request read it: with it, a folder that
  // holds no name of this title spares the question of the planned name.
  std::optional<std::string> titre_info;
  bool coupe() const { return debut && fin; }
  bool traitee() const { return coupe() || taille_mo; }
};

// "[" + quality label + "]".
std::string tag_telechargement(const DemandeTelechargement& d);
// " (n)" for a numbered name, else empty.
std::string suffixe_numero(const DemandeTelechargement& d);
// The forced title trimmed of white space; none when nothing is left.
std::optional<std::string> titre_force_rogne(const std::optional<std::string>& titre);

// The plain download. `impression` receives the final path after the move, `noms` the
// planned file name before the download starts, then the video's page: the name tells the
// job's own files from those of another download with the same tag in the same folder.
// Either left out, its print options are too.
std::vector<std::string> arguments_telechargement(const DemandeTelechargement& d, const CheminsOutils& outils,
                                                  const std::optional<std::string>& impression,
                                                  const std::optional<std::string>& noms);

// The cut and target-size road.
// The quality label extended with the cut and size choices ("1080p-30s-95s-50Mo-2passes").
std::string etiquette_traitement(const DemandeTelechargement& d);

std::string tag_temporaire(std::string_view etiquette);  // "[decoupe-temp-{}]"
std::string tag_final(std::string_view etiquette);       // "[{}]"

enum class ModeTraitement { copie, coupe_precise, taille_une_passe, taille_deux_passes };
ModeTraitement mode_traitement(const DemandeTelechargement& d);

// The whole video into the cut folder, under the title and the number of the final name.
std::vector<std::string> arguments_telechargement_temporaire(const DemandeTelechargement& d, const CheminsOutils& outils,
                                                             const std::string& dossier_decoupe,
                                                             const std::string& impression, const std::string& noms);

// The temporary file's name with its tag replaced by the final one; "mp4" for a re-encoded video.
std::string nom_final(std::string_view nom_temporaire, const DemandeTelechargement& d);

// What the processing step knows once the whole video is in the cut folder.
struct EntreeFfmpeg {
  std::string temporaire;       // the downloaded file
  std::string travail;          // the output's work file, "{final path}.part"
  std::string conteneur;        // ffmpeg's muxer for the final name (format_conteneur)
  std::string dossier_decoupe;  // where a two-pass encode keeps its statistics
  double taille_mo = 0;         // the temporary file's size: a precise cut's budget
  std::optional<double> duree;  // ffprobe's duration of it, for a precise cut
};
// ffmpeg's runs for a request: "-y" [-ss a -to b] -i <temporary file>, then the copy or the
// encode, the container and the work file; a two-pass encode first runs `premiere_passe`
// with its statistics under `journal_passes`.
struct PlanFfmpeg {
  std::optional<std::vector<std::string>> premiere_passe;
  std::vector<std::string> finale;
  std::optional<std::string> journal_passes;
  bool operator==(const PlanFfmpeg&) const = default;
};
PlanFfmpeg planifier_ffmpeg(const DemandeTelechargement& d, const EntreeFfmpeg& e);
