// Media files over loopback HTTP. The web view's media pipeline reads http(s) and blob
// addresses only, never a custom scheme, so a local file reaches an <audio>/<video>
// element through this server, with ranges, instead of as a blob of the whole file.
// It listens on 127.0.0.1 alone, on a port of the system's choice, and answers only
// requests whose path starts with the key the application's page was given.
#include <fcntl.h>
#include <libsoup/soup.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "interne.hpp"
#include "plage_http.hpp"

namespace cadre {

namespace {

// Compares in a time that does not tell how much of the key was right.
bool egaux_en_temps_constant(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char d = 0;
  for (std::size_t i = 0; i < a.size(); ++i) d |= static_cast<unsigned char>(a[i] ^ b[i]);
  return d == 0;
}

// One answer's body, handed to libsoup a piece at a time: the next piece is read when the
// previous one is written.
struct EnvoiMedia {
  static constexpr std::uint64_t morceau = 256 * 1024;
  int fd;
  std::uint64_t position, fin;
  ~EnvoiMedia() { ::close(fd); }

  void suivant(SoupServerMessage* m) {
    SoupMessageBody* corps = soup_server_message_get_response_body(m);
    if (position >= fin) {
      soup_message_body_complete(corps);
      return;
    }
    const std::size_t voulu = static_cast<std::size_t>(std::min(morceau, fin - position));
    auto* tampon = static_cast<char*>(g_malloc(voulu));
    const ssize_t lu = ::pread(fd, tampon, voulu, static_cast<off_t>(position));
    if (lu <= 0) {
      // Shortened or unreadable since the answer began: what is sent so far is all there is.
      g_free(tampon);
      position = fin;
      soup_message_body_complete(corps);
      return;
    }
    position += static_cast<std::uint64_t>(lu);
    soup_message_body_append(corps, SOUP_MEMORY_TAKE, tampon, static_cast<gsize>(lu));
  }
};

void refuser(SoupServerMessage* m, guint statut) {
  soup_server_message_set_status(m, statut, nullptr);
  soup_server_message_set_response(m, "text/plain", SOUP_MEMORY_STATIC, "", 0);
}

}  // namespace

void Application::Impl::demarrer_serveur_media() {
  serveur_media = posseder(soup_server_new("server-header", nullptr, nullptr));
  jeton_media = cle_aleatoire();
  soup_server_add_handler(
      serveur_media.get(), nullptr,
      [](SoupServer*, SoupServerMessage* m, const char*, GHashTable*, gpointer d) {
        static_cast<Impl*>(d)->servir_media(m);
      },
      this, nullptr);
  GError* erreur = nullptr;
  if (!soup_server_listen_local(serveur_media.get(), 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &erreur)) {
    g_warning("media server: %s", erreur ? erreur->message : "no port");
    g_clear_error(&erreur);
    serveur_media.reset();
    return;
  }
  GSList* uris = soup_server_get_uris(serveur_media.get());
  if (uris) {
    origine_media = "http://127.0.0.1:" + std::to_string(g_uri_get_port(static_cast<GUri*>(uris->data)));
    base_media = origine_media + "/" + jeton_media + "/";
  }
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

void Application::Impl::servir_media(SoupServerMessage* m) {
  const char* methode = soup_server_message_get_method(m);
  if (std::string_view(methode) != "HEAD" && std::string_view(methode) != "GET") return refuser(m, SOUP_STATUS_METHOD_NOT_ALLOWED);
  // "/<key>/<path>", which the server hands over decoded; the file's leading slash follows the key.
  const char* brut = g_uri_get_path(soup_server_message_get_uri(m));
  const std::string tout_chemin(brut ? brut : "");
  std::string_view chemin_brut = tout_chemin;
  if (chemin_brut.size() < jeton_media.size() + 2 ||
      !egaux_en_temps_constant(chemin_brut.substr(1, jeton_media.size()), jeton_media) ||
      chemin_brut[jeton_media.size() + 1] != '/')
    return refuser(m, SOUP_STATUS_FORBIDDEN);
  std::string chemin(chemin_brut.substr(jeton_media.size() + 1));
  const auto taille_lue = taille_fichier_local(chemin);
  if (!taille_lue) return refuser(m, SOUP_STATUS_NOT_FOUND);
  const std::uint64_t taille = *taille_lue;
  const char* entete = soup_message_headers_get_one(soup_server_message_get_request_headers(m), "Range");
  const PlageHttp plage = decider_plage(entete ? entete : "", taille);
  SoupMessageHeaders* sortie = soup_server_message_get_response_headers(m);
  soup_message_headers_replace(sortie, "Accept-Ranges", "bytes");
  soup_message_headers_replace(sortie, "Cache-Control", "no-store");
  if (plage.genre == PlageHttp::Genre::insatisfiable) {
    soup_message_headers_replace(sortie, "Content-Range", ("bytes */" + std::to_string(taille)).c_str());
    return refuser(m, SOUP_STATUS_REQUESTED_RANGE_NOT_SATISFIABLE);
  }
  const bool entete_seule = std::string_view(methode) == "HEAD" || plage.longueur == 0;
  const int fd = entete_seule ? -1 : ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
  if (!entete_seule && fd < 0) return refuser(m, SOUP_STATUS_FORBIDDEN);
  const bool partiel = plage.genre == PlageHttp::Genre::partiel;
  soup_message_headers_set_content_length(sortie, static_cast<goffset>(plage.longueur));
  soup_message_headers_set_content_type(sortie, std::string(type_mime(chemin)).c_str(), nullptr);
  if (partiel) soup_message_headers_set_content_range(sortie, static_cast<goffset>(plage.debut),
                                                      static_cast<goffset>(plage.fin()), static_cast<goffset>(taille));
  soup_server_message_set_status(m, partiel ? SOUP_STATUS_PARTIAL_CONTENT : SOUP_STATUS_OK, nullptr);
  SoupMessageBody* corps = soup_server_message_get_response_body(m);
  if (entete_seule) {
    soup_message_body_complete(corps);
    return;
  }
  // Read piece by piece as the client takes them, never mapped: a file shortened while it
  // is served only ends its answer early.
  soup_message_body_set_accumulate(corps, FALSE);
  auto* envoi = new EnvoiMedia{fd, plage.debut, plage.debut + plage.longueur};
  g_object_set_data_full(G_OBJECT(m), "vantelor-envoi-media", envoi,
                         [](gpointer e) { delete static_cast<EnvoiMedia*>(e); });
  g_signal_connect(m, "wrote-chunk", G_CALLBACK(+[](SoupServerMessage* msg, gpointer e) {
                     static_cast<EnvoiMedia*>(e)->suivant(msg);
                   }), envoi);
  envoi->suivant(m);
}

}  // namespace cadre
