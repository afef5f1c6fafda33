/*
 * Checks that subtitle files are found beside a video by name alone, as the video's name without
 * its extension, a language and ".vtt", and that the resulting list is written as JSON in a fixed
 * form.
 */
#include "player/sous_titres.hpp"

#include <algorithm>

#include "dossier_temporaire.hpp"
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Sorted because a folder is listed in no guaranteed order.
std::vector<std::string> langues(const std::vector<SousTitreDetecte>& liste) {
  std::vector<std::string> v;
  for (const auto& s : liste) v.push_back(s.langue);
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace

TEST(SousTitres, SeulesLesLanguesSansPointEnVttMinusculeSontTrouvees) {
  DossierTemporaire d;
  for (const char* nom : {"Concert 2024.mp4", "Concert 2024.fr.vtt", "Concert 2024.en-US.vtt", "Concert 2024.vtt",
                          "Concert 2024..vtt", "Concert 2024.fr.srt", "Concert 2024.fr.VTT",
                          "Concert 2024.fr.forced.vtt", "concert 2024.de.vtt", "Autre.it.vtt"})
    d.ecrire(std::string("v/") + nom);
  auto liste = detecter_sous_titres((d.home() / "v/Concert 2024.mp4").string());
  // Among the rejected names, "Concert 2024..vtt" has an empty language and "fr.forced" contains a
  // dot; case counts in both the video's name and the extension.
  EXPECT_EQ(langues(liste), (std::vector<std::string>{"en-US", "fr"}));
  for (const auto& s : liste) EXPECT_EQ(s.chemin, (d.home() / "v" / ("Concert 2024." + s.langue + ".vtt")).string());

  // Only the last extension goes: "A.B.vtt" belongs to A.mp4 as language B, not to a copy.
  d.ecrire("w/A.B.vtt");
  d.ecrire("w/Concert 2024.fr.vtt");
  EXPECT_EQ(langues(detecter_sous_titres((d.home() / "w/A.mp4").string())), std::vector<std::string>{"B"});
  EXPECT_TRUE(detecter_sous_titres((d.home() / "w/Concert 2024 (copie).mp4").string()).empty());
}

TEST(SousTitres, UnDossierIlliblesOuUnCheminSansParentDonnentUneListeVide) {
  DossierTemporaire d;
  EXPECT_TRUE(detecter_sous_titres((d.home() / "absent/x.mp4").string()).empty());
  EXPECT_TRUE(detecter_sous_titres("x.mp4").empty());
  EXPECT_TRUE(detecter_sous_titres("").empty());
}

TEST(SousTitres, LaReponseGardeLOrdreDesCles) {
  // Sorted keys would put "chemin" first.
  EXPECT_EQ(json_sous_titres({{"fr", "/v/a.fr.vtt"}}).dump(), R"([{"langue":"fr","chemin":"/v/a.fr.vtt"}])");
  // An empty list must stay an array, not become null.
  EXPECT_EQ(json_sous_titres({}).dump(), "[]");
}
