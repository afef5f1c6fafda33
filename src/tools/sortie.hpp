#pragma once
// Tool output: lines cut at LF or CR, decoded leniently, trimmed, empty ones dropped; the
// yt-dlp progress lines read for their percentage and speed.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/json.hpp"

class DecoupeurLignes {
 public:
  // Calls `ligne(std::string)` for every complete non-empty line in the bytes so far.
  template <typename F>
  void ajouter(std::string_view octets, F&& ligne) {
    std::size_t deja = en_attente_.size();
    en_attente_.append(octets);
    std::size_t debut = 0;
    for (std::size_t i = deja; i < en_attente_.size(); ++i) {
      char c = en_attente_[i];
      if (c != '\n' && c != '\r') continue;
      std::string texte = ligne_decodee(std::string_view(en_attente_).substr(debut, i + 1 - debut));
      debut = i + 1;
      if (!texte.empty()) ligne(std::move(texte));
    }
    en_attente_.erase(0, debut);
  }
  // The unterminated rest, decoded but neither trimmed nor dropped when blank.
  std::optional<std::string> terminer();

 private:
  static std::string ligne_decodee(std::string_view octets);
  std::string en_attente_;
};

std::optional<double> extraire_pourcentage(std::string_view ligne);
// MiB per second.
std::optional<double> extraire_vitesse(std::string_view ligne);

// The seconds of ffmpeg's first "time=hh:mm:ss[.d]" field; a negative time gives 0.
std::optional<double> extraire_secondes_ffmpeg(std::string_view ligne);

// The `telechargement-progres` payload of a line, when it carries a percentage.
std::optional<Json> progres_de_ligne(std::uint64_t id, std::string_view ligne);
// The `outil-progres` payload of an ffmpeg line, when it carries a time: {id, secondes}, so
// that a toolbox bar follows its own job alone.
std::optional<Json> progres_ffmpeg_de_ligne(std::uint64_t id, std::string_view ligne);
// Emits the events of one complete line: progress first, then the journal line.
void emettre_ligne_sortie(std::uint64_t id, const std::string& ligne);
// A failed emission (no window listening) is dropped.
void emettre_sans_echec(std::string_view nom, const Json& charge);
