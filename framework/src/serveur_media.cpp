/*
 * Serves local files and large one-time replies over HTTP on a loopback port. The constructor
 * opens the listening socket; `accepter` then records each accepted connection by its client port
 * before handing it to libsoup. A request reaches `servir`, which checks the key and passes it
 * either to `servir_reponse` or to an `EnvoiMedia` that feeds the body piece by piece. libsoup's
 * request signals mark the recorded connection busy or idle, and a timer shuts the ones idle too
 * long. All these callbacks share one `Etat` without a lock, so they rely on running in the main
 * context the server was built in.
 */
#include "serveur_media.hpp"

#include <gio/gio.h>
#include <libsoup/soup.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>

#include "cadre/ressources.hpp"
#include "interne.hpp"
#include "plage_http.hpp"

namespace cadre {

namespace {

// Compares in a time that does not tell how much of the key was right.
bool egaux_en_temps_constant(std::string_view a, std::string_view b) {
  // Past this test both views have the same length, which keeps `b[i]` in range below.
  if (a.size() != b.size()) return false;
  unsigned char d = 0;
  // The differing bits pile up in `d` and the loop has no early exit: 'a' against 'b' gives 3, and
  // `d` stays nonzero to the end wherever that byte stands.
  for (std::size_t i = 0; i < a.size(); ++i) d |= static_cast<unsigned char>(a[i] ^ b[i]);
  return d == 0;
}

// Gives an empty body but leaves the other headers already set on the message, so a caller can add
// Content-Range or the cross-origin headers first.
void refuser(SoupServerMessage* m, guint statut) {
  soup_server_message_set_status(m, statut, nullptr);
  soup_server_message_set_response(m, "text/plain", SOUP_MEMORY_STATIC, "", 0);
}

// The client's port, which tells the connections apart (all come from 127.0.0.1).
guint16 port_distant(GSocketAddress* adresse) {
  return adresse && G_IS_INET_SOCKET_ADDRESS(adresse) ? g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(adresse))
                                                      : 0;
}

}  // namespace

// Callbacks receive this object as a raw pointer, so it must keep its address and outlive the
// signals and sources tied to it.
struct ServeurMedia::Etat {
  // One accepted connection, for as long as libsoup keeps it (a weak reference tells when
  // it lets it go).
  struct Connexion {
    // The weak-reference callback receives only the `Connexion`, and finds its way back to the map
    // through this.
    Etat* etat;
    // Not a counted reference: holding one would keep the stream alive and `lachee` would never
    // run.
    GSocketConnection* flux;
    guint16 port;
    // In microseconds of the monotonic clock, so a change of the system's time closes nothing.
    gint64 depuis;         // opened, or its last answer ended
    bool occupee = false;  // a complete request is being answered
    bool fermee = false;   // shut down, libsoup not yet done with it
  };

  std::string jeton;
  ReglagesServeurMedia reglages;
  std::string origine, base;
  Possede<SoupServer> soup;
  Possede<GSocketService> service;
  // Also holds connections already shut down, until libsoup lets them go. The weak references
  // point at the `Connexion` objects, whose addresses stay put behind the unique_ptr.
  std::map<guint16, std::unique_ptr<Connexion>> connexions;
  GMainContext* contexte = nullptr;
  guint minuterie = 0;

  // Both directions: libsoup reads the end and lets the connection go; a client waiting
  // for the rest of an answer sees it cut instead of waiting for ever.
  static void fermer(Connexion& c) {
    // The entry stays in the map after this; only the flag changes, and `lachee` removes it later.
    // Callers may therefore call this while iterating over `connexions`.
    if (c.fermee) return;
    c.fermee = true;
    g_socket_shutdown(g_socket_connection_get_socket(c.flux), TRUE, TRUE, nullptr);
  }

  // May return null, when the connection was already forgotten, so each caller tests the result.
  Connexion* trouver(SoupServerMessage* m) {
    auto it = connexions.find(port_distant(soup_server_message_get_remote_address(m)));
    return it == connexions.end() ? nullptr : it->second.get();
  }

  // A connection that is shut but still held by libsoup takes up no place under the limit.
  std::size_t ouvertes() const {
    return static_cast<std::size_t>(
        std::count_if(connexions.begin(), connexions.end(), [](const auto& p) { return !p.second->fermee; }));
  }

