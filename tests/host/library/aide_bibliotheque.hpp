#pragma once
// What the library tests share: media generated with ffmpeg's lavfi sources.
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
  else if (ext == ".ogg") codec = "-c:a libvorbis";
  else if (ext == ".wav") codec = "-c:a pcm_s16le";
  else {
    source = "-f lavfi -i testsrc=size=64x64:rate=5:duration=1 " + source;
    codec = "-c:v libx264 -c:a aac -shortest";
  }
  std::string cmd = "ffmpeg -v error -y " + source + " " + metadonnees + " " + codec + " '" + fichier.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// An ID3v2.4 tag body: `profondeur` CHAP frames each embedding the next, the innermost a
// title, with `drapeaux` as each CHAP's format flags. Written outside in, in one pass: a
// chain 20,000 deep is half a megabyte.
inline std::string chapitres_imbriques(int profondeur, unsigned char drapeaux = 0) {
  auto synchronise = [](std::size_t t) {
    return std::string{static_cast<char>((t >> 21) & 0x7F), static_cast<char>((t >> 14) & 0x7F),
                       static_cast<char>((t >> 7) & 0x7F), static_cast<char>(t & 0x7F)};
  };
  const std::string titre = "TIT2" + synchronise(4) + std::string("\0\0\3abc", 6);
  const std::size_t niveau = 10 + 2 + 16;  // header, element id "c", times and offsets
  std::string corps;
  corps.reserve(profondeur * niveau + titre.size());
  for (int k = 0; k < profondeur; ++k) {
    const std::size_t taille = (profondeur - k) * niveau - 10 + titre.size();
    corps += "CHAP" + synchronise(taille) + std::string(1, '\0') + static_cast<char>(drapeaux) +
             std::string("c\0", 2) + std::string(16, '\0');
  }
  return corps + titre;
}

// The whole tag (header and body) for a file's start.
inline std::string tag_id3v2(const std::string& corps) {
  const std::size_t t = corps.size();
  return std::string("ID3\4\0\0", 6) + static_cast<char>((t >> 21) & 0x7F) + static_cast<char>((t >> 14) & 0x7F) +
         static_cast<char>((t >> 7) & 0x7F) + static_cast<char>(t & 0x7F) + corps;
}

// A real one-second song behind a tag of chapters nested 20,000 deep, which overflows the
// stack of a recursive reader.
inline void generer_mp3_chapitres_imbriques(const std::filesystem::path& fichier, const std::string& avant = "") {
  const auto son = fichier.parent_path() / ("son-" + fichier.filename().string());
  generer_media(son, "-write_id3v2 0");
  std::ifstream entree(son, std::ios::binary);
  std::ofstream(fichier, std::ios::binary) << avant << tag_id3v2(chapitres_imbriques(20000)) << entree.rdbuf();
  std::filesystem::remove(son);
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
