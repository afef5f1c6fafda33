/*
 * Keeps the C++ extension lists equal to the interface's JavaScript copy, read from the source
 * tree, and checks how a path's extension decides its media type.
 */
#include "common/extensions_media.hpp"

#include <gtest/gtest.h>

#include "dossier_temporaire.hpp"

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The strings of one `const NAME = [...]` list of the interface's copy.
std::vector<std::string> liste_js(const std::string& source, const std::string& nom) {
  std::smatch m;
  // Captures what lies between the brackets, over several lines if need be. EXPECT is used because
  // ASSERT cannot return from a function that gives a value; without a match the list comes back
  // empty.
  EXPECT_TRUE(std::regex_search(source, m, std::regex("const " + nom + R"( = \[([^\]]*)\])"))) << nom;
  std::vector<std::string> r;
  // A named copy, because the iterator below keeps pointing into the string it searches.
  std::string corps = m[1];
  std::regex chaine(R"x("([^"]*)")x");
  for (auto it = std::sregex_iterator(corps.begin(), corps.end(), chaine); it != std::sregex_iterator(); ++it)
    r.push_back((*it)[1]);
  return r;
}

}  // namespace

TEST(ExtensionsMedia, la_copie_de_l_interface_est_la_meme) {
  const std::string js = lire_fichier_test(RADUVEVA_SOURCE "/www/app/common/extensions-media.js");
  EXPECT_EQ(liste_js(js, "EXTENSIONS_AUDIO"), std::vector<std::string>(EXTENSIONS_AUDIO.begin(), EXTENSIONS_AUDIO.end()));
  EXPECT_EQ(liste_js(js, "EXTENSIONS_VIDEO"), std::vector<std::string>(EXTENSIONS_VIDEO.begin(), EXTENSIONS_VIDEO.end()));
}

TEST(ExtensionsMedia, apres_passage_en_minuscules) {
  struct Cas {
    const char* chemin;
    TypeMedia type;
  } cas[] = {
      {"/m/piste.mp3", TypeMedia::audio}, {"/m/PISTE.FLAC", TypeMedia::audio}, {"a.Opus", TypeMedia::audio},
      {"/v/film.MkV", TypeMedia::video},  {"/v/clip.webm", TypeMedia::video},  {"/v/a.b.mov", TypeMedia::video},
      {"/m/mp3", TypeMedia::aucun},       {"/m/.mp3", TypeMedia::aucun},       {"/m/piste.", TypeMedia::aucun},
      {"/m/piste.mp3.txt", TypeMedia::aucun}, {"/m/piste.mp33", TypeMedia::aucun}, {"/m.mp3/piste", TypeMedia::aucun},
      {"", TypeMedia::aucun},
  };
  // Only the last extension of the file name counts: a dot in a folder name, a name that is just
  // ".mp3" and a final dot all give aucun.
  for (const auto& c : cas) EXPECT_EQ(type_media_par_extension(c.chemin), c.type) << c.chemin;
}
