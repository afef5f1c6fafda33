/*
 * Runs one blocking HTTP exchange over libsoup, follows redirects itself and gathers the body in
 * memory. executer_requete checks the address and headers, gives the session its own main context,
 * then starts a Veilleur, whose thread cancels the GIO calls when the caller's flag rises or a
 * limit passes. The exchange reports its progress to the Veilleur under a mutex, and echouer asks
 * it why it cancelled so that the error names the limit. The Veilleur is declared after the
 * context and the session, so its thread is joined before they are released.
 */
#include "cadre/transfert.hpp"

#include <libsoup/soup.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "plugins/commun.hpp"

namespace cadre::plugins {

namespace {

using Horloge = std::chrono::steady_clock;

struct LibererObjet {
  void operator()(gpointer p) const { g_object_unref(p); }
};
// Holds one reference and drops it at the end, so it must be given a reference of its own, not a
// borrowed pointer.
template <typename T>
using Objet = std::unique_ptr<T, LibererObjet>;

struct LibererUri {
  void operator()(GUri* u) const { g_uri_unref(u); }
};
using Uri = std::unique_ptr<GUri, LibererUri>;

Uri lire_uri(const std::string& url) { return Uri(g_uri_parse(url.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr)); }

std::string texte_uri(GUri* u) {
  char* s = g_uri_to_string(u);
  std::string t = s ? s : "";
  g_free(s);
  return t;
}

// Empty when the address does not parse or has no host. An IPv6 host comes without its brackets,
// hence the "::1" in est_adresse_bouclage.
std::string hote(const std::string& url) {
  auto u = lire_uri(url);
  const char* h = u ? g_uri_get_host(u.get()) : nullptr;
  return h ? h : "";
}

// With https_seulement, plain http passes only for the loopback hosts. Redirect targets go through
// this same test.
bool schema_permis(const std::string& url, bool https_seulement) {
  auto u = lire_uri(url);
  if (!u) return false;
  std::string schema = g_uri_get_scheme(u.get());
  return schema == "https" || (schema == "http" && (!https_seulement || est_adresse_bouclage(url)));
}

bool meme_nom(const std::string& a, const char* b) { return g_ascii_strcasecmp(a.c_str(), b) == 0; }

// The session and its sockets belong to a context of this thread's own, whichever thread
// runs the exchange: nothing of it lands on the main loop's.
class ContexteFil {
 public:
  // Must be built before the session, which attaches to the thread's default context when it is
  // created, and destroyed on the same thread, since the push and the pop have to pair up.
  ContexteFil() : contexte_(g_main_context_new()) { g_main_context_push_thread_default(contexte_); }
  ~ContexteFil() {
    g_main_context_pop_thread_default(contexte_);
    g_main_context_unref(contexte_);
  }
  ContexteFil(const ContexteFil&) = delete;
  ContexteFil& operator=(const ContexteFil&) = delete;

 private:
  GMainContext* contexte_;
};

// GIO's blocking calls end early only through their GCancellable: this thread cancels it
// when the caller's flag rises or a limit passes. It wakes every 50 ms while the exchange
// lasts, and never after it.
class Veilleur {
 public:
  // A connection limit of 0 or less becomes 300000 ms, whereas 0 for the total or the slowness
  // limit turns that limit off.
  Veilleur(const RequeteHttp& r, const std::atomic<bool>* annule)
      : annulable_(g_cancellable_new()),
        annule_(annule),
        debut_(Horloge::now()),
        total_ms_(r.delai_total_ms),
        connexion_ms_(r.delai_connexion_ms > 0 ? r.delai_connexion_ms : 300000),
        lenteur_ms_(r.lenteur_ms) {
    nouvelle_connexion();
    // Started once the times are set, so veiller never measures from an unset point.
    fil_ = std::thread([this] { veiller(); });
  }
  ~Veilleur() {
    {
      std::lock_guard l(verrou_);
      // Set under the lock so that the watcher cannot miss it between testing and sleeping; the
      // notification then spares the join a wait of up to 50 ms.
      fini_ = true;
    }
    reveil_.notify_all();
    fil_.join();
  }
  Veilleur(const Veilleur&) = delete;
  Veilleur& operator=(const Veilleur&) = delete;

