// The media server on a thread of its own, its main context as the application's main loop
// would run it, reached by plain sockets as a local process would.
#include "serveur_media.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dossier_temporaire.hpp"
#include "reponses_differees.hpp"

namespace fs = std::filesystem;

namespace {

const std::string CLE = "0123456789abcdef0123456789abcdef";

class ServeurSurFil {
 public:
  explicit ServeurSurFil(cadre::ReglagesServeurMedia r = {}, cadre::ServeurMedia::Reponses reponses = {}) {
    std::promise<int> pret;
    fil_ = std::thread([this, r, &pret, reponses = std::move(reponses)] {
      GMainContext* contexte = g_main_context_new();
      g_main_context_push_thread_default(contexte);
      boucle_ = g_main_loop_new(contexte, FALSE);
      {
        cadre::ServeurMedia serveur(CLE, r);
        serveur.servir_reponses(reponses);
        pret.set_value(serveur.demarre() ? std::stoi(serveur.origine().substr(serveur.origine().rfind(':') + 1)) : 0);
        g_main_loop_run(boucle_);
      }
      g_main_loop_unref(boucle_);
      g_main_context_pop_thread_default(contexte);
      g_main_context_unref(contexte);
    });
    port_ = pret.get_future().get();
  }
  ~ServeurSurFil() {
    g_main_loop_quit(boucle_);
    fil_.join();
  }
  int port() const { return port_; }

 private:
  std::thread fil_;
  GMainLoop* boucle_ = nullptr;
  int port_ = 0;
};

// A connected socket whose reads give up after `attente`: a server that never answers
// fails the test instead of holding it.
int connecter(int port, std::chrono::seconds attente = std::chrono::seconds(20)) {
  int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  timeval t{static_cast<time_t>(attente.count()), 0};
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(s);
    return -1;
  }
  return s;
}

void envoyer(int s, const std::string& o) { EXPECT_EQ(::send(s, o.data(), o.size(), MSG_NOSIGNAL), static_cast<ssize_t>(o.size())); }

// Everything until the server closes; false when the wait ran out first.
bool lire_jusqu_a_la_fin(int s, std::string& recu) {
  char tampon[65536];
  for (;;) {
    const ssize_t n = ::recv(s, tampon, sizeof tampon, 0);
    if (n == 0) return true;
    if (n < 0) return errno == ECONNRESET;
    recu.append(tampon, static_cast<std::size_t>(n));
  }
}

std::string requete(const std::string& chemin, const std::string& entetes = "Connection: close\r\n") {
  return "GET /" + CLE + chemin + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + entetes + "\r\n";
}

// One request on a connection of its own: the answer whole, or "" when none came.
std::string demander(int port, const std::string& chemin) {
  int s = connecter(port);
  if (s < 0) return "";
  envoyer(s, requete(chemin));
  std::string recu;
  if (!lire_jusqu_a_la_fin(s, recu)) recu.clear();
  ::close(s);
  return recu;
}

bool ferme_par_le_serveur(int s) {
  char c;
  return ::recv(s, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

}  // namespace

TEST(ServeurMedia, fichier_change_en_tube_jamais_attendu) {
  DossierTemporaire d;
  const fs::path vrai = d.ecrire("vrai.mp3", "dix octets"), tube = d.home() / "tube", cible = d.home() / "chanson.mp3";
  ASSERT_EQ(::mkfifo(tube.c_str(), 0600), 0);
  fs::copy_file(vrai, cible);
  ServeurSurFil serveur;
  ASSERT_GT(serveur.port(), 0);
  // The path changes between a regular file and a FIFO while it is asked for: an open that
  // waits on a FIFO would never answer again.
  std::atomic<bool> fin = false;
  std::thread permutation([&] {
    const std::string a = (d.home() / "a").string(), b = (d.home() / "b").string();
    while (!fin) {
      ::link(vrai.c_str(), a.c_str());
      ::rename(a.c_str(), cible.c_str());
      ::link(tube.c_str(), b.c_str());
      ::rename(b.c_str(), cible.c_str());
    }
  });
  int fichiers = 0, tubes = 0, sans_reponse = 0;
  for (int i = 0; i < 400 && sans_reponse == 0; ++i) {
    const std::string r = demander(serveur.port(), cible.string());
    if (r.starts_with("HTTP/1.1 200") && r.ends_with("\r\n\r\ndix octets")) ++fichiers;
    else if (r.starts_with("HTTP/1.1 404")) ++tubes;
    else ++sans_reponse;
  }
  fin = true;
  permutation.join();
  EXPECT_EQ(sans_reponse, 0);
  EXPECT_GT(fichiers + tubes, 0);
  EXPECT_EQ(demander(serveur.port(), tube.string()).substr(0, 12), "HTTP/1.1 404");
  EXPECT_TRUE(demander(serveur.port(), vrai.string()).ends_with("dix octets"));
  // Frees a server that did wait, so that the test ends.
  for (const fs::path& p : {tube, cible})
    if (int f = ::open(p.c_str(), O_WRONLY | O_NONBLOCK); f >= 0) ::close(f);
}

TEST(ServeurMedia, fichier_raccourci_pendant_l_envoi_ferme_la_connexion) {
  DossierTemporaire d;
  // Sparse: larger than what the loopback's buffers hold, at no cost.
  const fs::path f = d.ecrire("long.mp3", "debut");
  fs::resize_file(f, 64 << 20);
  ServeurSurFil serveur;
  int s = connecter(serveur.port());
  ASSERT_GE(s, 0);
  envoyer(s, requete(f.string(), ""));
  char premier[4096];
  ASSERT_GT(::recv(s, premier, sizeof premier, 0), 0);
  fs::resize_file(f, 1 << 20);
  std::string reste;
  EXPECT_TRUE(lire_jusqu_a_la_fin(s, reste)) << "the connection stayed open after " << reste.size() << " bytes";
  EXPECT_LT(reste.size(), 64u << 20);
  ::close(s);
  EXPECT_TRUE(demander(serveur.port(), f.string()).starts_with("HTTP/1.1 200"));
}

TEST(ServeurMedia, connexion_sans_requete_complete_fermee_mais_pas_un_envoi_en_cours) {
  DossierTemporaire d;
  const fs::path petit = d.ecrire("petit.mp3", "abc");
  const fs::path grand = d.ecrire("grand.mp3", "");
  fs::resize_file(grand, 32 << 20);
  ServeurSurFil serveur({.delai_inactivite_ms = 300});
  // Nothing sent; half a request; an answered request, then nothing.
  int muette = connecter(serveur.port()), moitie = connecter(serveur.port()), servie = connecter(serveur.port());
  envoyer(moitie, "GET /" + CLE);
  envoyer(servie, requete(petit.string(), ""));
  // An answer the client does not read for a while goes on when it does.
  int lente = connecter(serveur.port());
  envoyer(lente, requete(grand.string()));
  for (int s : {muette, moitie, servie}) {
    std::string recu;
    EXPECT_TRUE(lire_jusqu_a_la_fin(s, recu)) << "still open";
    if (s == servie) {
      EXPECT_TRUE(recu.ends_with("\r\n\r\nabc")) << recu;
    }
    ::close(s);
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));
  std::string recu;
  EXPECT_TRUE(lire_jusqu_a_la_fin(lente, recu));
  EXPECT_GT(recu.size(), 32u << 20);
  ::close(lente);
}

