/*
 * Checks how yt-dlp's JSON becomes the data shown for a video, and how fetching that data fails.
 * The first three tests feed JSON literals straight to the conversion and estimate functions, so
 * no process runs. The last one drives fetch_info through a stubbed yt-dlp whose stderr, exit code
 * and stdout come from files written before each call. Those files stay in place between calls, so
 * its steps depend on their order.
 */
#include "downloads/informations.hpp"

#include "common/lecteur_json.hpp"
#include "tools/aide_outils.hpp"

namespace {
// Dereferences the parse result unchecked, so each literal passed in must be valid JSON.
Json lire(const std::string& texte) { return *analyser_json(texte); }
// Flattens the list to "value=label;" pairs in order, so one string comparison catches a wrong
// label, a duplicate or a misplaced entry.
std::string qualites(const Json& info) {
  std::string s;
  for (const auto& q : info["qualities"]) s += q["value"].get<std::string>() + "=" + q["label"].get<std::string>() + ";";
  return s;
}
const std::string FIXES = "audio=Audio (MP3) - Automatique;audio-320=Audio (MP3) - 320 kbps;audio-256=Audio (MP3) - 256 kbps;";
}  // namespace

TEST(Informations, liste_des_qualites) {
  // 1080 occurs under two codecs, and again as 1080.0, yet is listed once. A vcodec that is
  // "none", null or absent drops its height (480, 144, 240), as do a string height and one beyond
  // the signed 64-bit range. A negative height is kept.
  auto info = video_info(lire(R"({"formats":[
    {"vcodec":"avc1","height":360},{"vcodec":"vp9","height":1080},{"vcodec":"avc1","height":2160},
    {"vcodec":"avc1","height":720},{"vcodec":"av01","height":1080},{"vcodec":"avc1","height":1440},
    {"vcodec":"none","height":480},{"height":240},{"vcodec":null,"height":144},{"vcodec":"avc1","height":1080.0},
    {"vcodec":"avc1","height":"900"},{"vcodec":"avc1","height":18446744073709551615},{"vcodec":"avc1","height":4320},
    {"vcodec":"avc1","height":2880},{"vcodec":"avc1","height":-5}]})"));
  EXPECT_EQ(qualites(info), "best=Meilleure qualite;4320=8K (4320p);2880=2880p;2160=4K (2160p);1440=2K (1440p);"
                            "1080=1080p;720=720p;360=360p;-5=-5p;" + FIXES);
  EXPECT_EQ(qualites(video_info(lire(R"({"formats":[{"vcodec":"none","height":0}]})"))), "best=Meilleure qualite;" + FIXES);
}

TEST(Informations, champs_et_valeurs_par_defaut) {
  // Only a missing or non-string title gets the default; an empty one stays. The artist falls back
  // to creator, then uploader, when null or absent, but "" stops the search. Chapters count only
  // as a non-empty array.
  struct Cas { const char* json; const char* attendu; } cas[] = {
      {R"([1,2])", R"({"title":"Sans titre","thumbnail":null,"duration":null,"extractor":null,"has_chapters":false,"artist":null,"ext":null})"},
      {R"({"title":"","duration":213,"extractor_key":"Generic","chapters":[{}],"artist":"","creator":"C","ext":"mp4","thumbnail":"t"})",
       R"({"title":"","thumbnail":"t","duration":213.0,"extractor":"Generic","has_chapters":true,"artist":"","ext":"mp4"})"},
      {R"({"title":null,"duration":null,"chapters":[],"artist":null,"creator":"C","uploader":"U","thumbnail":3})",
       R"({"title":"Sans titre","thumbnail":null,"duration":null,"extractor":null,"has_chapters":false,"artist":"C","ext":null})"},
      {R"({"title":5,"duration":12.25,"chapters":{},"uploader":"U"})",
       R"({"title":"Sans titre","thumbnail":null,"duration":12.25,"extractor":null,"has_chapters":false,"artist":"U","ext":null})"},
  };
  for (auto& c : cas) {
    Json info = video_info(lire(c.json));
    info.erase("qualities");
    EXPECT_EQ(ecrire_json(info), c.attendu) << c.json;
  }
}

