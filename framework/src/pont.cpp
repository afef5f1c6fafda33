// The bridge: replies to the page's calls, the parsing of its messages, the dispatch to
// the plugins and the application's commands, and events from the host.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <utility>

#include "SCRIPT_NOYAU.hpp"
#include "cadre/jalons.hpp"
#include "interne.hpp"
#include "message_pont.hpp"

namespace cadre {

namespace {

std::string remplacer(std::string texte, std::string_view motif, std::string_view par) {
  for (auto pos = texte.find(motif); pos != std::string::npos; pos = texte.find(motif, pos + par.size()))
    texte.replace(pos, motif.size(), par);
  return texte;
}

// Replies from this size on wait for their page's read instead of crossing as a value. As a
// value, a reply holds the main thread about 5 ms a MiB; read, it holds it a fraction of a
// millisecond whatever its size, but reaches the page a little later under a few MiB.
constexpr std::size_t SEUIL_DIFFERE = 1u << 20;
// A waiting reply's answer: this, then its token. Any other answer is the reply itself,
// which begins with '{'.
constexpr std::string_view PREFIXE_DIFFERE = "@";

}  // namespace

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
  // The calling view, compared on the main thread and never used: a large reply waits
  // while that view's page stays (see ReponsesDifferees).
  Application::Impl* impl = nullptr;
  WebKitWebView* vue = nullptr;
  std::atomic<bool> utilisee{false};