  GCancellable* annulable() const { return annulable_.get(); }
  // Each hop of a redirect may open a connection of its own: its limit starts again.
  void nouvelle_connexion() {
    std::lock_guard l(verrou_);
    connecte_ = false;
    // The slowness limit restarts with each hop too, while debut_ is left alone: the total limit
    // spans all the redirects.
    depuis_connexion_ = dernier_octet_ = Horloge::now();
  }
  void connecte() {
    std::lock_guard l(verrou_);
    connecte_ = true;
    dernier_octet_ = Horloge::now();
  }
  void octets_recus() {
    std::lock_guard l(verrou_);
    dernier_octet_ = Horloge::now();
  }
  // Why this ended the exchange; empty when it did not.
  std::string raison() {
    std::lock_guard l(verrou_);
    return raison_;
  }

 private:
  // Holds the lock except while it sleeps. wait_for returns true only when fini_ is set, so each
  // timeout leads to one round of tests.
  void veiller() {
    std::unique_lock l(verrou_);
    while (!reveil_.wait_for(l, std::chrono::milliseconds(50), [this] { return fini_; })) {
      const auto maintenant = Horloge::now();
      auto ecoule = [&](Horloge::time_point t) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(maintenant - t).count();
      };
      // The order picks the reason when several apply, with the caller's cancellation first. The
      // slowness limit also runs before the connection is made: at 5000 ms it ends a stalled
      // connection long before the default 300000.
      if (annule_ && annule_->load())
        raison_ = "Request cancelled";
      else if (total_ms_ > 0 && ecoule(debut_) >= total_ms_)
        raison_ = "Operation timed out after " + std::to_string(total_ms_) + " milliseconds";
      else if (!connecte_ && ecoule(depuis_connexion_) >= connexion_ms_)
        raison_ = "Connection timed out after " + std::to_string(connexion_ms_) + " milliseconds";
      else if (lenteur_ms_ > 0 && ecoule(dernier_octet_) >= lenteur_ms_)
        raison_ = "Operation too slow: nothing received for " + std::to_string(lenteur_ms_) + " milliseconds";
      if (!raison_.empty()) {
        // raison_ is set before the cancellation, under the lock, so echouer finds it once the
        // blocked call returns.
        g_cancellable_cancel(annulable_.get());
        return;
      }
    }
  }

  Objet<GCancellable> annulable_;
  // Borrowed from the caller and possibly null; the flag must outlive the exchange.
  const std::atomic<bool>* annule_;
  const Horloge::time_point debut_;
  const long total_ms_, connexion_ms_, lenteur_ms_;
  std::mutex verrou_;
  std::condition_variable reveil_;
  bool fini_ = false;
  bool connecte_ = false;
  Horloge::time_point depuis_connexion_, dernier_octet_;
  std::string raison_;
  std::thread fil_;
};

// Takes ownership of e. GIO would only say that the operation was cancelled, so the watcher's
// reason replaces its text when there is one.
[[noreturn]] void echouer(GError* e, Veilleur& veilleur, const SuiviTransfert& suivi) {
  std::string texte = e ? e->message : "unknown error";
  if (e) g_error_free(e);
  if (suivi.annule && suivi.annule->load()) throw EchecPlugin("Request cancelled");
  if (auto raison = veilleur.raison(); !raison.empty()) texte = raison;
  throw EchecPlugin("error sending request: " + texte);
}

void retirer(std::vector<std::pair<std::string, std::string>>& en_tetes, std::initializer_list<const char*> noms) {
  std::erase_if(en_tetes, [&](const auto& h) {
    for (const char* n : noms)
      if (meme_nom(h.first, n)) return true;
    return false;
  });
}

}  // namespace

// Uses the largest unit that divides the limit exactly: 2097152 gives "2 Mio", 10240 gives "10
// Kio", 1536 gives "1536 octets".
std::string texte_corps_trop_gros(std::uint64_t limite) {
  constexpr std::uint64_t MIO = 1 << 20, KIO = 1 << 10;
  std::string taille = limite % MIO == 0   ? std::to_string(limite / MIO) + " Mio"
                       : limite % KIO == 0 ? std::to_string(limite / KIO) + " Kio"
                                           : std::to_string(limite) + " octets";
  return "Reponse trop volumineuse (plus de " + taille + ")";
}

