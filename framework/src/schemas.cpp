// The application's schemes: `app` serves the packaged files, `asset` the local files
// (media, subtitles, pictures) with byte ranges, to the application's own pages alone.
#include <fcntl.h>
#include <gio/gunixinputstream.h>
#include <libsoup/soup.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string_view>

#include "cadre/jalons.hpp"
#include "flux_limite.hpp"
#include "interne.hpp"
#include "plage_http.hpp"

namespace cadre {

namespace {

// ORIGINE_APP without its closing slash, as a page's Origin header reads.
constexpr std::string_view ORIGINE_CORS = ORIGINE_APP.substr(0, ORIGINE_APP.size() - 1);

std::string decoder_pourcent(const char* s) {
  if (!s) return {};
  char* d = g_uri_unescape_string(s, nullptr);
  if (!d) return {};
  std::string r(d);
  g_free(d);
  return r;
}

// A local file is read across origins (the page is app://localhost, the file
// asset://asset.localhost): the page's own origin may read it, and see its range headers.
enum class Cors { aucun, application };

using Entetes = Possede<SoupMessageHeaders, soup_message_headers_unref>;

Entetes entetes_reponse() { return Entetes(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE)); }

void repondre(WebKitURISchemeRequest* requete, int statut, const char* raison, GInputStream* flux, gint64 longueur,
              std::string_view type, Entetes entetes, Cors cors) {
  auto r = posseder(webkit_uri_scheme_response_new(flux, longueur));
  webkit_uri_scheme_response_set_status(r.get(), static_cast<guint>(statut), raison);
  webkit_uri_scheme_response_set_content_type(r.get(), std::string(type).c_str());
  soup_message_headers_replace(entetes.get(), "Content-Type", std::string(type).c_str());
  if (cors == Cors::application) {
    soup_message_headers_replace(entetes.get(), "Access-Control-Allow-Origin", std::string(ORIGINE_CORS).c_str());
    soup_message_headers_replace(entetes.get(), "Access-Control-Expose-Headers",
                                 "Content-Range, Accept-Ranges, Content-Length");
    soup_message_headers_replace(entetes.get(), "Vary", "Origin");
  }
  webkit_uri_scheme_response_set_http_headers(r.get(), entetes.release());  // takes the headers
  webkit_uri_scheme_request_finish_with_response(requete, r.get());
}

void repondre_texte(WebKitURISchemeRequest* requete, int statut, const char* raison, std::string_view corps, Cors cors) {
  Possede<GBytes, g_bytes_unref> octets(g_bytes_new(corps.data(), corps.size()));
  auto flux = posseder(g_memory_input_stream_new_from_bytes(octets.get()));
  auto entetes = entetes_reponse();
  soup_message_headers_replace(entetes.get(), "Content-Length", std::to_string(corps.size()).c_str());
  repondre(requete, statut, raison, flux.get(), static_cast<gint64>(corps.size()), "text/plain; charset=utf-8",
           std::move(entetes), cors);
}

}  // namespace

FichierLocal ouvrir_fichier_local(const std::string& chemin) {
  FichierLocal f;
  if (chemin.empty() || chemin[0] != '/') return f;
  // O_NONBLOCK: a FIFO opens at once, with no writer, and is then refused as not regular.
  f.fd = ::open(chemin.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st {};
  if (f.fd < 0) {
    // Nothing is served: the look only chooses the refusal, a regular file unreadable.
    if (::stat(chemin.c_str(), &st) == 0 && S_ISREG(st.st_mode)) f.statut = 403;
    return f;
  }
  if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(f.liberer());
    return f;
  }
  ::fcntl(f.fd, F_SETFL, ::fcntl(f.fd, F_GETFL) & ~O_NONBLOCK);
  f.taille = static_cast<std::uint64_t>(st.st_size);
  f.statut = 200;
  return f;
}

std::string url_fichier_local(std::string_view chemin) {
  char* e = g_uri_escape_string(std::string(chemin).c_str(), nullptr, FALSE);
  std::string r = std::string("asset://asset.localhost/") + e;
  g_free(e);
  return r;
}

// ---------------------------------------------------------------------------------------
// Decoded packaged files

CacheDecode::~CacheDecode() {
  if (prechauffage_.joinable()) prechauffage_.join();
}

