/*
 * Checks how ffprobe's answers become a quality label or a duration. The two parsers are first fed
 * text directly, valid and broken. The asynchronous functions are then run on files made by the
 * real ffmpeg, and last on a fake ffprobe that records its arguments. In the failing cases,
 * whether a missing tool, a missing file or bad text, the result is an empty optional instead of
 * an error.
 */
#include "tools/sondes.hpp"

#include <cstdlib>

#include "aide_outils.hpp"
#include "tools/chemins.hpp"

namespace fs = std::filesystem;

// A video height wins over an audio bitrate whatever the stream order, and cover pictures are
// passed over. The first remaining video stream alone is looked at: when it has no height, the 720
// of the second is ignored and the audio gives "192kbps". The first audio stream is treated the
// same way. The bitrate is a string of whole digits, with a plus sign allowed, divided by 1000 and
// cut, so "999" gives "0kbps".
TEST(Sondes, qualite_selon_les_flux) {
  struct Cas {
    const char* json;
    std::optional<std::string> attendu;
  } cas[] = {
      {R"({"streams":[{"codec_type":"video","height":600,"disposition":{"attached_pic":1}},
                      {"codec_type":"audio","bit_rate":"320000"}]})", "320kbps"},
      {R"({"streams":[{"codec_type":"audio","bit_rate":"128000"},{"codec_type":"video","height":1080}]})", "1080p"},
      {R"({"streams":[{"codec_type":"video"},{"codec_type":"video","height":720},
                      {"codec_type":"audio","bit_rate":"192000"}]})", "192kbps"},
      {R"({"streams":[{"codec_type":"video","height":0}]})", "0p"},
      {R"({"streams":[{"codec_type":"audio"},{"codec_type":"audio","bit_rate":"128000"}]})", std::nullopt},
      {R"({"streams":[{"codec_type":"audio","bit_rate":"+128000"}]})", "128kbps"},
      {R"({"streams":[{"codec_type":"audio","bit_rate":"999"}]})", "0kbps"},
      {R"({"streams":[{"codec_type":"audio","bit_rate":"128 000"}]})", std::nullopt},
      {R"({"streams":[{"codec_type":"audio","bit_rate":"-1"}]})", std::nullopt},
      {R"({"streams":[{"codec_type":"audio","bit_rate":"12.8"}]})", std::nullopt},
      {R"({"streams":[{"codec_type":"audio","bit_rate":""}]})", std::nullopt},
      {R"({"streams":[{"codec_type":"audio","bit_rate":null,"height":null}]})", std::nullopt},
      {R"({"streams":[{"height":1080},{"codec_type":"video","height":1080}]})", std::nullopt},
      {R"({"streams":[{"codec_type":"video","height":"1080"}]})", std::nullopt},
      {R"({"streams":[{"codec_type":"video","height":-1}]})", std::nullopt},
      {R"({"streams":[{"codec_type":"video","height":1080.5}]})", std::nullopt},
      {R"({"streams":[{"codec_type":"audio","bit_rate":128000}]})", std::nullopt},
      {R"({"streams":[{"codec_type":"video","height":1,"disposition":null}]})", std::nullopt},
      {R"({"streams":[{"codec_type":"video","height":1,"disposition":{"attached_pic":null}}]})", std::nullopt},
      {R"({"streams":[{"codec_type":"Video","height":1080}]})", std::nullopt},
      {R"({"streams":[]})", std::nullopt},
      {R"({"format":{}})", std::nullopt},
      {R"({"streams":[{"codec_type":"video","height":720}]} x)", std::nullopt},
      {"", std::nullopt},
  };
  // One field of the wrong type rejects the whole document, as do a stream without codec_type and
  // text after the closing brace. A missing disposition is accepted but a null one is not.
  for (const auto& c : cas) EXPECT_EQ(lire_qualite_ffprobe(c.json), c.attendu) << c.json;
}

TEST(Sondes, duree_en_texte) {
  // Surrounding blanks and line ends are dropped, then the whole text must be a number: "12.3 s"
  // gives nothing.
  EXPECT_EQ(lire_duree_ffprobe(" 12.345\r\n"), 12.345);
  EXPECT_EQ(lire_duree_ffprobe("N/A\n"), std::nullopt);
  EXPECT_EQ(lire_duree_ffprobe(""), std::nullopt);
  EXPECT_EQ(lire_duree_ffprobe("12.3 s"), std::nullopt);
}