// Compares the host's text and resolves no name, so another name that points to this machine does
// not count.
bool est_adresse_bouclage(const std::string& url) {
  const std::string h = hote(url);
  return h == "127.0.0.1" || h == "::1" || meme_nom(h, "localhost");
}

ReponseHttp executer_requete(const RequeteHttp& r, const SuiviTransfert& suivi) {
  if (!schema_permis(r.url, r.https_seulement)) throw EchecPlugin("url scheme not allowed: " + r.url);
  for (auto& [k, v] : r.en_tetes) {
    // A line break in a header would start another header.
    if (k.empty() || k.find_first_of("\r\n: \t") != std::string::npos || v.find_first_of("\r\n") != std::string::npos)
      throw EchecPlugin("invalid header: " + k);
  }

  ContexteFil contexte;
  // No I/O timeout of libsoup's own: the limits are the request's, kept by the watcher.
  Objet<SoupSession> session(soup_session_new_with_options("timeout", 0u, nullptr));
  if (!soup_session_has_feature(session.get(), SOUP_TYPE_CONTENT_DECODER))
    soup_session_add_feature_by_type(session.get(), SOUP_TYPE_CONTENT_DECODER);
  Veilleur veilleur(r, suivi.annule);

  // Working copies: a redirect may change all four, and r is constant.
  std::string url = r.url, methode = r.methode;
  auto en_tetes = r.en_tetes;
  auto corps = r.corps;
  for (long sauts = 0;; ++sauts) {
    Objet<SoupMessage> m(soup_message_new(methode.c_str(), url.c_str()));
    if (!m) throw EchecPlugin("invalid url: " + url);
    // libsoup must not follow redirects by itself, or the checks on scheme and credentials below
    // would be bypassed.
    soup_message_add_flags(m.get(), SOUP_MESSAGE_NO_REDIRECT);
    SoupMessageHeaders* demande = soup_message_get_request_headers(m.get());
    bool agent = false;
    for (auto& [k, v] : en_tetes) {
      soup_message_headers_append(demande, k.c_str(), v.c_str());
      agent = agent || meme_nom(k, "User-Agent");
    }
    if (!agent && !r.agent_utilisateur.empty())
      soup_message_headers_append(demande, "User-Agent", r.agent_utilisateur.c_str());
    if (corps) {
      // g_bytes_new copies the body, and corps stays intact because a 307 or 308 sends it again.
      // The null content type leaves the caller's Content-Type header as it is.
      GBytes* octets = g_bytes_new(corps->data(), corps->size());
      soup_message_set_request_body_from_bytes(m.get(), nullptr, octets);
      g_bytes_unref(octets);
    }
    auto connecte = +[](SoupMessage*, gpointer v) { static_cast<Veilleur*>(v)->connecte(); };
    // Request headers that have gone out prove the connection is up, which ends the connection
    // limit. The message dies before the watcher, so the raw pointer stays valid.
    g_signal_connect(m.get(), "wrote-headers", G_CALLBACK(connecte), &veilleur);

    veilleur.nouvelle_connexion();
    GError* e = nullptr;
    Objet<GInputStream> flux(soup_session_send(session.get(), m.get(), veilleur.annulable(), &e));
    if (!flux) echouer(e, veilleur, suivi);
    veilleur.octets_recus();
    const long statut = soup_message_get_status(m.get());
    SoupMessageHeaders* entetes_reponse = soup_message_get_response_headers(m.get());
    const char* lieu = soup_message_headers_get_one(entetes_reponse, "Location");
    const bool redirection = statut == 301 || statut == 302 || statut == 303 || statut == 307 || statut == 308;
    // With redirections_max at 0, or without a Location, the redirect itself is returned as the
    // answer.
    if (redirection && lieu && r.redirections_max > 0) {
      // sauts counts the redirects already followed: with a maximum of 3, the fourth one throws.
      if (sauts >= r.redirections_max)
        throw EchecPlugin("error sending request: Maximum (" + std::to_string(r.redirections_max) + ") redirects followed");
      // Location may be relative, so it is resolved against the address just requested.
      Uri suivante(g_uri_parse_relative(soup_message_get_uri(m.get()), lieu, static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr));
      if (!suivante) throw EchecPlugin("error sending request: invalid redirect location: " + std::string(lieu));
      std::string prochaine = texte_uri(suivante.get());
      if (!schema_permis(prochaine, r.https_seulement))
        throw EchecPlugin("error sending request: redirect to a scheme not allowed: " + prochaine);
      // Credentials given for one host are not handed to another.
      if (!meme_nom(hote(prochaine), hote(url).c_str())) retirer(en_tetes, {"Authorization", "Cookie"});
      // 303 turns everything but HEAD into GET; 301 and 302 do so only for POST, so a PUT stays a
      // PUT. 307 and 308 keep the method and body.
      if ((statut == 303 && methode != "HEAD") || ((statut == 301 || statut == 302) && methode == "POST")) {
        methode = "GET";
        corps.reset();
        retirer(en_tetes, {"Content-Type", "Content-Length"});
      }
      // Closing skips what is left of the redirect's body: the limits hold over that too.
      g_input_stream_close(flux.get(), veilleur.annulable(), nullptr);
      url = std::move(prochaine);
      continue;
    }

    ReponseHttp reponse;
    reponse.statut = statut;
    const char* phrase = soup_message_get_reason_phrase(m.get());
    reponse.texte_statut = phrase ? phrase : "";
    reponse.url = texte_uri(soup_message_get_uri(m.get()));
    soup_message_headers_foreach(
        entetes_reponse,
        +[](const char* nom, const char* valeur, gpointer v) {
          static_cast<ReponseHttp*>(v)->en_tetes.emplace_back(nom, valeur);
        },
        &reponse);
    // Stays empty when the answer announces no length, as with chunked encoding.
    std::optional<std::uint64_t> longueur;
    if (soup_message_headers_get_encoding(entetes_reponse) == SOUP_ENCODING_CONTENT_LENGTH)
      longueur = static_cast<std::uint64_t>(soup_message_headers_get_content_length(entetes_reponse));
    // An announced length says nothing of a compressed body's decoded size (that one is
    // counted as it comes), nor of a HEAD's absent body.
    const bool code = soup_message_headers_get_one(entetes_reponse, "Content-Encoding") != nullptr;
    if (r.corps_max > 0 && longueur && *longueur > r.corps_max && !code && methode != "HEAD")
      throw EchecPlugin(texte_corps_trop_gros(r.corps_max));

    bool debut_signale = false;
    std::string tampon(64 * 1024, '\0');
    for (;;) {
      gssize n = g_input_stream_read(flux.get(), tampon.data(), tampon.size(), veilleur.annulable(), &e);
      if (n < 0) echouer(e, veilleur, suivi);
      if (n == 0) break;
      veilleur.octets_recus();
      // Bytes may keep arriving between two wakes of the watcher, so the flag is also read after
      // each block.
      if (suivi.annule && suivi.annule->load()) throw EchecPlugin("Request cancelled");
      if (!debut_signale) {
        debut_signale = true;
        if (suivi.debut) suivi.debut(longueur);
      }
      // Tested before appending, so the body never exceeds the limit. With a limit of 100000 and
      // 65536 bytes held, 34464 more fit and 34465 throw.
      if (r.corps_max > 0 && reponse.corps.size() + static_cast<std::uint64_t>(n) > r.corps_max)
        throw EchecPlugin(texte_corps_trop_gros(r.corps_max));
      reponse.corps.append(tampon.data(), static_cast<std::size_t>(n));
      if (suivi.morceau) suivi.morceau(static_cast<std::size_t>(n));
    }
    g_input_stream_close(flux.get(), veilleur.annulable(), nullptr);
    // A cancellation that comes after the last byte still wins over a complete answer.
    if (suivi.annule && suivi.annule->load()) throw EchecPlugin("Request cancelled");
    // Reached when no byte came, so the size passed is 0: a completed exchange calls debut once,
    // even for an empty body.
    if (!debut_signale && suivi.debut) suivi.debut(reponse.corps.size());
    return reponse;
  }
}

}  // namespace cadre::plugins