namespace {

// The page's markup, style sheets and scripts: what every load parses before its first
// paint. Pictures (the themes' wallpapers and their previews make most of the package) are
// decoded when a page asks for one and not kept: WebKit keeps what it shows.
bool texte_de_page(std::string_view cle) {
  auto type = type_mime(cle);
  return type.starts_with("text/html") || type.starts_with("text/css") || type.starts_with("text/javascript");
}

}  // namespace

void CacheDecode::prechauffer(const FournisseurRessources* ressources) {
  if (!ressources || prechauffage_.joinable()) return;
  prechauffage_ = std::thread([this, ressources] {
    ressources->iterer([&](std::string_view cle, std::span<const std::uint8_t>) {
      if (texte_de_page(cle)) obtenir(*ressources, std::string(cle));
    });
  });
}

Possede<GBytes, g_bytes_unref> CacheDecode::obtenir(const FournisseurRessources& ressources, const std::string& cle) {
  const bool garder = texte_de_page(cle);
  if (garder) {
    std::lock_guard verrou(mutex_);
    if (auto it = octets_.find(cle); it != octets_.end()) return Possede<GBytes, g_bytes_unref>(g_bytes_ref(it->second.get()));
  }
  auto corps = ressources.get(cle);
  if (!corps) return nullptr;
  if (!garder) {
    auto* tas = new std::string(std::move(*corps));
    return Possede<GBytes, g_bytes_unref>(g_bytes_new_with_free_func(
        tas->data(), tas->size(), [](gpointer d) { delete static_cast<std::string*>(d); }, tas));
  }
  Possede<GBytes, g_bytes_unref> nouveau(g_bytes_new(corps->data(), corps->size()));
  std::lock_guard verrou(mutex_);
  // When the other thread decoded it meanwhile, its copy stays and this one goes.
  auto it = octets_.emplace(cle, std::move(nouveau)).first;
  return Possede<GBytes, g_bytes_unref>(g_bytes_ref(it->second.get()));
}

// ---------------------------------------------------------------------------------------
// The schemes

namespace {

// "http(s)://" and a host with an optional port, nothing more: an origin can add a source
// to the policy but never a directive.
bool est_origine_web(std::string_view o) {
  for (std::string_view schema : {"https://", "http://"}) {
    if (!o.starts_with(schema)) continue;
    auto hote = o.substr(schema.size());
    return !hote.empty() && std::all_of(hote.begin(), hote.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
    });
  }
  return false;
}

}  // namespace

void Application::Impl::enregistrer_schemas() {
  WebKitSecurityManager* securite = webkit_web_context_get_security_manager(web.get());
  for (const char* s : {"app", "asset"}) {
    webkit_security_manager_register_uri_scheme_as_secure(securite, s);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(securite, s);
  }
  webkit_web_context_register_uri_scheme(
      web.get(), "app", [](WebKitURISchemeRequest* r, gpointer d) { static_cast<Impl*>(d)->servir_app(r); }, this, nullptr);
  webkit_web_context_register_uri_scheme(
      web.get(), "asset", [](WebKitURISchemeRequest* r, gpointer d) { static_cast<Impl*>(d)->servir_fichier(r); }, this,
      nullptr);

  demarrer_serveur_media();
  csp = "default-src 'self'; script-src 'self'";
  if (contexte.ressources)
    for (auto& h : contexte.ressources->empreintes_scripts("/index.html")) csp += " " + h;
  csp += "; style-src 'self' 'unsafe-inline'; img-src 'self' asset: data: blob: https: http:; "
         "media-src 'self' asset: data: blob:" +
         (origine_media.empty() ? std::string() : " " + origine_media) + "; font-src 'self' asset: data:; connect-src 'self' asset: app:" +
         (origine_media.empty() ? std::string() : " " + origine_media);
  for (const auto& o : options.origines_connexion)
    if (est_origine_web(o)) csp += " " + o;
  csp += "; object-src 'none'; base-uri 'self'; form-action 'none'; frame-src 'none'";
}

