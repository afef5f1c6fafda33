#include "cadre/application.hpp"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <sys/stat.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <charconv>
#include <cstring>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>
#include <utility>

#include "SCRIPT_NOYAU.hpp"
#include "flux_limite.hpp"
#include "message_pont.hpp"

namespace cadre {

namespace {

constexpr std::string_view ORIGINE_APP = "app://localhost/";
Application* g_courante = nullptr;

std::string texte_json(std::string_view s) { return nlohmann::json(std::string(s)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

std::string cle_aleatoire() {
  std::random_device rd;
  std::string cle;
  static constexpr char HEX[] = "0123456789abcdef";
  for (int i = 0; i < 32; ++i) cle += HEX[rd() % 16];
  return cle;
}

std::string remplacer(std::string texte, std::string_view motif, std::string_view par) {
  for (auto pos = texte.find(motif); pos != std::string::npos; pos = texte.find(motif, pos + par.size()))
    texte.replace(pos, motif.size(), par);
  return texte;
}

std::string decoder_pourcent(const char* s) {
  if (!s) return {};
  char* d = g_uri_unescape_string(s, nullptr);
  if (!d) return {};
  std::string r(d);
  g_free(d);
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Main-thread helper

void sur_thread_principal(std::function<void()> f) {
  auto* boite = new std::function<void()>(std::move(f));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer d) -> gboolean {
        (*static_cast<std::function<void()>*>(d))();
        return G_SOURCE_REMOVE;
      },
      boite, [](gpointer d) { delete static_cast<std::function<void()>*>(d); });
}

std::string url_fichier_local(std::string_view chemin) {
  char* e = g_uri_escape_string(std::string(chemin).c_str(), nullptr, FALSE);
  std::string r = std::string("asset://asset.localhost/") + e;
  g_free(e);
  return r;
}

// ---------------------------------------------------------------------------------------
// Replies

struct Reponse::Etat {
  WebKitScriptMessageReply* reponse = nullptr;
  // The context of the message being answered. WebKit serialises a reply value within the
  // value's own context and takes it for its shared one, which it drops after some idle
  // seconds: a value of any other virtual machine ends in the engine's heap failing. The
  // reply is built there, and the reference keeps that context alive until it is sent.
  // The reference is taken and released on the main thread.
  JSCContext* contexte = nullptr;
  std::atomic<bool> utilisee{false};

  void envoyer(std::string texte) {
    if (utilisee.exchange(true)) return;
    auto* r = std::exchange(reponse, nullptr);
    auto* ctx = std::exchange(contexte, nullptr);
    sur_thread_principal([r, ctx, texte = std::move(texte)] {
      JSCValue* v = jsc_value_new_string(ctx, texte.c_str());
      webkit_script_message_reply_return_value(r, v);
      g_object_unref(v);
      webkit_script_message_reply_unref(r);
      g_object_unref(ctx);
    });
  }
  ~Etat() {
    if (utilisee.exchange(true) || !reponse) return;
    auto* r = reponse;
    auto* ctx = contexte;
    sur_thread_principal([r, ctx] {
      webkit_script_message_reply_return_error_message(r, "the host dropped the call");
      webkit_script_message_reply_unref(r);
      if (ctx) g_object_unref(ctx);
    });
  }
};

void Reponse::ok(std::string json) const {
  if (etat_) etat_->envoyer("{\"ok\":" + (json.empty() ? std::string("null") : json) + "}");
}
void Reponse::erreur(std::string texte) const {
  if (etat_) etat_->envoyer("{\"err\":" + texte_json(texte) + "}");
}

// ---------------------------------------------------------------------------------------
// Bridge messages

bool detail::lire_message(JSCValue* valeur, std::string_view cle, Appel& appel) {
  if (!jsc_value_is_string(valeur)) return false;
  // The text whole, by its length: a name holding U+0000 must not stop at it and name
  // another command.
  GBytes* octets = jsc_value_to_string_as_bytes(valeur);
  gsize taille = 0;
  auto* donnees = static_cast<const char*>(g_bytes_get_data(octets, &taille));
  std::string message(donnees ? donnees : "", donnees ? taille : 0);
  g_bytes_unref(octets);
  // The core script posts one text: the key, '0' or '1' for the bytes flag, the command
  // name, a unit separator (U+001F), then the arguments' JSON.
  if (message.size() <= cle.size() || std::string_view(message).substr(0, cle.size()) != cle) return false;
  appel.octets = message[cle.size()] == '1';
  std::string_view reste = std::string_view(message).substr(cle.size() + 1);
  auto separateur = reste.find('\x1f');
  appel.commande = std::string(reste.substr(0, separateur));
  appel.args = separateur != std::string_view::npos ? std::string(reste.substr(separateur + 1)) : std::string();
  if (appel.args.empty()) appel.args = "{}";
  return true;
}

// ---------------------------------------------------------------------------------------
// Decoded packaged files

namespace {

// The packaged files once decoded, kept for the process's life: a page load asks for the
// same few files again, and decoding them each time would sit on the main thread's path.
// Every file is decoded on a thread of its own at start, while GTK and WebKit start up.
class CacheDecode {
 public:
  ~CacheDecode() {
    if (prechauffage_.joinable()) prechauffage_.join();
    for (auto& [_, octets] : octets_) g_bytes_unref(octets);
  }

  void prechauffer(const FournisseurRessources* ressources) {
    if (!ressources || prechauffage_.joinable()) return;
    prechauffage_ = std::thread([this, ressources] {
      ressources->iterer([&](std::string_view cle, std::span<const std::uint8_t>) {
        if (GBytes* b = obtenir(*ressources, std::string(cle))) g_bytes_unref(b);
      });
    });
  }

  // A new reference to the file's bytes, or null when the key is unknown or does not decode.
  GBytes* obtenir(const FournisseurRessources& ressources, const std::string& cle) {
    {
      std::lock_guard verrou(mutex_);
      if (auto it = octets_.find(cle); it != octets_.end()) return g_bytes_ref(it->second);
    }
    auto corps = ressources.get(cle);
    if (!corps) return nullptr;
    GBytes* nouveau = g_bytes_new(corps->data(), corps->size());
    std::lock_guard verrou(mutex_);
    auto [it, insere] = octets_.emplace(cle, nouveau);
    if (!insere) g_bytes_unref(nouveau);  // decoded meanwhile by the other thread
    return g_bytes_ref(it->second);
  }

 private:
  std::mutex mutex_;
  std::map<std::string, GBytes*, std::less<>> octets_;
  std::thread prechauffage_;
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Application

struct Fenetre {
  std::string label;
  GtkWindow* fenetre = nullptr;
  WebKitWebView* vue = nullptr;
  Application::Impl* impl = nullptr;
  // The last button press on the page, which a window move or resize continues.
  guint bouton = 1;
  gdouble x_racine = 0, y_racine = 0;
  guint32 instant = GDK_CURRENT_TIME;
  GdkWindowState etat = GdkWindowState(0);
  int largeur = 0, hauteur = 0;
};

struct Application::Impl {
  Contexte contexte;
  Options options;
  std::string cle = cle_aleatoire();
  GtkApplication* app = nullptr;
  WebKitWebContext* web = nullptr;
  std::map<std::string, std::unique_ptr<Fenetre>, std::less<>> fenetres;
  Gestionnaire commandes;
  std::map<std::string, Gestionnaire, std::less<>> plugins;
  ControleAcces acces;
  std::function<void(std::vector<std::string>, std::string)> seconde;
  std::vector<std::function<void()>> demarrage;
  bool demarree = false;
  std::string csp;
  CacheDecode decodes;
  // The first window's view, made before the application's start-up (see executer).
  std::unique_ptr<Fenetre> vue_avancee;

  Fenetre* trouver(std::string_view label) {
    auto it = fenetres.find(label);
    return it == fenetres.end() ? nullptr : it->second.get();
  }

  void emettre_vue(WebKitWebView* vue, const std::string& script) {
    webkit_web_view_evaluate_javascript(vue, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
  }

  void emettre(const std::string& evenement, const std::string& charge, const std::string& label) {
    std::string script = "window.__cadreEvenement&&window.__cadreEvenement(" + texte_json(evenement) + "," +
                         (charge.empty() ? "null" : charge) + ")";
    if (!label.empty()) {
      if (auto* f = trouver(label)) emettre_vue(f->vue, script);
      return;
    }
    for (auto& [_, f] : fenetres) emettre_vue(f->vue, script);
  }

  // -- schemes --------------------------------------------------------------------------

  static void repondre(WebKitURISchemeRequest* requete, int statut, const char* raison, GInputStream* flux,
                       gint64 longueur, std::string_view type, SoupMessageHeaders* entetes) {
    WebKitURISchemeResponse* r = webkit_uri_scheme_response_new(flux, longueur);
    webkit_uri_scheme_response_set_status(r, static_cast<guint>(statut), raison);
    webkit_uri_scheme_response_set_content_type(r, std::string(type).c_str());
    soup_message_headers_replace(entetes, "Content-Type", std::string(type).c_str());
    soup_message_headers_replace(entetes, "Access-Control-Allow-Origin", "*");
    soup_message_headers_replace(entetes, "Access-Control-Expose-Headers", "Content-Range, Accept-Ranges, Content-Length");
    webkit_uri_scheme_response_set_http_headers(r, entetes);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(requete, r);
    g_object_unref(r);
  }

  static void repondre_texte(WebKitURISchemeRequest* requete, int statut, const char* raison, std::string corps,
                             std::string_view type) {
    auto* octets = g_bytes_new(corps.data(), corps.size());
    GInputStream* flux = g_memory_input_stream_new_from_bytes(octets);
    g_bytes_unref(octets);
    auto* entetes = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(entetes, "Content-Length", std::to_string(corps.size()).c_str());
    repondre(requete, statut, raison, flux, static_cast<gint64>(corps.size()), type, entetes);
    g_object_unref(flux);
  }

  void servir_app(WebKitURISchemeRequest* requete) {
    std::string chemin = decoder_pourcent(webkit_uri_scheme_request_get_path(requete));
    if (chemin.empty() || chemin == "/") chemin = "/index.html";
    GBytes* octets = contexte.ressources ? decodes.obtenir(*contexte.ressources, chemin) : nullptr;
    if (!octets) {
      repondre_texte(requete, 404, "Not Found", "Not Found", "text/plain; charset=utf-8");
      return;
    }
    auto type = type_mime(chemin);
    auto taille = g_bytes_get_size(octets);
    GInputStream* flux = g_memory_input_stream_new_from_bytes(octets);
    g_bytes_unref(octets);
    auto* entetes = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(entetes, "Content-Length", std::to_string(taille).c_str());
    soup_message_headers_replace(entetes, "Cache-Control", "no-cache");
    if (type.starts_with("text/html")) soup_message_headers_replace(entetes, "Content-Security-Policy", csp.c_str());
    repondre(requete, 200, "OK", flux, static_cast<gint64>(taille), type, entetes);
    g_object_unref(flux);
  }

  // Local files by path, with byte ranges so that media elements can seek.
  void servir_fichier(WebKitURISchemeRequest* requete) {
    std::string chemin = decoder_pourcent(webkit_uri_scheme_request_get_path(requete));
    if (chemin.size() > 1 && chemin[0] == '/' && chemin[1] == '/') chemin.erase(0, 1);
    struct stat st {};
    if (chemin.empty() || ::stat(chemin.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      repondre_texte(requete, 404, "Not Found", "Not Found", "text/plain; charset=utf-8");
      return;
    }
    GFile* fichier = g_file_new_for_path(chemin.c_str());
    GFileInputStream* flux = g_file_read(fichier, nullptr, nullptr);
    g_object_unref(fichier);
    if (!flux) {
      repondre_texte(requete, 403, "Forbidden", "Forbidden", "text/plain; charset=utf-8");
      return;
    }
    const std::uint64_t taille = static_cast<std::uint64_t>(st.st_size);
    std::uint64_t debut = 0, fin = taille ? taille - 1 : 0;
    bool partiel = false;
    const char* plage = nullptr;
    if (auto* h = webkit_uri_scheme_request_get_http_headers(requete)) plage = soup_message_headers_get_one(h, "Range");
    if (plage && std::strncmp(plage, "bytes=", 6) == 0 && !std::strchr(plage, ',')) {
      std::string_view spec(plage + 6);
      auto tiret = spec.find('-');
      if (tiret != std::string_view::npos) {
        auto a = spec.substr(0, tiret), b = spec.substr(tiret + 1);
        std::uint64_t va = 0, vb = 0;
        bool ok_a = !a.empty() && std::from_chars(a.data(), a.data() + a.size(), va).ec == std::errc{};
        bool ok_b = !b.empty() && std::from_chars(b.data(), b.data() + b.size(), vb).ec == std::errc{};
        if (ok_a) {
          debut = va;
          if (ok_b) fin = std::min(vb, fin);
          partiel = true;
        } else if (ok_b && vb > 0) {  // suffix range: the last vb bytes
          debut = vb >= taille ? 0 : taille - vb;
          partiel = true;
        }
        if (partiel && (debut >= taille || debut > fin)) {
          g_object_unref(flux);
          auto* entetes = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
          soup_message_headers_replace(entetes, "Content-Range", ("bytes */" + std::to_string(taille)).c_str());
          auto* vide = g_memory_input_stream_new();
          repondre(requete, 416, "Range Not Satisfiable", vide, 0, "text/plain", entetes);
          g_object_unref(vide);
          return;
        }
      }
    }
    std::uint64_t longueur = taille == 0 ? 0 : fin - debut + 1;
    if (debut > 0) g_seekable_seek(G_SEEKABLE(flux), static_cast<goffset>(debut), G_SEEK_SET, nullptr, nullptr);
    GInputStream* corps = detail::flux_limite_nouveau(G_INPUT_STREAM(flux), longueur);
    g_object_unref(flux);
    auto* entetes = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(entetes, "Accept-Ranges", "bytes");
    soup_message_headers_replace(entetes, "Content-Length", std::to_string(longueur).c_str());
    if (partiel)
      soup_message_headers_replace(entetes, "Content-Range",
                                   ("bytes " + std::to_string(debut) + "-" + std::to_string(fin) + "/" +
                                    std::to_string(taille)).c_str());
    repondre(requete, partiel ? 206 : 200, partiel ? "Partial Content" : "OK", corps,
             static_cast<gint64>(longueur), type_mime(chemin), entetes);
    g_object_unref(corps);
  }

  // -- bridge ---------------------------------------------------------------------------

  void recevoir(Fenetre* f, JSCValue* valeur, WebKitScriptMessageReply* brute) {
    auto etat = std::make_shared<Reponse::Etat>();
    etat->reponse = webkit_script_message_reply_ref(brute);
    etat->contexte = JSC_CONTEXT(g_object_ref(jsc_value_get_context(valeur)));
    Appel appel;
    appel.reponse = Reponse(etat);
    appel.fenetre = f->label;
    const char* uri = webkit_web_view_get_uri(f->vue);
    appel.url_page = uri ? uri : "";
    // The bridge answers the application's own pages only: the key lives in the core
    // script, which is injected into app pages' top frames alone.
    if (!detail::lire_message(valeur, cle, appel) || !appel.url_page.starts_with(ORIGINE_APP)) {
      appel.reponse.erreur("Command not allowed: the calling page is not part of the application");
      return;
    }
    distribuer(appel);
  }

  void distribuer(Appel& appel) {
    if (acces) {
      if (auto refus = acces(appel)) {
        appel.reponse.erreur(*refus);
        return;
      }
    }
    if (appel.commande.starts_with("plugin:")) {
      std::string_view reste = std::string_view(appel.commande).substr(7);
      auto barre = reste.find('|');
      if (barre != std::string_view::npos) {
        auto it = plugins.find(reste.substr(0, barre));
        if (it != plugins.end() && it->second(appel)) return;
      }
      appel.reponse.erreur("Command " + appel.commande + " not found");
      return;
    }
    if (commandes && commandes(appel)) return;
    appel.reponse.erreur("Command " + appel.commande + " not found");
  }

  // -- windows --------------------------------------------------------------------------

  // The page's view, already loading; its window comes later.
  std::unique_ptr<Fenetre> preparer_vue(const ConfigFenetre& c) {
    auto f = std::make_unique<Fenetre>();
    f->label = c.label;
    f->impl = this;
    WebKitUserContentManager* gestion = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(gestion, "cadre", nullptr);
    g_signal_connect(gestion, "script-message-with-reply-received::cadre",
                     G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* v, WebKitScriptMessageReply* r, gpointer d) -> gboolean {
                       auto* fe = static_cast<Fenetre*>(d);
                       fe->impl->recevoir(fe, v, r);
                       return TRUE;
                     }),
                     f.get());
    static const char* const PAGES_APP[] = {"app://*/*", nullptr};
    std::string noyau = remplacer(remplacer(std::string(SCRIPT_NOYAU), "@CLE@", cle), "@LABEL@", c.label);
    std::string tout = noyau;
    for (auto s : contexte.scripts_page) {
      tout += "\n;";
      tout += s;
    }
    WebKitUserScript* script = webkit_user_script_new(tout.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, PAGES_APP, nullptr);
    webkit_user_content_manager_add_script(gestion, script);
    webkit_user_script_unref(script);

    f->vue = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web, "user-content-manager", gestion,
                                          "is-controlled-by-automation", options.automation ? TRUE : FALSE, nullptr));
    g_object_unref(gestion);
    WebKitSettings* reglages = webkit_web_view_get_settings(f->vue);
    webkit_settings_set_enable_developer_extras(reglages, g_getenv("VANTELOR_OUTILS_DEV") != nullptr);
    webkit_settings_set_enable_write_console_messages_to_stdout(reglages, g_getenv("VANTELOR_CONSOLE") != nullptr);
    webkit_settings_set_media_playback_requires_user_gesture(reglages, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(reglages, FALSE);
    if (c.transparent) {
      GdkRGBA transparent{0, 0, 0, 0};
      webkit_web_view_set_background_color(f->vue, &transparent);
    }

    g_signal_connect(f->vue, "decide-policy", G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* d, WebKitPolicyDecisionType t, gpointer i) -> gboolean {
                       if (t == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
                       auto* impl = static_cast<Impl*>(i);
                       if (impl->options.automation && impl->options.navigation_libre) return FALSE;
                       auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(d));
                       const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
                       std::string_view u = uri ? uri : "";
                       if (t == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
                           (u.starts_with(ORIGINE_APP) || u == "about:blank" || u == "about:srcdoc")) {
                         webkit_policy_decision_use(d);
                         return TRUE;
                       }
                       // The application's view never leaves the application: a followed web
                       // link opens in the system browser instead.
                       webkit_policy_decision_ignore(d);
                       if ((u.starts_with("https://") || u.starts_with("http://")) &&
                           webkit_navigation_action_is_user_gesture(action))
                         g_app_info_launch_default_for_uri(uri, nullptr, nullptr);
                       return TRUE;
                     }),
                     this);
    g_signal_connect(f->vue, "close", G_CALLBACK(+[](WebKitWebView*, gpointer d) {
                       gtk_widget_destroy(GTK_WIDGET(static_cast<Fenetre*>(d)->fenetre));
                     }),
                     f.get());
    g_signal_connect(f->vue, "context-menu", G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) -> gboolean {
                       return TRUE;  // the browser's own menu never opens
                     }),
                     nullptr);
    g_signal_connect(f->vue, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton* e, gpointer d) -> gboolean {
                       auto* fe = static_cast<Fenetre*>(d);
                       fe->bouton = e->button;
                       fe->x_racine = e->x_root;
                       fe->y_racine = e->y_root;
                       fe->instant = e->time;
                       return FALSE;
                     }),
                     f.get());
    std::string url = std::string(ORIGINE_APP) + (c.url.starts_with("/") ? c.url.substr(1) : c.url);
    webkit_web_view_load_uri(f->vue, url.c_str());
    return f;
  }

  bool creer(const ConfigFenetre& c) {
    if (trouver(c.label)) return false;
    auto f = vue_avancee && vue_avancee->label == c.label ? std::move(vue_avancee) : preparer_vue(c);
    GtkWidget* w = gtk_application_window_new(app);
    f->fenetre = GTK_WINDOW(w);
    gtk_window_set_title(f->fenetre, c.titre.c_str());
    gtk_window_set_default_size(f->fenetre, static_cast<int>(c.largeur), static_cast<int>(c.hauteur));
    if (c.centre) gtk_window_set_position(f->fenetre, GTK_WIN_POS_CENTER);
    gtk_window_set_decorated(f->fenetre, c.decorations);
    gtk_window_set_resizable(f->fenetre, c.redimensionnable);
    gtk_window_set_skip_taskbar_hint(f->fenetre, !c.barre_taches);
    if (c.largeur_min || c.hauteur_min) {
      GdkGeometry g{};
      g.min_width = static_cast<int>(c.largeur_min.value_or(0));
      g.min_height = static_cast<int>(c.hauteur_min.value_or(0));
      gtk_window_set_geometry_hints(f->fenetre, nullptr, &g, GDK_HINT_MIN_SIZE);
    }
    if (c.transparent) {
      if (GdkVisual* v = gdk_screen_get_rgba_visual(gtk_widget_get_screen(w))) gtk_widget_set_visual(w, v);
      gtk_widget_set_app_paintable(w, TRUE);
    }

    g_signal_connect(w, "window-state-event", G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* e, gpointer d) -> gboolean {
                       static_cast<Fenetre*>(d)->etat = e->new_window_state;
                       return FALSE;
                     }),
                     f.get());
    g_signal_connect(w, "configure-event", G_CALLBACK(+[](GtkWidget*, GdkEventConfigure* e, gpointer d) -> gboolean {
                       auto* fe = static_cast<Fenetre*>(d);
                       if (e->width != fe->largeur || e->height != fe->hauteur) {
                         fe->largeur = e->width;
                         fe->hauteur = e->height;
                         int echelle = gtk_widget_get_scale_factor(GTK_WIDGET(fe->fenetre));
                         fe->impl->emettre("cadre://resize",
                                           "{\"label\":" + texte_json(fe->label) + ",\"width\":" + std::to_string(e->width * echelle) +
                                               ",\"height\":" + std::to_string(e->height * echelle) + "}",
                                           fe->label);
                       }
                       return FALSE;
                     }),
                     f.get());
    g_signal_connect(w, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                       auto* fe = static_cast<Fenetre*>(d);
                       fe->impl->fenetres.erase(fe->label);
                     }),
                     f.get());

    gtk_container_add(GTK_CONTAINER(w), GTK_WIDGET(f->vue));
    fenetres.emplace(c.label, std::move(f));
    if (c.visible) gtk_widget_show_all(w);
    else gtk_widget_realize(w);
    return true;
  }

  void preparer_web() {
    auto donnees = (contexte.dossier_donnees_web / "donnees").string();
    auto cache = (contexte.dossier_donnees_web / "cache").string();
    WebKitWebsiteDataManager* gestion = webkit_website_data_manager_new(
        "base-data-directory", donnees.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    web = webkit_web_context_new_with_website_data_manager(gestion);
    g_object_unref(gestion);
    webkit_web_context_set_cache_model(web, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
    WebKitSecurityManager* securite = webkit_web_context_get_security_manager(web);
    for (const char* s : {"app", "asset"}) {
      webkit_security_manager_register_uri_scheme_as_secure(securite, s);
      webkit_security_manager_register_uri_scheme_as_cors_enabled(securite, s);
    }
    webkit_web_context_register_uri_scheme(
        web, "app", [](WebKitURISchemeRequest* r, gpointer d) { static_cast<Impl*>(d)->servir_app(r); }, this, nullptr);
    webkit_web_context_register_uri_scheme(
        web, "asset", [](WebKitURISchemeRequest* r, gpointer d) { static_cast<Impl*>(d)->servir_fichier(r); }, this, nullptr);

    csp = "default-src 'self'; script-src 'self'";
    if (contexte.ressources)
      for (auto& h : contexte.ressources->empreintes_scripts("/index.html")) csp += " " + h;
    csp += "; style-src 'self' 'unsafe-inline'; img-src 'self' asset: data: blob: https: http:; "
           "media-src 'self' asset: data: blob:; font-src 'self' asset: data:; connect-src 'self' asset: app:; "
           "object-src 'none'; base-uri 'self'; form-action 'none'; frame-src 'none'";

    if (options.automation) {
      webkit_web_context_set_automation_allowed(web, TRUE);
      g_signal_connect(web, "automation-started", G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* s, gpointer d) {
                         auto* impl = static_cast<Impl*>(d);
                         WebKitApplicationInfo* info = webkit_application_info_new();
                         webkit_application_info_set_name(info, impl->options.nom_automation.c_str());
                         webkit_automation_session_set_application_info(s, info);
                         webkit_application_info_unref(info);
                         g_signal_connect(s, "create-web-view", G_CALLBACK(+[](WebKitAutomationSession*, gpointer d2) -> WebKitWebView* {
                                            auto* i = static_cast<Impl*>(d2);
                                            auto* f = i->trouver(i->contexte.fenetres.empty() ? "main" : i->contexte.fenetres.front().label);
                                            return f ? f->vue : nullptr;
                                          }),
                                          impl);
                       }),
                       this);
    }
  }

  void installer_plugins_cadre();
};

