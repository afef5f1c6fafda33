#pragma once
// Converting one local media file into another container beside it: an MP3 target is an
// audio extraction, any other a lossless remux first, re-encoded only when the remux fails.
// ffmpeg writes a work file named with the job's tag, moved onto the final name at the end.
#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/resultat.hpp"
#include "tools/etat_raduveva.hpp"

// The names a conversion derives from its request, before any run.
struct PlanConversion {
  std::filesystem::path final;  // the source with the target as its extension
  std::string dossier;          // the source's folder as text
  std::string tag;              // "[conversion-{format}-{id}]"
  std::string travail;          // "{dossier}/{base} {tag}.part"
  std::string muxeur;
};
// Refused: a target already the source's format (ignoring case), and a target that is not a
// plain extension or a source that is not absolute, which would move the files elsewhere.
Resultat<PlanConversion> planifier_conversion(std::uint64_t id, const std::string& source, const std::string& format);

std::vector<std::string> arguments_extraction_mp3(const std::string& source, const PlanConversion& p);
std::vector<std::string> arguments_remux(const std::string& source, const PlanConversion& p);
std::vector<std::string> arguments_reencodage(const std::string& source, const std::string& format,
                                              const PlanConversion& p);

boost::asio::awaitable<Resultat<std::string>> convertir_fichier(RaduvevaState& etat, std::uint64_t id,
                                                                std::string source, std::string format);