TEST(Sondes, vrais_fichiers_generes) {
  aide::Bac bac(aide::VRAIS);
  // Spaces and an accent in the folder name show that the path reaches ffprobe as one argument.
  fs::path dossier = bac.racine() / "médias avec espaces";
  fs::create_directory(dossier);
  auto generer = [&](const std::string& args, const std::string& nom) {
    std::string cmd = "ffmpeg -v error -y " + args + " '" + (dossier / nom).string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  };
  generer("-f lavfi -i testsrc=size=1280x720:rate=10:duration=2 -f lavfi -i sine=duration=2 -c:v libx264 -c:a aac -shortest",
          "video 720.mp4");
  generer("-f lavfi -i sine=duration=2 -c:a libmp3lame -b:a 320k", "son.mp3");
  // The cover is a 64-pixel video stream inside the mp3. If it counted as video, the answer would
  // be "64p" instead of "320kbps".
  generer("-f lavfi -i sine=duration=2 -f lavfi -i color=c=red:size=64x64:duration=1 -map 0 -map 1 -frames:v 1 "
          "-c:a libmp3lame -b:a 320k -c:v mjpeg -disposition:v attached_pic",
          "pochette.mp3");
  EXPECT_EQ(aide::executer(qualite_reelle_fichier((dossier / "video 720.mp4").string())), "720p");
  EXPECT_EQ(aide::executer(qualite_reelle_fichier((dossier / "son.mp3").string())), "320kbps");
  EXPECT_EQ(aide::executer(qualite_reelle_fichier((dossier / "pochette.mp3").string())), "320kbps");
  auto duree = aide::executer(duree_ffprobe((dossier / "video 720.mp4").string()));
  ASSERT_TRUE(duree.has_value());
  // Encoded audio comes in whole frames, so the container may last slightly more or less than 2 s.
  EXPECT_NEAR(*duree, 2.0, 0.2);
  EXPECT_EQ(aide::executer(qualite_reelle_fichier((dossier / "absent.mp4").string())), std::nullopt);
  EXPECT_EQ(aide::executer(duree_ffprobe((dossier / "absent.mp4").string())), std::nullopt);
}

TEST(Sondes, ffprobe_absent_ou_arguments_exacts) {
  // This tool folder doesn't exist, so both probes fail at launch.
  aide::Bac bac(fs::path("/nulle/part"));
  EXPECT_EQ(aide::executer(duree_ffprobe("/v/a.mp4")), std::nullopt);
  EXPECT_EQ(aide::executer(qualite_reelle_fichier("/v/a.mp4")), std::nullopt);

  // The folder is looked up again at the next call, so the same test can go on with the fake
  // tools.
  setenv("VANTELOR_DOSSIER_BIN", aide::FACTICES.c_str(), 1);
  aide::Bac::ecrire(bac.factices() / "ffprobe.sortie", "7.5\n");
  aide::Bac::ecrire(bac.factices() / "ffprobe.code", "1");  // the status is not looked at
  EXPECT_EQ(aide::executer(duree_ffprobe("/v/a b.mp4")), 7.5);
  // The path stands last and unquoted, as no shell splits it.
  EXPECT_EQ(bac.arguments("ffprobe"), (std::vector<std::string>{"-v", "error", "-show_entries", "format=duration", "-of",
                                                                "default=noprint_wrappers=1:nokey=1", "/v/a b.mp4"}));
  aide::Bac::ecrire(bac.factices() / "ffprobe.sortie", R"({"streams":[{"codec_type":"video","height":480}]})");
  EXPECT_EQ(aide::executer(qualite_reelle_fichier("/v/a b.mp4")), "480p");
  EXPECT_EQ(bac.arguments("ffprobe"),
            (std::vector<std::string>{"-v", "error", "-print_format", "json", "-show_entries",
                                      "stream=codec_type,height,bit_rate:stream_disposition=attached_pic", "/v/a b.mp4"}));
}