// ---------------------------------------------------------------------------------------
// Built-in plugins: window, event, app

namespace {

nlohmann::json args_de(const Appel& a) {
  auto j = nlohmann::json::parse(a.args, nullptr, false);
  return j.is_object() ? j : nlohmann::json::object();
}

std::optional<GdkWindowEdge> bord(std::string_view d) {
  static constexpr std::pair<std::string_view, GdkWindowEdge> BORDS[] = {
      {"North", GDK_WINDOW_EDGE_NORTH},         {"South", GDK_WINDOW_EDGE_SOUTH},
      {"East", GDK_WINDOW_EDGE_EAST},           {"West", GDK_WINDOW_EDGE_WEST},
      {"NorthEast", GDK_WINDOW_EDGE_NORTH_EAST}, {"NorthWest", GDK_WINDOW_EDGE_NORTH_WEST},
      {"SouthEast", GDK_WINDOW_EDGE_SOUTH_EAST}, {"SouthWest", GDK_WINDOW_EDGE_SOUTH_WEST},
  };
  for (auto& [n, b] : BORDS)
    if (n == d) return b;
  return std::nullopt;
}

}  // namespace

void Application::Impl::installer_plugins_cadre() {
  plugins["window"] = [this](Appel& a) {
    auto args = args_de(a);
    std::string label = args.value("label", a.fenetre);
    Fenetre* f = trouver(label);
    std::string cmd = a.commande.substr(std::string_view("plugin:window|").size());
    if (!f) {
      a.reponse.erreur("window not found");
      return true;
    }
    GtkWindow* w = f->fenetre;
    auto vrai = [&](bool v) { a.reponse.ok(v ? "true" : "false"); };
    const bool maximisee = f->etat & GDK_WINDOW_STATE_MAXIMIZED;
    if (cmd == "close") gtk_window_close(w);
    else if (cmd == "destroy") gtk_widget_destroy(GTK_WIDGET(w));
    else if (cmd == "minimize") gtk_window_iconify(w);
    else if (cmd == "unminimize") gtk_window_deiconify(w);
    else if (cmd == "maximize") gtk_window_maximize(w);
    else if (cmd == "unmaximize") gtk_window_unmaximize(w);
    else if (cmd == "toggle_maximize") maximisee ? gtk_window_unmaximize(w) : gtk_window_maximize(w);
    else if (cmd == "is_maximized") return vrai(gtk_window_is_maximized(w)), true;
    else if (cmd == "is_minimized") return vrai(f->etat & GDK_WINDOW_STATE_ICONIFIED), true;
    else if (cmd == "is_fullscreen") return vrai(f->etat & GDK_WINDOW_STATE_FULLSCREEN), true;
    else if (cmd == "is_visible") return vrai(gtk_widget_get_visible(GTK_WIDGET(w))), true;
    else if (cmd == "is_focused") return vrai(gtk_window_is_active(w)), true;
    else if (cmd == "set_fullscreen") args.value("value", false) ? gtk_window_fullscreen(w) : gtk_window_unfullscreen(w);
    else if (cmd == "start_dragging")
      gtk_window_begin_move_drag(w, static_cast<gint>(f->bouton), static_cast<gint>(f->x_racine),
                                 static_cast<gint>(f->y_racine), f->instant);
    else if (cmd == "start_resize_dragging") {
      auto b = bord(args.value("value", std::string()));
      if (!b) {
        a.reponse.erreur("unknown resize direction");
        return true;
      }
      gtk_window_begin_resize_drag(w, *b, static_cast<gint>(f->bouton), static_cast<gint>(f->x_racine),
                                   static_cast<gint>(f->y_racine), f->instant);
    } else if (cmd == "show") gtk_widget_show_all(GTK_WIDGET(w));
    else if (cmd == "hide") gtk_widget_hide(GTK_WIDGET(w));
    else if (cmd == "set_focus") gtk_window_present(w);
    else if (cmd == "set_title") gtk_window_set_title(w, args.value("value", std::string()).c_str());
    else if (cmd == "set_always_on_top") gtk_window_set_keep_above(w, args.value("value", false));
    else if (cmd == "set_size" || cmd == "set_min_size") {
      auto v = args.value("value", nlohmann::json::object());
      auto& d = v.contains("data") ? v["data"] : v;
      int l = static_cast<int>(d.value("width", 0.0)), h = static_cast<int>(d.value("height", 0.0));
      if (cmd == "set_size") gtk_window_resize(w, l, h);
      else {
        GdkGeometry g{};
        g.min_width = l;
        g.min_height = h;
        gtk_window_set_geometry_hints(w, nullptr, &g, GDK_HINT_MIN_SIZE);
      }
    } else if (cmd == "inner_size" || cmd == "outer_size") {
      int l = 0, h = 0;
      gtk_window_get_size(w, &l, &h);
      int e = gtk_widget_get_scale_factor(GTK_WIDGET(w));
      a.reponse.ok("{\"width\":" + std::to_string(l * e) + ",\"height\":" + std::to_string(h * e) + "}");
      return true;
    } else if (cmd == "scale_factor") {
      a.reponse.ok(std::to_string(gtk_widget_get_scale_factor(GTK_WIDGET(w))) + ".0");
      return true;
    } else return false;
    a.reponse.ok("null");
    return true;
  };
  plugins["event"] = [this](Appel& a) {
    auto args = args_de(a);
    std::string evenement = args.value("event", std::string());
    std::string charge = args.contains("payload") ? args["payload"].dump() : "null";
    if (a.commande == "plugin:event|emit") emettre(evenement, charge, {});
    else if (a.commande == "plugin:event|emit_to") {
      std::string cible = args.value("target", std::string());
      if (!cible.empty()) emettre(evenement, charge, cible);
    } else return false;
    a.reponse.ok("null");
    return true;
  };
  plugins["app"] = [this](Appel& a) {
    if (a.commande == "plugin:app|version") a.reponse.ok(texte_json(contexte.paquet.version));
    else if (a.commande == "plugin:app|name") a.reponse.ok(texte_json(contexte.paquet.nom));
    else if (a.commande == "plugin:app|identifier") a.reponse.ok(texte_json(contexte.identifiant));
    else return false;
    return true;
  };
}

