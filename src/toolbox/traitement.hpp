#pragma once
// Cutting a local media file to a time range and/or shrinking it to a target size, beside
// the source under a name that says what was done ("-12s-47s", "-700Mo", "-precis",
// "-2passes"). ffmpeg writes the final path plus ".part", moved onto it after success.
#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/resultat.hpp"
#include "tools/etat_raduveva.hpp"

struct DemandeLocale {
  std::uint64_t id = 0;
  std::string source;
  std::optional<double> debut, fin, taille_mo, duree_totale;
  bool precise = false;
  bool double_passage = false;
  bool coupe() const { return debut && fin; }
};

// What the request derives, before any file is read.
struct PlanTraitement {
  bool audio = false, precis = false, deux_passes = false;
  std::string dossier;        // the source's folder as text
  std::string suffixe;        // "-10s-20s", "-700Mo-2passes" ...
  std::string nom_sortie;     // base name + suffix + output extension
  std::filesystem::path final;
  std::string travail;        // the final path + ".part"
  std::string muxeur, codec_audio;
  std::string tag;            // "[local{suffixe}]"
  std::vector<std::string> base;  // "-y" [-ss a -to b] -i source
};
// Refused: neither a cut nor a target size (a start alone cuts nothing, and the result would
// take the source's own name), a cut that does not end after its start, and a source that is
// not absolute.
Resultat<PlanTraitement> planifier_traitement(const DemandeLocale& d);

// The encoder part of the main run for the one-pass cases (copy, precise cut, one-pass size).
std::vector<std::string> arguments_encodeur(const DemandeLocale& d, const PlanTraitement& p,
                                            std::optional<std::uint64_t> taille_source,
                                            std::optional<double> duree_sondee);

// Past this share above the target, a size result is reported as missed.
inline constexpr double TOLERANCE_TAILLE_VISEE = 0.05;

boost::asio::awaitable<Resultat<std::string>> traiter_fichier_local(RaduvevaState& etat, DemandeLocale d);

// A job's work file lies beside its source, wherever that is: while the job runs, a note in
// <data folder>/travaux-boite/ names it, so that the work file of a job cut by a quit or a
// kill can be found again. The note goes when the job ends, whatever its outcome.
class NoteTravailBoite {
 public:
  explicit NoteTravailBoite(const std::string& travail);
  ~NoteTravailBoite();
  NoteTravailBoite(const NoteTravailBoite&) = delete;
  NoteTravailBoite& operator=(const NoteTravailBoite&) = delete;

 private:
  std::filesystem::path note_;
};
std::filesystem::path dossier_notes_travail_boite();
// At start: removes the ".part" files that the notes left by an earlier run name, then the
// notes. A note naming anything else removes nothing.
void retirer_travaux_boite_abandonnes();