TEST(ServeurMedia, deux_mille_connexions_inactives_n_empechent_pas_de_servir) {
  constexpr int n = 2000;
  rlimit l{};
  ::getrlimit(RLIMIT_NOFILE, &l);
  // The clients' descriptors and the server's share this process.
  const rlim_t voulu = std::min<rlim_t>(l.rlim_max, 3 * n);
  if (l.rlim_cur < voulu) {
    l.rlim_cur = voulu;
    ::setrlimit(RLIMIT_NOFILE, &l);
  }
  ASSERT_GE(voulu, static_cast<rlim_t>(n + 600)) << "too few descriptors allowed";
  DossierTemporaire d;
  const fs::path f = d.ecrire("chanson.mp3", "servie");
  ServeurSurFil serveur;
  std::vector<int> inactives;
  for (int i = 0; i < n; ++i) {
    int s = connecter(serveur.port());
    ASSERT_GE(s, 0) << i;
    inactives.push_back(s);
  }
  EXPECT_TRUE(demander(serveur.port(), f.string()).ends_with("\r\n\r\nservie"));
  // The oldest idle ones gave way: no more than the cap stay open.
  int fermees = 0;
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < limite) {
    fermees = 0;
    for (int s : inactives) fermees += ferme_par_le_serveur(s);
    if (fermees >= n - 256) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_GE(fermees, n - 256);
  EXPECT_FALSE(ferme_par_le_serveur(inactives.back()));
  for (int s : inactives) ::close(s);
}

TEST(ServeurMedia, reponse_du_pont_lue_une_fois_par_les_pages_de_l_application) {
  std::mutex verrou;
  cadre::detail::ReponsesDifferees reponses;
  ServeurSurFil serveur({}, [&](std::string_view jeton) {
    std::lock_guard v(verrou);
    return reponses.retirer(jeton);
  });
  // Megabytes with characters of every UTF-8 length, which must come back byte for byte.
  std::string corps = "{\"ok\":\"";
  while (corps.size() < (3u << 20)) corps += "abc \xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \\u2028 ";
  corps += "\"}";
  std::string jeton;
  {
    std::lock_guard v(verrou);
    jeton = reponses.deposer(nullptr, cadre::detail::Possede<GBytes, g_bytes_unref>(g_bytes_new(corps.data(), corps.size())), 0);
  }
  auto lire = [&](const std::string& methode, const std::string& entetes, const std::string& j) {
    int s = connecter(serveur.port());
    envoyer(s, methode + " /" + CLE + "/__reponse/" + j + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + entetes + "\r\n");
    std::string recu;
    EXPECT_TRUE(lire_jusqu_a_la_fin(s, recu));
    ::close(s);
    return recu;
  };
  // No page's origin, another one's, a read that is not a GET: refused, and the token stays.
  for (const auto& [methode, entetes] : std::vector<std::pair<std::string, std::string>>{
           {"GET", ""}, {"GET", "Origin: https://www.example.com\r\n"}, {"GET", "Origin: app://localhost.example.com\r\n"},
           {"GET", "Origin: null\r\n"}, {"HEAD", "Origin: app://localhost\r\n"}})
    EXPECT_TRUE(lire(methode, entetes, jeton).starts_with("HTTP/1.1 403")) << methode << " " << entetes;
  const std::string lu = lire("GET", "Origin: app://localhost\r\n", jeton);
  ASSERT_TRUE(lu.starts_with("HTTP/1.1 200")) << lu.substr(0, 200);
  const auto fin_entetes = lu.find("\r\n\r\n");
  EXPECT_NE(lu.substr(0, fin_entetes).find("Access-Control-Allow-Origin: app://localhost\r\n"), std::string::npos);
  EXPECT_TRUE(lu.substr(fin_entetes + 4) == corps) << "the body differs";
  // Once only; an unknown token is no reply.
  EXPECT_TRUE(lire("GET", "Origin: app://localhost\r\n", jeton).starts_with("HTTP/1.1 404"));
  EXPECT_TRUE(lire("GET", "Origin: app://localhost\r\n", std::string(32, '0')).starts_with("HTTP/1.1 404"));
}