// ---------------------------------------------------------------------------------------

Application::Application(Contexte contexte, Options options) : impl_(std::make_unique<Impl>()) {
  impl_->contexte = std::move(contexte);
  impl_->options = std::move(options);
  impl_->installer_plugins_cadre();
  g_courante = this;
}

Application::~Application() {
  if (g_courante == this) g_courante = nullptr;
}

Application* Application::courante() { return g_courante; }

void Application::commandes(Gestionnaire g) { impl_->commandes = std::move(g); }
void Application::plugin(std::string nom, Gestionnaire g) { impl_->plugins[std::move(nom)] = std::move(g); }
void Application::controle_acces(ControleAcces c) { impl_->acces = std::move(c); }
void Application::seconde_instance(std::function<void(std::vector<std::string>, std::string)> r) {
  impl_->seconde = std::move(r);
}
void Application::au_demarrage(std::function<void()> r) { impl_->demarrage.push_back(std::move(r)); }
const Contexte& Application::contexte() const { return impl_->contexte; }

void Application::emettre(std::string evenement, std::string charge, std::string fenetre) {
  sur_thread_principal([i = impl_.get(), e = std::move(evenement), c = std::move(charge), f = std::move(fenetre)] {
    i->emettre(e, c, f);
  });
}

GtkWindow* Application::fenetre_gtk(std::string_view label) const {
  auto* f = impl_->trouver(label);
  return f ? f->fenetre : nullptr;
}
WebKitWebView* Application::vue(std::string_view label) const {
  auto* f = impl_->trouver(label);
  return f ? f->vue : nullptr;
}
bool Application::creer_fenetre(const ConfigFenetre& c) { return impl_->creer(c); }
std::vector<std::string> Application::labels() const {
  std::vector<std::string> r;
  for (auto& [l, _] : impl_->fenetres) r.push_back(l);
  return r;
}

