/*
 * Drives the artist photo lookup from the command down to the file on disk. A small loopback
 * server plays both web services, and environment variables point the lookup at it. Most tests
 * register canned answers, call the command, then compare three things: the JSON answer, the
 * ordered list of request targets and the stored photo. Answers therefore have to be registered
 * before the call they serve, and the list of targets cleared between calls that are judged apart.
 * The last test swaps in a slow Python server and starts the searches directly as tasks.
 */
#include "library/photos_artistes.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <map>
#include <thread>

#include "common/cle_cache.hpp"
#include "common/donnees.hpp"
#include "library/aide_bibliotheque.hpp"
#include "library/commandes_tags.hpp"
#include "serveur_python.hpp"
#include "shell/commandes.hpp"

namespace fs = std::filesystem;

namespace {

// Starts with the JPEG signature and is padded to 64 bytes. The tests below expect a body without
// such a start, like an HTML page, to be refused even with status 200.
const std::string JPEG = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(60, 'j');

// A loopback stand-in for both services: canned answers by request target, every target
// seen kept in order. One connection at a time, closed after each answer.
class Services {
 public:
  struct Reponse {
    int statut = 200;
    std::string corps;
  };
  Services() {
    ecoute_ = socket(AF_INET, SOCK_STREAM, 0);
    // Zero-initialised, so the port is 0 and the system picks a free one at bind; getsockname then
    // reads back which.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(ecoute_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(ecoute_, 16);
    socklen_t n = sizeof a;
    getsockname(ecoute_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
    // Started from the body, when every member exists: m_, reponses_ and vues_ are declared after
    // fil_, so a thread launched in an initializer could use them before their construction.
    fil_ = std::thread([this] { servir(); });
    // The environment belongs to the whole process, so two live instances would overwrite each
    // other's addresses. Both services share one port; the "/adb" prefix is what tells their
    // targets apart in vues().
    setenv("VANTELOR_URL_DEEZER", base().c_str(), 1);
    setenv("VANTELOR_URL_AUDIODB", (base() + "/adb").c_str(), 1);
    setenv("VANTELOR_CLE_AUDIODB", "123", 1);
  }
  ~Services() {
    // Makes the accept blocked in servir() fail, which ends its loop. On Linux close alone does
    // not wake that accept, and join would then wait forever.
    shutdown(ecoute_, SHUT_RDWR);
    close(ecoute_);
    fil_.join();
    for (const char* v : {"VANTELOR_URL_DEEZER", "VANTELOR_URL_AUDIODB", "VANTELOR_CLE_AUDIODB"}) unsetenv(v);
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // The target must match the request line exactly, query string included. Registering it again
  // replaces the answer, which is how the loops below change a service's reply between cases.
  void repondre(const std::string& cible, Reponse r) {
    std::lock_guard l(m_);
    reponses_[cible] = std::move(r);
  }
  std::vector<std::string> vues() {
    std::lock_guard l(m_);
    return vues_;
  }
  // Clears the targets seen but keeps the registered answers.
  void oublier() {
    std::lock_guard l(m_);
    vues_.clear();
  }

 private:
  void servir() {
    for (;;) {
      int c = accept(ecoute_, nullptr, nullptr);
      if (c < 0) return;
      std::string requete;
      char tampon[4096];
      // Stops at the blank line that ends the headers, since one read may return just part of
      // them; a request body is not waited for.
      while (requete.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = read(c, tampon, sizeof tampon);
        if (n <= 0) break;
        requete.append(tampon, static_cast<std::size_t>(n));
      }
      std::string ligne = requete.substr(0, requete.find("\r\n"));
      // "GET /img/dp.jpg HTTP/1.1" gives "/img/dp.jpg". If the peer closed without sending
      // anything, find returns npos, npos + 1 wraps to 0, and the target is simply empty.
      std::string cible = ligne.substr(ligne.find(' ') + 1);
      cible = cible.substr(0, cible.find(' '));
      Reponse r{404, "<html>introuvable</html>"};
      {
        // The target is recorded before the answer is written, so a client that has its answer is
        // sure to find its request in vues(). The answer is copied out so that the lock is not
        // held during the network write.
        std::lock_guard l(m_);
        vues_.push_back(cible);
        if (auto it = reponses_.find(cible); it != reponses_.end()) r = it->second;
      }
      std::string texte = "HTTP/1.1 " + std::to_string(r.statut) + " X\r\nContent-Length: " +
                          std::to_string(r.corps.size()) + "\r\nConnection: close\r\n\r\n" + r.corps;
      // write may take fewer bytes than offered, so the loop resumes from what was sent.
      for (std::size_t fait = 0; fait < texte.size();) {
        ssize_t n = write(c, texte.data() + fait, texte.size() - fait);
        if (n <= 0) break;
        fait += static_cast<std::size_t>(n);
      }
      close(c);
    }
  }
  int ecoute_ = -1;
  int port_ = 0;
  std::thread fil_;
  std::mutex m_;
  std::map<std::string, Reponse> reponses_;
  std::vector<std::string> vues_;
};

// The answer's JSON text, "err:" before a failure.
std::string appeler(const std::string& nom) {
  std::string r = aide::appeler_commande("photo_artiste", Json{{"nomArtiste", nom}});
  // "ok:null" becomes "null"; a failure keeps its prefix and so cannot pass for an answer.
  return r.rfind("ok:", 0) == 0 ? r.substr(3) : r;
}

// Takes the name as the lookup keeps it, already trimmed but with its letter case intact.
fs::path photo(const std::string& nom) {
  return dossier_donnees_application() / "photos-artistes" / (cle_cache(nom) + ".jpg");
}

// A file that cannot be opened reads as an empty string, so a comparison with JPEG fails instead
// of throwing.
std::string lire(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::string deezer(const std::string& nom) { return "/search/artist?q=" + encoder_formulaire(nom) + "&limit=7"; }
std::string audiodb(const std::string& nom) { return "/adb/api/v1/json/123/search.php?s=" + encoder_formulaire(nom); }

}  // namespace

TEST(PhotosArtistes, encodage_et_choix_deezer) {
  EXPECT_EQ(encoder_formulaire("Daft Punk"), "Daft+Punk");
  // Escaping works on UTF-8 bytes: "ö" is C3 B6 and becomes %C3%B6. A space turns into "+", while
  // "*-._" pass unchanged.
  EXPECT_EQ(encoder_formulaire("AC/DC & Björk*-._"), "AC%2FDC+%26+Bj%C3%B6rk*-._");

  using V = std::vector<ArtisteDeezer>;
  // The whole name has to match, letter case aside. The winner is picked by fan count first and
  // its picture looked at afterwards: with counts 5 and 50, the 50 wins and, having no picture,
  // yields nothing rather than "a".
  struct Cas {
    const char* quoi;
    V artistes;
    std::optional<std::string> attendu;
  } cas[] = {
      {"more fans wins", {{"Daft Punk", "a", 10}, {"DAFT PUNK", "b", 300}, {"daft punk", "c", 20}}, "b"},
      {"equal counts: the later one", {{"daft PUNK", "a", 200}, {"DAFT punk", "b", 200}}, "b"},
      {"no partial match", {{"Daft Punk Tribute", "a", 900}, {" Daft Punk", "b", 900}}, std::nullopt},
      {"best match without picture", {{"Daft Punk", "a", 5}, {"Daft Punk", std::nullopt, 50}}, std::nullopt},
      {"Unicode lower case", {{"DAFT PUNK", "a", 0}}, "a"},
      {"nothing", {}, std::nullopt},
  };
  for (const auto& c : cas) EXPECT_EQ(choisir_photo_deezer("Daft Punk", c.artistes), c.attendu) << c.quoi;
  // Lower-casing has to cover letters outside ASCII, which a byte-by-byte conversion would leave
  // different.
  EXPECT_EQ(choisir_photo_deezer("ÉLODIE", {{"élodie", "e", 1}}), "e");
}

TEST(PhotosArtistes, recherche_telechargement_et_cache) {
  aide::Bac bac(aide::VRAIS);
  Services services;
  enregistrer_commandes_tags();
  const std::string image = services.base() + "/img/dp.jpg";
  // Only the middle entry can give the right file: the first has more fans but a longer name, and
  // the last matches but carries no fan count, so it must lose to 400.
  services.repondre(deezer("Daft Punk"),
                    {200, R"({"data":[{"name":"Daft Punk Tribute","picture_big":"x","nb_fan":999},)"
                          R"({"name":"daft punk","picture_big":")" + image + R"(","nb_fan":400,"id":27},)"
                          R"({"name":"Daft Punk","picture_big":"y"}]})"});
  services.repondre("/img/dp.jpg", {200, JPEG});

  const std::string attendu = photo("Daft Punk").string();
  // The spaces around the name are gone from both the request and the file's key.
  EXPECT_EQ(appeler("  Daft Punk "), ecrire_json(Json(attendu)));
  EXPECT_EQ(services.vues(), (std::vector<std::string>{"/search/artist?q=Daft+Punk&limit=7", "/img/dp.jpg"}));
  EXPECT_EQ(lire(attendu), JPEG);

  // Served from the cache: nothing sent.
  services.oublier();
  EXPECT_EQ(appeler("Daft Punk"), ecrire_json(Json(attendu)));
  EXPECT_TRUE(services.vues().empty());

  // Another letter case is another file; a file of zero bytes counts as absent.
  services.repondre(deezer("daft punk"), {200, R"({"data":[{"name":"Daft Punk","picture_big":")" + image + R"("}]})"});
  fs::path minuscule = photo("daft punk");
  // The empty file is planted where the photo goes, so the call has to search again and replace
  // it.
  aide::Bac::ecrire(minuscule, "");
  EXPECT_EQ(appeler("daft punk"), ecrire_json(Json(minuscule.string())));
  EXPECT_EQ(lire(minuscule), JPEG);

  // A name of spaces: null, nothing sent.
  services.oublier();
  // The no-break space is trimmed like the tab and the ordinary spaces.
  EXPECT_EQ(appeler(" \t\u00a0 "), "null");
  EXPECT_TRUE(services.vues().empty());
}

TEST(PhotosArtistes, repli_sur_le_second_service) {
  aide::Bac bac(aide::VRAIS);
  Services services;
  enregistrer_commandes_tags();
  const std::string image = services.base() + "/img/air.jpg";
  services.repondre("/img/air.jpg", {200, JPEG});
  services.repondre(audiodb("Air"), {200, R"({"artists":[{"strArtistThumb":")" + image + R"("},{"strArtistThumb":"z"}]})"});
  // Each Deezer answer below sends the search on to the second service.
  const std::string deezer_echecs[] = {
      R"({"data":[{"name":"Air","picture_big":"a","nb_fan":null}]})",  // null fan count fails the reply
      R"({"data":[{"name":"Air Supply","picture_big":"a"}]})",          // no exact match
      R"({"data":null})",
      "<html>erreur</html>",
  };
  for (const auto& corps : deezer_echecs) {
    SCOPED_TRACE(corps);
    std::error_code ec;
    // Without this, the photo stored by the previous pass would answer and no request would be
    // sent.
    fs::remove(photo("Air"), ec);
    services.oublier();
    services.repondre(deezer("Air"), {200, corps});
    EXPECT_EQ(appeler("Air"), ecrire_json(Json(photo("Air").string())));
    EXPECT_EQ(services.vues(),
              (std::vector<std::string>{deezer("Air"), audiodb("Air"), "/img/air.jpg"}));
  }
  // No artist at the second service either: null, and nothing is remembered.
  const std::string audiodb_vides[] = {R"({"artists":null})", R"({"artists":[]})", R"({"artists":[{"strArtistThumb":null}]})", "{}"};
  for (const auto& corps : audiodb_vides) {
    // No Deezer answer is registered for this name, so the server's 404 page is what sends the
    // search on.
    services.repondre(audiodb("Moby"), {200, corps});
    EXPECT_EQ(appeler("Moby"), "null") << corps;
  }
  EXPECT_FALSE(fs::exists(photo("Moby")));
}

TEST(PhotosArtistes, ce_qui_n_est_pas_une_image_n_est_pas_garde) {
  aide::Bac bac(aide::VRAIS);
  Services services;
  enregistrer_commandes_tags();
  // Holds real picture bytes, so a refusal can only come from the kind of address, not from the
  // content.
  fs::path secret = bac.racine() / "secret.jpg";
  aide::Bac::ecrire(secret, JPEG);
  struct Cas {
    const char* quoi;
    std::string adresse;
    Services::Reponse image;
  } cas[] = {
      {"error page with 200", services.base() + "/img/x", {200, "<html>quota</html>"}},
      {"picture bytes with 500", services.base() + "/img/x", {500, JPEG}},
      {"missing picture", services.base() + "/img/absente", {}},
      {"empty body", services.base() + "/img/x", {200, ""}},
      {"local file address", "file://" + secret.string(), {}},
  };
  for (const auto& c : cas) {
    services.repondre("/img/x", c.image);
    services.repondre(deezer("Justice"), {200, R"({"data":[{"name":"Justice","picture_big":")" + c.adresse + R"("}]})"});
    services.oublier();
    EXPECT_EQ(appeler("Justice"), "null") << c.quoi;
    EXPECT_FALSE(fs::exists(photo("Justice"))) << c.quoi;
    // A Deezer picture that fails is never replaced by the second service's.
    for (const auto& v : services.vues()) EXPECT_EQ(v.rfind("/adb", 0), std::string::npos) << c.quoi;
  }
  // The next call searches again and keeps a real picture.
  services.repondre("/img/x", {200, JPEG});
  services.repondre(deezer("Justice"), {200, R"({"data":[{"name":"Justice","picture_big":")" + services.base() + R"(/img/x"}]})"});
  EXPECT_EQ(appeler("Justice"), ecrire_json(Json(photo("Justice").string())));
  EXPECT_EQ(lire(photo("Justice")), JPEG);
  // No temporary file left beside the photos.
  int n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(photo("Justice").parent_path())) ++n;
  EXPECT_EQ(n, 1);
}

// Searches that trickle from a slow service wait on threads of their own: the blocking
// pool (more requests than its threads) still answers at once, and they all end.
TEST(PhotosArtistes, un_service_lent_laisse_le_pool_bloquant_repondre) {
  aide::Bac bac(aide::VRAIS);
  aide::ServeurPython lent("serveur_http.py");
  setenv("VANTELOR_URL_DEEZER", (lent.base() + "/goutte/1000").c_str(), 1);
  setenv("VANTELOR_URL_AUDIODB", (lent.base() + "/goutte/1000").c_str(), 1);
  // hardware_concurrency may return 0 when unknown; the floor of 8 covers that. With 16 threads n
  // is 17.
  const unsigned n = std::max(8u, std::thread::hardware_concurrency() + 1);
  auto finies = std::make_shared<std::atomic<unsigned>>(0);
  for (unsigned i = 0; i < n; ++i)
    lancer_tache([nom = "Lent " + std::to_string(i), finies]() -> asio::awaitable<void> {
      auto photo = co_await photo_artiste(nom);
      EXPECT_FALSE(photo);
      ++*finies;
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // Shared with the posted handler, which may still run after the wait below has timed out.
  auto repondu = std::make_shared<std::promise<void>>();
  asio::post(pool_bloquant(), [repondu] { repondu->set_value(); });
  EXPECT_EQ(repondu->get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  // Gives the check above its meaning: the pool answered while all the searches were still
  // pending.
  EXPECT_EQ(finies->load(), 0u);

  // The server gone, every search fails at once and answers none.
  lent.arreter();
  // Waits at most 300 times 100 ms, or 30 seconds.
  for (int i = 0; i < 300 && finies->load() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(finies->load(), n);
  for (const char* v : {"VANTELOR_URL_DEEZER", "VANTELOR_URL_AUDIODB"}) unsetenv(v);
}