  static void rendre(WebKitScriptMessageReply* r, JSCContext* ctx, Application::Impl* impl, WebKitWebView* vue,
                     std::string texte) {
    const bool mesure = jalons_actifs() && texte.size() >= (64u << 10);
    const auto debut = std::chrono::steady_clock::now();
    const std::size_t taille = texte.size();
    // The page reads a large reply from the loopback server (noyau.js): only its token
    // crosses here. Without that server, or once the view is gone, the reply goes whole.
    if (impl && taille >= SEUIL_DIFFERE && !impl->base_media.empty() && impl->vue_de_l_application(vue))
      texte = std::string(PREFIXE_DIFFERE) + impl->differer_reponse(vue, std::move(texte));
    JSCValue* v = jsc_value_new_string(ctx, texte.c_str());
    webkit_script_message_reply_return_value(r, v);
    g_object_unref(v);
    webkit_script_message_reply_unref(r);
    g_object_unref(ctx);
    if (mesure) marquer_reponse(taille, debut);
  }
  // A large reply's cost to the main thread, among the milestones.
  static void marquer_reponse(std::size_t taille, std::chrono::steady_clock::time_point debut) {
    const std::chrono::duration<double, std::milli> duree = std::chrono::steady_clock::now() - debut;
    char ligne[96];
    std::snprintf(ligne, sizeof ligne, "pont réponse %zu octets, fil principal %.2f ms", taille, duree.count());
    jalon(ligne);
  }
  void envoyer(std::string texte) {
    if (utilisee.exchange(true)) return;
    auto* r = std::exchange(reponse, nullptr);
    auto* ctx = std::exchange(contexte, nullptr);
    // A main-thread command answers within the message's own dispatch: no closure to box.
    if (g_main_context_is_owner(g_main_context_default())) return rendre(r, ctx, impl, vue, std::move(texte));
    sur_thread_principal([r, ctx, i = impl, v = vue, texte = std::move(texte)]() mutable {
      rendre(r, ctx, i, v, std::move(texte));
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

std::string Application::Impl::differer_reponse(WebKitWebView* vue, std::string texte) {
  auto* tas = new std::string(std::move(texte));
  Possede<GBytes, g_bytes_unref> octets(g_bytes_new_with_free_func(
      tas->data(), tas->size(), [](gpointer d) { delete static_cast<std::string*>(d); }, tas));
  std::string jeton = reponses_differees.deposer(vue, std::move(octets), g_get_monotonic_time());
  // What no page reads is swept a while after its bound.
  if (!balayage_reponses)
    balayage_reponses = g_timeout_add_seconds(
        10,
        +[](gpointer d) -> gboolean {
          auto* i = static_cast<Impl*>(d);
          i->reponses_differees.expirer(g_get_monotonic_time());
          if (!i->reponses_differees.vide()) return G_SOURCE_CONTINUE;
          i->balayage_reponses = 0;
          return G_SOURCE_REMOVE;
        },
        this);
  return jeton;
}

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
  Possede<GBytes, g_bytes_unref> octets(jsc_value_to_string_as_bytes(valeur));
  gsize taille = 0;
  auto* donnees = static_cast<const char*>(g_bytes_get_data(octets.get(), &taille));
  // Read in place: the command and the arguments are the only copies.
  std::string_view message(donnees ? donnees : "", donnees ? taille : 0);
  // The core script posts one text: the key, '0' or '1' for the bytes flag, the command
  // name, a unit separator (U+001F), then the arguments' JSON.
  if (message.size() <= cle.size() || message.substr(0, cle.size()) != cle) return false;
  appel.octets = message[cle.size()] == '1';
  std::string_view reste = message.substr(cle.size() + 1);
  auto separateur = reste.find('\x1f');
  appel.commande.assign(reste.substr(0, separateur));
  std::string_view args = separateur != std::string_view::npos ? reste.substr(separateur + 1) : std::string_view();
  appel.args.assign(args.empty() ? std::string_view("{}") : args);
  return true;
}

// ---------------------------------------------------------------------------------------
// Messages from the page

void Application::Impl::brancher_pont(WebKitUserContentManager* gestion, Fenetre* f, const ConfigFenetre& c) {
  webkit_user_content_manager_register_script_message_handler_with_reply(gestion, "cadre", nullptr);
  g_signal_connect(gestion, "script-message-with-reply-received::cadre",
                   G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* v, WebKitScriptMessageReply* r, gpointer d) -> gboolean {
                     auto* fe = static_cast<Fenetre*>(d);
                     fe->impl->recevoir(fe, v, r);
                     return TRUE;
                   }),
                   f);
  static const char* const PAGES_APP[] = {"app://*/*", nullptr};
  std::string tout = remplacer(remplacer(std::string(SCRIPT_NOYAU), "@CLE@", cle), "@LABEL@", c.label);
  tout = remplacer(tout, "@MEDIA@", base_media);
  for (auto s : contexte.scripts_page) {
    tout += "\n;";
    tout += s;
  }
  // The page's own milestones beside the host's, on the page's clock (from its navigation's
  // start): the end of each script it runs before DOMContentLoaded, and that event.
  if (jalons_actifs())
    tout += "\n;window.__jalonsPage=[[\"document\",performance.now()]];"
            "document.addEventListener(\"load\",function(e){if(e.target&&e.target.tagName===\"SCRIPT\")"
            "__jalonsPage.push([\"script \"+e.target.src,performance.now()]);},true);"
            "document.addEventListener(\"DOMContentLoaded\",function(){__jalonsPage.push([\"DOMContentLoaded\","
            "performance.now()]);});"
            "(function f(){requestAnimationFrame(function(){__jalonsPage.push([\"frame\",performance.now()]);if(document.readyState===\"loading\")f();});})();";
  Possede<WebKitUserScript, webkit_user_script_unref> script(webkit_user_script_new(
      tout.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, PAGES_APP, nullptr));
  webkit_user_content_manager_add_script(gestion, script.get());
}

void Application::Impl::recevoir(Fenetre* f, JSCValue* valeur, WebKitScriptMessageReply* brute) {
  auto etat = std::make_shared<Reponse::Etat>();
  etat->reponse = webkit_script_message_reply_ref(brute);
  etat->contexte = JSC_CONTEXT(g_object_ref(jsc_value_get_context(valeur)));
  etat->impl = this;
  etat->vue = f->vue;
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

void Application::Impl::distribuer(Appel& appel) {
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

// ---------------------------------------------------------------------------------------
// Events

void Application::Impl::emettre(const std::string& evenement, const std::string& charge, const std::string& label) {
  std::string script = "window.__cadreEvenement&&window.__cadreEvenement(" + texte_json(evenement) + "," +
                       (charge.empty() ? "null" : charge) + ")";
  auto vers = [&](WebKitWebView* vue) {
    webkit_web_view_evaluate_javascript(vue, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  };
  if (!label.empty()) {
    if (auto* f = trouver(label)) vers(f->vue);
    return;
  }
  for (auto& [_, f] : fenetres) vers(f->vue);
}

void Application::Impl::installer_plugins_evenement_et_app() {
  plugins["event"] = [this](Appel& a) {
    auto args = cadre::plugins::arguments(a);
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

}  // namespace cadre