int Application::executer(int argc, char** argv) {
  Impl* i = impl_.get();
  i->decodes.prechauffer(i->contexte.ressources);
  // Without a session bus there is no instance to find: run on our own rather than fail.
  GApplicationFlags drapeaux = G_APPLICATION_HANDLES_COMMAND_LINE;
  bool instance_en_cours = false;
  if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
    GVariant* r = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                              "NameHasOwner", g_variant_new("(s)", i->contexte.identifiant.c_str()),
                                              G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (r) {
      g_variant_get(r, "(b)", &instance_en_cours);
      g_variant_unref(r);
    }
    g_object_unref(bus);
  } else {
    drapeaux = GApplicationFlags(drapeaux | G_APPLICATION_NON_UNIQUE);
  }
  // The first window's view is made and starts loading now, so that WebKit launches its
  // processes while GTK starts and the application registers (which, on a fresh session
  // bus, waits for the desktop portal to be activated). A launch that will hand over to the
  // running instance makes none.
  if (!instance_en_cours && !i->contexte.fenetres.empty()) {
    if (!g_get_prgname() && argc > 0) {
      char* nom = g_path_get_basename(argv[0]);
      g_set_prgname(nom);  // as the application's run would, before GDK reads it
      g_free(nom);
    }
    if (gtk_init_check(nullptr, nullptr)) {
      i->preparer_web();
      i->vue_avancee = i->preparer_vue(i->contexte.fenetres.front());
    }
  }
  i->app = gtk_application_new(i->contexte.identifiant.c_str(), drapeaux);
  g_signal_connect(i->app, "command-line", G_CALLBACK(+[](GApplication*, GApplicationCommandLine* ligne, gpointer d) -> int {
                     auto* impl = static_cast<Impl*>(d);
                     if (g_application_command_line_get_is_remote(ligne)) {
                       int n = 0;
                       gchar** args = g_application_command_line_get_arguments(ligne, &n);
                       std::vector<std::string> v(args, args + n);
                       g_strfreev(args);
                       const gchar* dossier = g_application_command_line_get_cwd(ligne);
                       if (impl->seconde) impl->seconde(std::move(v), dossier ? dossier : "");
                       return 0;
                     }
                     if (!impl->demarree) {
                       impl->demarree = true;
                       auto& ic = impl->contexte.icone;
                       GdkPixbuf* icone = gdk_pixbuf_new_from_data(ic.data(), GDK_COLORSPACE_RGB, TRUE, 8, 32, 32, 32 * 4, nullptr, nullptr);
                       gtk_window_set_default_icon(icone);
                       g_object_unref(icone);
                       if (!impl->web) impl->preparer_web();
                       for (auto& c : impl->contexte.fenetres) impl->creer(c);
                       for (auto& r : impl->demarrage) r();
                     }
                     return 0;
                   }),
                   i);
  int statut = g_application_run(G_APPLICATION(i->app), argc, argv);
  g_object_unref(i->app);
  i->app = nullptr;
  return statut;
}

}  // namespace cadre