  void oublier(Connexion* c) {
    // The port may have passed to a newer connection, so the entry is erased only if it is still
    // this very object. After the erase `c` is dangling. The timer goes with the last connection
    // and `accepter` starts it again.
    auto it = connexions.find(c->port);
    if (it != connexions.end() && it->second.get() == c) connexions.erase(it);
    if (connexions.empty() && minuterie) {
      retirer_minuterie();
    }
  }

  void retirer_minuterie() {
    // g_source_remove looks only in the default main context, hence the search in `contexte`,
    // where the timer was attached.
    if (GSource* source = minuterie ? g_main_context_find_source_by_id(contexte, minuterie) : nullptr)
      g_source_destroy(source);
    minuterie = 0;
  }

  // Makes room, records the connection, then hands it over. The record has to come first, because
  // the request signals look it up by port.
  void accepter(GSocketConnection* flux) {
    if (ouvertes() >= reglages.connexions_max) {
      Connexion* ancienne = nullptr;
      // Chooses the idle connection with the smallest `depuis`: with a limit of 2 and connections
      // idle since 10 and 40, the one of 10 goes. Busy ones are passed over, and if all are busy
      // the newcomer is closed instead.
      for (auto& [port, c] : connexions)
        if (!c->fermee && !c->occupee && (!ancienne || c->depuis < ancienne->depuis)) ancienne = c.get();
      if (!ancienne) {
        g_io_stream_close(G_IO_STREAM(flux), nullptr, nullptr);
        return;
      }
      fermer(*ancienne);
    }
    GSocketAddress* locale = g_socket_connection_get_local_address(flux, nullptr);
    GSocketAddress* distante = g_socket_connection_get_remote_address(flux, nullptr);
    const guint16 port = port_distant(distante);
    // A port still held by a connection libsoup has not let go of yet: that one is over.
    if (auto it = connexions.find(port); it != connexions.end()) {
      // Without this, the old stream's end would call `lachee` with a `Connexion` already freed by
      // the erase.
      g_object_weak_unref(G_OBJECT(it->second->flux), &Etat::lachee, it->second.get());
      connexions.erase(it);
    }
    // The clock starts at the opening, so a client that never sends a request is timed from here.
    auto c = std::make_unique<Connexion>(Connexion{this, flux, port, g_get_monotonic_time()});
    g_object_weak_ref(G_OBJECT(flux), &Etat::lachee, c.get());
    connexions[port] = std::move(c);
    if (!minuterie) {
      // A tenth of the delay, but 50 ms at least: 30000 gives a check every 3000 ms, 200 gives one
      // every 50 ms. A connection can outlive its delay by about one such step.
      const guint pas = std::max(50u, reglages.delai_inactivite_ms / 10);
      // In the context the server was made in, which a test's thread has of its own.
      GSource* source = g_timeout_source_new(pas);
      g_source_set_callback(source, &Etat::verifier, this, nullptr);
      minuterie = g_source_attach(source, contexte);
      // The context now holds its own reference to the source.
      g_source_unref(source);
    }
    soup_server_accept_iostream(soup.get(), G_IO_STREAM(flux), locale, distante, nullptr);
    if (locale) g_object_unref(locale);
    if (distante) g_object_unref(distante);
  }

  // Runs while the stream is being disposed of, so only the stored port is used here, never
  // `flux`.
  static void lachee(gpointer d, GObject*) {
    auto* c = static_cast<Connexion*>(d);
    c->etat->oublier(c);
  }

  static gboolean verifier(gpointer d) {
    auto* e = static_cast<Etat*>(d);
    // The delay goes from milliseconds to microseconds, 30000 becoming 30000000; the cast comes
    // first so that the product is computed in 64 bits.
    const gint64 limite = g_get_monotonic_time() - static_cast<gint64>(e->reglages.delai_inactivite_ms) * 1000;
    for (auto& [port, c] : e->connexions)
      if (!c->occupee && c->depuis <= limite) fermer(*c);
    return G_SOURCE_CONTINUE;
  }

  void servir(SoupServerMessage* m);
  void servir_reponse(SoupServerMessage* m, std::string_view jeton_reponse);
  Reponses reponses;
};

