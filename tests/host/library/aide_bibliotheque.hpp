#pragma once
// What the library tests share: media generated with ffmpeg's lavfi sources.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/json.hpp"
#include "shell/commandes.hpp"
#include "tools/aide_outils.hpp"

namespace aide {

// One second of sound (or of picture and sound for the video containers), tagged.
inline void generer_media(const std::filesystem::path& fichier, const std::string& metadonnees = "") {
  std::string ext = fichier.extension().string();
  std::string source = "-f lavfi -i sine=duration=1";
  std::string codec;
  if (ext == ".mp3") codec = "-c:a libmp3lame";
  else if (ext == ".flac") codec = "-c:a flac";
  else if (ext == ".m4a") codec = "-c:a aac";
  else if (ext == ".opus") codec = "-c:a libopus";
  else if (ext == ".wav") codec = "-c:a pcm_s16le";
  else {
    source = "-f lavfi -i testsrc=size=64x64:rate=5:duration=1 " + source;
    codec = "-c:v libx264 -c:a aac -shortest";
  }
  std::string cmd = "ffmpeg -v error -y " + source + " " + metadonnees + " " + codec + " '" + fichier.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// A command run through the table as the bridge would: "ok:<answer>" or "err:<text>".
inline std::string appeler_commande(std::string_view nom, const Json& args) {
  auto promesse = std::make_shared<std::promise<std::string>>();
  auto futur = promesse->get_future();
  bool pris = commandes::distribuer(nom, ecrire_json(args), false, commandes::Contexte{},
                                    [promesse](Resultat<std::string> r) {
                                      promesse->set_value(r ? "ok:" + *r : "err:" + r.erreur());
                                    });
  if (!pris) return "(inconnue)";
  if (futur.wait_for(std::chrono::seconds(60)) != std::future_status::ready) return "(pas de reponse)";
  return futur.get();
}

}  // namespace aide
