/*
 * Converts a media file by running ffmpeg into a work file, then renaming it. planifier_conversion
 * checks the request and derives all the names first; the arguments_ functions build the command
 * lines from that plan, and convertir_fichier runs them in turn. Except for MP3, a stream copy is
 * tried first and a re-encode follows only if it fails.
 */
#include "toolbox/conversion.hpp"

#include <system_error>

#include "common/texte.hpp"
#include "toolbox/noms_fichiers.hpp"
#include "tools/chemins.hpp"
#include "tools/conteneurs.hpp"
#include "tools/processus.hpp"

namespace fs = std::filesystem;
namespace asio = boost::asio;

namespace {
// The text after the last "." of the file name, empty without one or when not UTF-8.
std::string extension_de(const fs::path& chemin) {
  std::string nom = chemin.filename().native();
  auto point = nom.rfind('.');
  // "film.tar.gz" gives "gz"; ".profile" gives nothing, as a leading dot starts a hidden name.
  if (point == std::string::npos || point == 0) return {};
  std::string ext = nom.substr(point + 1);
  return est_utf8_valide(ext) ? ext : std::string();
}

// The format ends up in a file name: a "/" would lead to another folder and a NUL would cut the
// path short.
bool extension_simple(std::string_view format) {
  if (format.empty() || format == "." || format == "..") return false;
  for (char c : format)
    if (c == '/' || c == '\0') return false;
  return true;
}

}  // namespace

// For /v/film.mkv, format mp4 and id 7, the final name is /v/film.mp4 and the work file is /v/film
// [conversion-mp4-7].part.
Resultat<PlanConversion> planifier_conversion(std::uint64_t id, const std::string& source, const std::string& format) {
  const fs::path chemin(source);
  if (minuscules(extension_de(chemin)) == minuscules(format)) return erreur("Ce fichier est deja dans ce format.");
  if (!extension_simple(format)) return erreur("Format cible invalide : " + format);
  if (!chemin.is_absolute() || !chemin.has_filename()) return erreur("Chemin source invalide : " + source);
  PlanConversion p;
  p.dossier = texte_chemin(chemin.parent_path());
  p.tag = "[conversion-" + format + "-" + std::to_string(id) + "]";
  // A longer extension than the source's can take the name past 255 bytes: its base is cut.
  const std::string souche = chemin.stem().native();
  p.final = chemin.parent_path() / (base_dans_limite(souche, 1 + format.size()) + "." + format);
  // The final name keeps the source's bytes, but the work name also travels as text, so a base
  // that is not UTF-8 is replaced there.
  std::string base = souche;
  if (base.empty() || !est_utf8_valide(base)) base = "sortie";
  // The longest name is the work file's: the base, " ", the tag and ".part".
  p.travail = p.dossier + "/" + base_dans_limite(base, 1 + p.tag.size() + 5) + " " + p.tag + ".part";
  // Given to ffmpeg with -f, since it cannot tell the container from a name ending in ".part".
  p.muxeur = format_conteneur(format);
  return p;
}

std::vector<std::string> arguments_extraction_mp3(const std::string& source, const PlanConversion& p) {
  // -vn leaves out the video stream, embedded cover pictures included.
  return {"-y", "-i", source, "-vn", "-c:a", "libmp3lame", "-q:a", "2", "-f", p.muxeur, p.travail};
}

std::vector<std::string> arguments_remux(const std::string& source, const PlanConversion& p) {
  return {"-y", "-i", source, "-c", "copy", "-f", p.muxeur, p.travail};
}

std::vector<std::string> arguments_reencodage(const std::string& source, const std::string& format,
                                              const PlanConversion& p) {
  // WebM does not take H.264 or AAC, hence its own pair of codecs.
  const bool webm = format == "webm";
  return {"-y", "-i", source, "-c:v", webm ? "libvpx-vp9" : "libx264", "-c:a", webm ? "libopus" : "aac",
          "-f", p.muxeur, p.travail};
}

asio::awaitable<Resultat<std::string>> convertir_fichier(RaduvevaState& etat, std::uint64_t id, std::string source,
                                                         std::string format) {
  auto plan = planifier_conversion(id, source, format);
  if (!plan) co_return erreur(plan.erreur());
  const PlanConversion& p = *plan;
  // Every run shares the id, the folder, the tag and the work file; the references stay valid
  // because the lambda is only used within this coroutine.
  auto lancer = [&](std::vector<std::string> arguments) {
    return executer_processus(etat, id, chemin_ffmpeg(), std::move(arguments), p.dossier, p.tag, std::nullopt,
                              fs::path(p.travail));
  };

  std::string message;
  if (format == "mp3") {
    auto r = co_await lancer(arguments_extraction_mp3(source, p));
    if (!r) co_return erreur(r.erreur());
    message = "Conversion terminee (extraction audio en MP3).";
  } else {
    auto remux = co_await lancer(arguments_remux(source, p));
    if (remux) {
      message = "Conversion terminee (remux rapide, sans reencodage, aucune perte de qualite).";
    } else {
      // A killed remux was cancelled (the run removed its work file): no re-encode then.
      // No work file after a failed remux means ffmpeg never wrote one.
      std::error_code ec;
      // The failure comes back as text only, so a kill is recognised by comparing it with the text
      // made for that code.
      const bool tue = remux.erreur() == texte_quitte_en_erreur(CODE_TUE);
      if (tue || !fs::exists(fs::symlink_status(p.travail, ec))) co_return erreur("Conversion annulee.");
      // Clears what the failed copy left. An error is ignored, as the next run has -y and
      // overwrites.
      fs::remove(p.travail, ec);
      auto r = co_await lancer(arguments_reencodage(source, format, p));
      if (!r) co_return erreur(r.erreur());
      message = "Conversion terminee (reencodage necessaire, les codecs d'origine n'etaient pas compatibles avec ce conteneur).";
    }
  }
  std::error_code ec;
  // Both names are in the source's folder, so this is a rename and not a copy: the final name
  // appears only once the file is complete.
  fs::rename(p.travail, p.final, ec);
  if (ec) co_return erreur("Conversion terminee mais impossible de renommer le fichier final : " + texte_erreur_systeme(ec.value()));
  co_return message;
}