namespace {

// One answer's body, handed to libsoup a piece at a time: the next piece is read when the
// previous one is written.
struct EnvoiMedia {
  static constexpr std::uint64_t morceau = 256 * 1024;
  ServeurMedia::Etat* etat;
  int fd;
  // `fin` is one past the last byte to send.
  std::uint64_t position, fin;
  ~EnvoiMedia() { ::close(fd); }

  // Adds one piece, or completes the body once all is sent. `servir` makes the first call and each
  // written chunk brings the next: 600 KiB go out as 256, 256 and 88, and a fourth call completes.
  void suivant(SoupServerMessage* m) {
    SoupMessageBody* corps = soup_server_message_get_response_body(m);
    if (position >= fin) {
      soup_message_body_complete(corps);
      return;
    }
    const std::size_t voulu = static_cast<std::size_t>(std::min(morceau, fin - position));
    auto* tampon = static_cast<char*>(g_malloc(voulu));
    // A read shorter than asked is no error: `position` moves by what was read and the next call
    // goes on from there.
    const ssize_t lu = ::pread(fd, tampon, voulu, static_cast<off_t>(position));
    if (lu <= 0) {
      // Shortened or unreadable since the answer began: the length announced will not come,
      // so the connection ends rather than leave the client waiting for it.
      g_free(tampon);
      // Any later call now stops at the first test instead of reading again.
      position = fin;
      if (auto* c = etat->trouver(m)) ServeurMedia::Etat::fermer(*c);
      soup_message_body_complete(corps);
      return;
    }
    position += static_cast<std::uint64_t>(lu);
    // The body takes over the buffer and frees it, so it must not be freed here.
    soup_message_body_append(corps, SOUP_MEMORY_TAKE, tampon, static_cast<gsize>(lu));
  }
};

}  // namespace

void ServeurMedia::Etat::servir(SoupServerMessage* m) {
  const char* methode = soup_server_message_get_method(m);
  if (std::string_view(methode) != "HEAD" && std::string_view(methode) != "GET") return refuser(m, SOUP_STATUS_METHOD_NOT_ALLOWED);
  // "/<key>/<path>", which the server hands over decoded; the file's leading slash follows the key.
  const char* brut = g_uri_get_path(soup_server_message_get_uri(m));
  const std::string tout_chemin(brut ? brut : "");
  std::string_view chemin_brut = tout_chemin;
  // The 2 counts the slashes around the key, and the size test keeps the indexing in range. With
  // the key "abc", "/abc/x" passes and leaves "/x" as the path.
  if (chemin_brut.size() < jeton.size() + 2 || !egaux_en_temps_constant(chemin_brut.substr(1, jeton.size()), jeton) ||
      chemin_brut[jeton.size() + 1] != '/')
    return refuser(m, SOUP_STATUS_FORBIDDEN);
  std::string chemin(chemin_brut.substr(jeton.size() + 1));
  if (chemin.starts_with(CHEMIN_REPONSES)) return servir_reponse(m, std::string_view(chemin).substr(CHEMIN_REPONSES.size()));
  FichierLocal fichier = ouvrir_fichier_local(chemin);
  if (fichier.fd < 0) return refuser(m, fichier.statut == 403 ? SOUP_STATUS_FORBIDDEN : SOUP_STATUS_NOT_FOUND);
  const std::uint64_t taille = fichier.taille;
  // From here this function owns the descriptor: every way out closes it or gives it to
  // `EnvoiMedia`.
  const int fd = fichier.liberer();
  const char* entete = soup_message_headers_get_one(soup_server_message_get_request_headers(m), "Range");
  const PlageHttp plage = decider_plage(entete ? entete : "", taille);
  SoupMessageHeaders* sortie = soup_server_message_get_response_headers(m);
  soup_message_headers_replace(sortie, "Accept-Ranges", "bytes");
  soup_message_headers_replace(sortie, "Cache-Control", "no-store");
  if (plage.genre == PlageHttp::Genre::insatisfiable) {
    ::close(fd);
    soup_message_headers_replace(sortie, "Content-Range", ("bytes */" + std::to_string(taille)).c_str());
    return refuser(m, SOUP_STATUS_REQUESTED_RANGE_NOT_SATISFIABLE);
  }
  // HEAD and an empty range get the same headers as a full answer, length included, but no body.
  const bool entete_seule = std::string_view(methode) == "HEAD" || plage.longueur == 0;
  const bool partiel = plage.genre == PlageHttp::Genre::partiel;
  soup_message_headers_set_content_length(sortie, static_cast<goffset>(plage.longueur));
  soup_message_headers_set_content_type(sortie, std::string(type_mime(chemin)).c_str(), nullptr);
  if (partiel) soup_message_headers_set_content_range(sortie, static_cast<goffset>(plage.debut),
                                                      static_cast<goffset>(plage.fin()), static_cast<goffset>(taille));
  soup_server_message_set_status(m, partiel ? SOUP_STATUS_PARTIAL_CONTENT : SOUP_STATUS_OK, nullptr);
  SoupMessageBody* corps = soup_server_message_get_response_body(m);
  if (entete_seule) {
    ::close(fd);
    soup_message_body_complete(corps);
    return;
  }
  // Read piece by piece as the client takes them, never mapped: a file shortened while it
  // is served only ends its answer early.
  soup_message_body_set_accumulate(corps, FALSE);
  auto* envoi = new EnvoiMedia{this, fd, plage.debut, plage.debut + plage.longueur};
  // The message now owns `envoi`, and so the descriptor: both go with it, whether the answer was
  // finished or aborted.
  g_object_set_data_full(G_OBJECT(m), "vantelor-envoi-media", envoi,
                         [](gpointer e) { delete static_cast<EnvoiMedia*>(e); });
  g_signal_connect(m, "wrote-chunk", G_CALLBACK(+[](SoupServerMessage* msg, gpointer e) {
                     static_cast<EnvoiMedia*>(e)->suivant(msg);
                   }), envoi);
  // "wrote-chunk" comes only after a chunk is written, so the first one has to be put in by hand.
  envoi->suivant(m);
}