TEST(Informations, estimations) {
  // A present key blocks its fallback even when unusable: a null filesize hides filesize_approx,
  // and a null abr hides tbr. Entries without the key are passed over. Rates round half away from
  // zero: 129.5 gives 130, -2.5 gives -3.
  struct Cas { const char* json; std::optional<std::uint64_t> taille; std::optional<std::int64_t> debit; } cas[] = {
      {R"({"requested_downloads":[{"x":1},{"filesize":1048576,"abr":129.5}]})", 1048576, 130},
      {R"({"requested_downloads":[{"filesize_approx":5000000,"abr":128.4}]})", 5000000, 128},
      {R"({"requested_downloads":[{"filesize":null,"filesize_approx":5000000,"tbr":96}]})", std::nullopt, 96},
      {R"({"requested_downloads":[{"filesize":12.5,"abr":null,"tbr":96}]})", std::nullopt, std::nullopt},
      {R"({"requested_downloads":[{"filesize":"1","abr":-2.5}]})", std::nullopt, -3},
      {R"({"requested_downloads":[{"filesize":-1}]})", std::nullopt, std::nullopt},
      {R"({"requested_downloads":[]})", std::nullopt, std::nullopt},
      {R"({"entries":[]})", std::nullopt, std::nullopt},
  };
  for (auto& c : cas) {
    EXPECT_EQ(taille_estimee(lire(c.json)), c.taille) << c.json;
    EXPECT_EQ(debit_audio_estime(lire(c.json)), c.debit) << c.json;
  }
}

TEST(Informations, echecs_de_fetch_info) {
  aide::Bac bac;
  aide::Evenements ev;
  auto r = aide::executer(fetch_info("https://x.test/playlist?list=PL", ""));
  EXPECT_EQ(r.erreur(),
            "Ce lien pointe vers une playlist entiere, pas vers une video precise. Ouvrez la video qui vous interesse "
            "(pas juste la page de la playlist) et collez son lien.");
  // No recorded arguments proves the playlist link was refused before yt-dlp was launched.
  EXPECT_TRUE(bac.arguments("yt-dlp").empty());

  aide::Bac::ecrire(bac.factices() / "yt-dlp.erreur", "ERROR: un\nERROR: deux\n");
  aide::Bac::ecrire(bac.factices() / "yt-dlp.code", "1");
  EXPECT_EQ(aide::executer(fetch_info("u", "")).erreur(), "yt-dlp a echoue : ERROR: un\nERROR: deux\n");
  // The "--" ends option parsing, so a link starting with a dash cannot be taken as an option.
  EXPECT_EQ(bac.arguments("yt-dlp"),
            (std::vector<std::string>{"-J", "--no-playlist", "--no-warnings", "--no-cache-dir", "--js-runtimes",
                                      "deno:" + (aide::FACTICES / "deno").string(), "--extractor-args",
                                      "youtube:player_client=default,-android_vr", "--", "u"}));
  aide::Bac::ecrire(bac.factices() / "yt-dlp.erreur", "");
  EXPECT_EQ(aide::executer(fetch_info("u", "")).erreur(), "yt-dlp a echoue : ");

  aide::Bac::ecrire(bac.factices() / "yt-dlp.code", "0");
  aide::Bac::ecrire(bac.factices() / "yt-dlp.sortie", "{\"title\":\"a\"} x");
  // Exit code 0 with text after the JSON object still fails. Only the prefix is compared, since
  // the parser's own wording follows it.
  EXPECT_EQ(aide::executer(fetch_info("u", "")).erreur().rfind("Reponse yt-dlp illisible : ", 0), 0u);
  // Estimates stay silent on the same failures.
  EXPECT_EQ(aide::executer(taille_pour_qualite("u", "best", "")), std::nullopt);

  aide::Bac vide(bac.racine() / "vide");
  // Created just before the call, so the count below covers this launch alone.
  aide::Evenements ev2;
  EXPECT_EQ(aide::executer(fetch_info("u", "")).erreur(),
            "Impossible de lancer yt-dlp : No such file or directory (os error 2)");
  // The diagnostic lines came first all the same.
  EXPECT_EQ(ev2.tous().size(), 2u);
}