void Application::Impl::servir_app(WebKitURISchemeRequest* requete) {
  std::string chemin = decoder_pourcent(webkit_uri_scheme_request_get_path(requete));
  if (chemin.empty() || chemin == "/") chemin = "/index.html";
  if (jalons_actifs()) jalon("app demandé " + chemin);
  auto octets = contexte.ressources ? decodes.obtenir(*contexte.ressources, chemin) : nullptr;
  if (!octets) {
    repondre_texte(requete, 404, "Not Found", "Not Found", Cors::aucun);
    return;
  }
  auto type = type_mime(chemin);
  auto taille = g_bytes_get_size(octets.get());
  auto flux = posseder(g_memory_input_stream_new_from_bytes(octets.get()));
  auto entetes = entetes_reponse();
  soup_message_headers_replace(entetes.get(), "Content-Length", std::to_string(taille).c_str());
  soup_message_headers_replace(entetes.get(), "Cache-Control", "no-cache");
  if (type.starts_with("text/html")) soup_message_headers_replace(entetes.get(), "Content-Security-Policy", csp.c_str());
  repondre(requete, 200, "OK", flux.get(), static_cast<gint64>(taille), type, std::move(entetes), Cors::aucun);
  if (jalons_actifs()) jalon("app servi " + chemin);
}

// Local files by path, with byte ranges so that media elements can seek.
void Application::Impl::servir_fichier(WebKitURISchemeRequest* requete) {
  // Only the application's own page in one of its windows' views may read local files: an
  // outside page that a view reached would otherwise read any file the user can.
  WebKitWebView* vue = webkit_uri_scheme_request_get_web_view(requete);
  const char* page = vue && vue_de_l_application(vue) ? webkit_web_view_get_uri(vue) : nullptr;
  if (!page || !std::string_view(page).starts_with(ORIGINE_APP)) {
    repondre_texte(requete, 403, "Forbidden", "Forbidden", Cors::aucun);
    return;
  }
  std::string chemin = decoder_pourcent(webkit_uri_scheme_request_get_path(requete));
  if (chemin.size() > 1 && chemin[0] == '/' && chemin[1] == '/') chemin.erase(0, 1);
  FichierLocal fichier = ouvrir_fichier_local(chemin);
  if (fichier.statut == 404) {
    repondre_texte(requete, 404, "Not Found", "Not Found", Cors::application);
    return;
  }
  if (fichier.statut == 403) {
    repondre_texte(requete, 403, "Forbidden", "Forbidden", Cors::application);
    return;
  }
  const std::uint64_t taille = fichier.taille;
  const char* entete = nullptr;
  if (auto* h = webkit_uri_scheme_request_get_http_headers(requete)) entete = soup_message_headers_get_one(h, "Range");
  const PlageHttp plage = decider_plage(entete ? entete : "", taille);
  auto entetes = entetes_reponse();
  if (plage.genre == PlageHttp::Genre::insatisfiable) {
    soup_message_headers_replace(entetes.get(), "Content-Range", ("bytes */" + std::to_string(taille)).c_str());
    auto vide = posseder(g_memory_input_stream_new());
    repondre(requete, 416, "Range Not Satisfiable", vide.get(), 0, "text/plain", std::move(entetes), Cors::application);
    return;
  }
  const bool partiel = plage.genre == PlageHttp::Genre::partiel;
  if (plage.debut > 0) ::lseek(fichier.fd, static_cast<off_t>(plage.debut), SEEK_SET);
  auto flux = posseder(g_unix_input_stream_new(fichier.liberer(), TRUE));
  auto corps = posseder(detail::flux_limite_nouveau(G_INPUT_STREAM(flux.get()), plage.longueur));
  soup_message_headers_replace(entetes.get(), "Accept-Ranges", "bytes");
  soup_message_headers_replace(entetes.get(), "Content-Length", std::to_string(plage.longueur).c_str());
  if (partiel)
    soup_message_headers_replace(entetes.get(), "Content-Range",
                                 ("bytes " + std::to_string(plage.debut) + "-" + std::to_string(plage.fin()) + "/" +
                                  std::to_string(taille))
                                     .c_str());
  repondre(requete, partiel ? 206 : 200, partiel ? "Partial Content" : "OK", corps.get(),
           static_cast<gint64>(plage.longueur), type_mime(chemin), std::move(entetes), Cors::application);
}

}  // namespace cadre