// Origin and method are checked before `reponses` is called, so a refused request does not use up
// the token. The expected origin is `ORIGINE_APP` less its last character.
void ServeurMedia::Etat::servir_reponse(SoupServerMessage* m, std::string_view jeton_reponse) {
  // The Origin a page's read carries, which no page of another origin can write.
  static const std::string origine_app(ORIGINE_APP.substr(0, ORIGINE_APP.size() - 1));
  const char* origine = soup_message_headers_get_one(soup_server_message_get_request_headers(m), "Origin");
  if (std::string_view(soup_server_message_get_method(m)) != "GET" || !origine || origine != origine_app)
    return refuser(m, SOUP_STATUS_FORBIDDEN);
  // The page sees its status, a spent token's too.
  SoupMessageHeaders* sortie = soup_server_message_get_response_headers(m);
  soup_message_headers_replace(sortie, "Cache-Control", "no-store");
  soup_message_headers_replace(sortie, "Access-Control-Allow-Origin", origine_app.c_str());
  soup_message_headers_replace(sortie, "Vary", "Origin");
  // With no callback set, the answer is the same as for an unknown token.
  auto octets = reponses ? reponses(jeton_reponse) : nullptr;
  if (!octets) return refuser(m, SOUP_STATUS_NOT_FOUND);
  soup_message_headers_set_content_type(sortie, "application/json", nullptr);
  soup_message_headers_set_content_length(sortie, static_cast<goffset>(g_bytes_get_size(octets.get())));
  soup_server_message_set_status(m, SOUP_STATUS_OK, nullptr);
  SoupMessageBody* corps = soup_server_message_get_response_body(m);
  // The body keeps its own reference to the bytes, so `octets` can go out of scope.
  soup_message_body_append_bytes(corps, octets.get());
  soup_message_body_complete(corps);
}

void ServeurMedia::servir_reponses(Reponses r) { etat_->reponses = std::move(r); }

// Does not throw when listening fails: `origine` and `base` stay empty and `demarre` returns
// false. The service starts last, once the handlers that will receive its connections are in
// place.
ServeurMedia::ServeurMedia(std::string jeton, ReglagesServeurMedia reglages) : etat_(std::make_unique<Etat>()) {
  Etat& e = *etat_;
  e.jeton = std::move(jeton);
  e.reglages = reglages;
  e.contexte = g_main_context_ref_thread_default();
  e.soup = posseder(soup_server_new("server-header", nullptr, nullptr));
  soup_server_add_handler(
      e.soup.get(), nullptr,
      [](SoupServer*, SoupServerMessage* m, const char*, GHashTable*, gpointer d) { static_cast<Etat*>(d)->servir(m); },
      &e, nullptr);
  // Emitted once a request has been read in full. A client that sends half a request therefore
  // stays idle and is timed out.
  g_signal_connect(e.soup.get(), "request-read", G_CALLBACK(+[](SoupServer*, SoupServerMessage* m, gpointer d) {
                     if (auto* c = static_cast<Etat*>(d)->trouver(m)) c->occupee = true;
                   }), &e);
  // Serves both endings, finished and aborted. Restarting the clock gives a kept-alive connection
  // a full delay after its last answer.
  auto fini = +[](SoupServer*, SoupServerMessage* m, gpointer d) {
    if (auto* c = static_cast<Etat*>(d)->trouver(m)) {
      c->occupee = false;
      c->depuis = g_get_monotonic_time();
    }
  };
  g_signal_connect(e.soup.get(), "request-finished", G_CALLBACK(fini), &e);
  g_signal_connect(e.soup.get(), "request-aborted", G_CALLBACK(fini), &e);

  // The connections are accepted here and handed to libsoup, so that they can be counted
  // and closed.
  e.service = posseder(g_socket_service_new());
  GSocketListener* ecoute = G_SOCKET_LISTENER(e.service.get());
  g_socket_listener_set_backlog(ecoute, static_cast<int>(std::min<std::size_t>(reglages.connexions_max, 1024)));
  auto* boucle = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  // Port 0 lets the system choose; the port it took comes back in `effective`.
  auto* adresse = g_inet_socket_address_new(boucle, 0);
  g_object_unref(boucle);
  GSocketAddress* effective = nullptr;
  GError* erreur = nullptr;
  const bool ecoute_ok = g_socket_listener_add_address(ecoute, adresse, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP,
                                                       nullptr, &effective, &erreur);
  g_object_unref(adresse);
  if (!ecoute_ok) {
    g_warning("media server: %s", erreur ? erreur->message : "no port");
    g_clear_error(&erreur);
    e.service.reset();
    return;
  }
  e.origine = "http://127.0.0.1:" + std::to_string(port_distant(effective));
  e.base = e.origine + "/" + e.jeton + "/";
  g_object_unref(effective);
  g_signal_connect(e.service.get(), "incoming",
                   G_CALLBACK(+[](GSocketService*, GSocketConnection* flux, GObject*, gpointer d) -> gboolean {
                     static_cast<Etat*>(d)->accepter(flux);
                     return TRUE;
                   }),
                   &e);
  g_socket_service_start(e.service.get());
}

// The order matters. New connections and the timer stop first, since both use `Etat`. The weak
// references go before the map is cleared, or freeing the server would call `lachee` on freed
// entries. The context is released last because removing the timer needs it.
ServeurMedia::~ServeurMedia() {
  Etat& e = *etat_;
  if (e.service) {
    g_socket_service_stop(e.service.get());
    g_socket_listener_close(G_SOCKET_LISTENER(e.service.get()));
  }
  e.retirer_minuterie();
  for (auto& [port, c] : e.connexions) g_object_weak_unref(G_OBJECT(c->flux), &Etat::lachee, c.get());
  e.connexions.clear();
  e.soup.reset();
  g_main_context_unref(e.contexte);
}

// `origine` is filled only after listening succeeded, so it doubles as the flag.
bool ServeurMedia::demarre() const { return !etat_->origine.empty(); }
const std::string& ServeurMedia::origine() const { return etat_->origine; }
const std::string& ServeurMedia::base() const { return etat_->base; }

void Application::Impl::demarrer_serveur_media() {
  jeton_media = cle_aleatoire();
  serveur_media = std::make_unique<ServeurMedia>(jeton_media);
  origine_media = serveur_media->origine();
  base_media = serveur_media->base();
  // The callback holds `this`, so the server must not outlive the `Impl`.
  serveur_media->servir_reponses([this](std::string_view jeton) { return reponses_differees.retirer(jeton); });
}

}  // namespace cadre
