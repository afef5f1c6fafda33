// A child view over the real main window: it needs a display, so tests/e2e/vue-enfant.test.js
// runs it under the end-to-end suite's X server; without one it is skipped.
#include <brotli/encode.h>
#include <cadre/application.hpp>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <optional>
#include <string>
#include <vector>

#include "browser/etat_navigateur.hpp"
#include "browser/sondage.hpp"
#include "common/evenements.hpp"
#include "dossier_temporaire.hpp"

namespace {

std::vector<std::uint8_t> compresser(std::string_view s) {
  std::vector<std::uint8_t> sortie(BrotliEncoderMaxCompressedSize(s.size()));
  std::size_t taille = sortie.size();
  BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, s.size(),
                        reinterpret_cast<const std::uint8_t*>(s.data()), &taille, sortie.data());
  sortie.resize(taille);
  return sortie;
}

// Turns the main loop until `fait` holds; false when the deadline passes first.
bool attendre(const std::function<bool()>& fait) {
  const gint64 fin = g_get_monotonic_time() + 20 * G_USEC_PER_SEC;
  guint reveil = g_timeout_add(20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  bool ok = true;
  while (!fait()) {
    if (g_get_monotonic_time() > fin) {
      ok = false;
      break;
    }
    g_main_context_iteration(nullptr, TRUE);
  }
  g_source_remove(reveil);
  return ok;
}

cadre::ResultatScript executer(cadre::VueEnfant& v, const std::string& source, const std::string& monde) {
  std::optional<cadre::ResultatScript> r;
  v.executer_script(source, monde, [&](cadre::ResultatScript x) { r = std::move(x); });
  EXPECT_TRUE(attendre([&] { return r.has_value(); })) << source;
  return r.value_or(cadre::ResultatScript{false, "no answer"});
}

std::string titre_principal(WebKitWebView* v) {
  const char* t = webkit_web_view_get_title(v);
  return t ? t : "";
}

// Where the child view lies over the page, in the page's pixels.
GdkRectangle place(WebKitWebView* enfant, WebKitWebView* page) {
  GtkAllocation a;
  gtk_widget_get_allocation(GTK_WIDGET(enfant), &a);
  int x = -1, y = -1;
  gtk_widget_translate_coordinates(GTK_WIDGET(enfant), GTK_WIDGET(page), 0, 0, &x, &y);
  return {x, y, a.width, a.height};
}

std::string texte(GdkRectangle r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" + std::to_string(r.height);
}

// The outside pages the child view browses.
void servir(SoupServer*, SoupServerMessage* m, const char* chemin, GHashTable*, gpointer) {
  std::string corps;
  if (std::string_view(chemin) == "/")
    corps = "<!DOCTYPE html><title>enfant</title><script>window.variablePage = 7;"
            "document.documentElement.dataset.isoleVu = typeof window.isole;</script><p>page</p>";
  else if (std::string_view(chemin) == "/deux") corps = "<!DOCTYPE html><title>deux</title><p>deux</p>";
  else if (std::string_view(chemin) == "/lente") {
    // Answered 3 s late: the view's address is a pending one meanwhile, over a blank document
    // (the first load) or the previous page's.
    corps = "<!DOCTYPE html><title>lente</title><meta property=\"og:video\" content=\"data:video/mp4,x\">"
            "<script>history.replaceState(null, '', '?vue=' + location.search.slice(1))</script><p>lente</p>";
    soup_server_message_set_status(m, 200, nullptr);
    soup_server_message_set_response(m, "text/html", SOUP_MEMORY_COPY, corps.data(), corps.size());
    soup_server_message_pause(m);
    g_timeout_add_once(3000, [](gpointer d) {
      soup_server_message_unpause(static_cast<SoupServerMessage*>(d));
      g_object_unref(d);
    }, g_object_ref(m));
    return;
  }
  else {
    soup_server_message_set_status(m, 404, nullptr);
    return;
  }
  soup_server_message_set_status(m, 200, nullptr);
  soup_server_message_set_response(m, "text/html", SOUP_MEMORY_COPY, corps.data(), corps.size());
}

// The application of these tests: one main window over a page of its own, answering one
// command through its bridge.
struct ApplicationEssai {
  explicit ApplicationEssai(const DossierTemporaire& dossier, const std::string& nom) {
    cadre::Contexte contexte;
    contexte.identifiant = "org.cadre.essai." + nom + std::to_string(::getpid());
    contexte.paquet.version = "1.0.0";
    contexte.ressources = &ressources;
    contexte.dossier_donnees_web = dossier.racine() / "web";
    cadre::ConfigFenetre principale;
    principale.titre = "essai";
    contexte.fenetres = {principale};
    app.emplace(std::move(contexte), cadre::Options{});
    app->commandes([](cadre::Appel& a) {
      if (a.commande != "essai") return false;
      a.reponse.ok("\"oui\"");
      return true;
    });
  }

  // Runs `corps` from the loop once the window exists; then the application quits.
  void parcourir(std::function<void()> corps) {
    struct Parcours {
      cadre::Application* app;
      std::function<void()> corps;
    } parcours{&*app, std::move(corps)};
    app->au_demarrage([&parcours] {
      g_idle_add_once(
          [](gpointer d) {
            auto* p = static_cast<Parcours*>(d);
            p->corps();
            if (auto* f = p->app->fenetre_gtk("main")) g_application_quit(G_APPLICATION(gtk_window_get_application(f)));
          },
          &parcours);
    });
    char nom[] = "tests_hote";
    char* argv[] = {nom, nullptr};
    app->executer(1, argv);
  }

  std::vector<std::uint8_t> index = compresser("<!DOCTYPE html><title>accueil</title><p>application</p>");
  cadre::FichierEmpaquete fichiers[1] = {{"/index.html", index}};
  cadre::FournisseurRessources ressources{fichiers, {}};
  std::optional<cadre::Application> app;
};

// A loopback server of `servir`'s pages; its address without the final slash.
std::string servir_en_local(SoupServer* serveur) {
  soup_server_add_handler(serveur, nullptr, servir, nullptr, nullptr);
  if (!soup_server_listen_local(serveur, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr)) return {};
  GSList* uris = soup_server_get_uris(serveur);
  char* texte_uri = g_uri_to_string(static_cast<GUri*>(uris->data));
  std::string base = texte_uri;
  g_free(texte_uri);
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  if (base.ends_with("/")) base.pop_back();
  return base;
}

}  // namespace

TEST(VueEnfant, sur_la_fenetre_principale_sans_pont_ni_schemas_de_l_application) {
  if (!g_getenv("DISPLAY")) GTEST_SKIP() << "needs a display: tests/e2e/vue-enfant.test.js runs it";
  DossierTemporaire dossier;
  ApplicationEssai essai(dossier, "vueenfant");
  cadre::Application& app = *essai.app;
  SoupServer* serveur = soup_server_new(nullptr, nullptr);
  std::string base = servir_en_local(serveur);
  ASSERT_FALSE(base.empty());

  bool parcouru = false;
  essai.parcourir([&] {
    WebKitWebView* page = app.vue("main");
    GtkWindow* fenetre = app.fenetre_gtk("main");
    ASSERT_TRUE(attendre([&] { return titre_principal(page) == "accueil"; }));

    // Refusals: an unknown window, a profile that is not a plain folder name.
    auto config = [](std::string nom, std::string fenetre = "main", std::string profil = "navigateur") {
      cadre::ConfigVueEnfant c;
      c.nom = std::move(nom);
      c.fenetre = std::move(fenetre);
      c.profil = std::move(profil);
      c.rectangle = {10, 20, 300, 200};
      return c;
    };
    EXPECT_EQ(app.creer_vue_enfant(config("x", "absente")), nullptr);
    EXPECT_EQ(app.creer_vue_enfant(config("x", "main", "../dehors")), nullptr);

    cadre::VueEnfant* v = app.creer_vue_enfant(config("essai"));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(app.creer_vue_enfant(config("essai")), nullptr);
    EXPECT_EQ(app.vue_enfant("essai"), v);

    std::vector<std::string> messages, urls;
    std::vector<cadre::EvenementChargement> chargements;
    v->sur_url([&](const std::string& u) { urls.push_back(u); });
    v->sur_chargement([&](cadre::EvenementChargement e) { chargements.push_back(e); });
    v->sur_message("hote", "monde-essai", [&](const std::string& m) { messages.push_back(m); });
    v->ajouter_script("window.isole = 'cache';", "monde-essai", cadre::MomentScript::debut_document);
    v->ajouter_script(
        "window.webkit.messageHandlers.hote.postMessage(document.title + ' ' + typeof window.variablePage)",
        "monde-essai", cadre::MomentScript::fin_document);

    v->charger(base + "/");
    ASSERT_TRUE(attendre([&] { return v->titre() == "enfant" && !messages.empty(); }));
    EXPECT_EQ(v->url(), base + "/");
    EXPECT_EQ(messages.front(), "enfant undefined");
    EXPECT_NE(std::find(chargements.begin(), chargements.end(), cadre::EvenementChargement::fini), chargements.end());

    // The isolated world shares the document, not the page's variables, either way.
    EXPECT_EQ(executer(*v, "window.isole", "monde-essai").texte, "cache");
    EXPECT_EQ(executer(*v, "typeof window.variablePage", "monde-essai").texte, "undefined");
    EXPECT_EQ(executer(*v, "typeof window.isole", "").texte, "undefined");
    EXPECT_EQ(executer(*v, "document.documentElement.dataset.isoleVu", "").texte, "undefined");
    EXPECT_EQ(executer(*v, "window.variablePage", "").texte, "7");
    EXPECT_EQ(executer(*v, "({a: [1, 'b']})", "").texte, R"({"a":[1,"b"]})");
    // The page's own scripts cannot post to the host, nor reach a bridge.
    EXPECT_EQ(executer(*v, "typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.hote)", "").texte,
              "undefined");
    EXPECT_EQ(executer(*v, "typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.cadre)", "").texte,
              "undefined");
    EXPECT_EQ(executer(*v, "typeof window.__CADRE__", "").texte, "undefined");
    auto echec = executer(*v, "throw new Error('refuse ici')", "");
    EXPECT_FALSE(echec.ok);
    EXPECT_NE(echec.texte.find("refuse ici"), std::string::npos) << echec.texte;

    // Placed at its rectangle over the page, which still fills the window.
    EXPECT_TRUE(attendre([&] { return texte(place(v->vue(), page)) == "10,20 300x200"; })) << texte(place(v->vue(), page));
    v->placer({50, 60, 200, 100});
    EXPECT_TRUE(attendre([&] { return texte(place(v->vue(), page)) == "50,60 200x100"; })) << texte(place(v->vue(), page));
    GtkAllocation a_page, a_fenetre;
    gtk_widget_get_allocation(GTK_WIDGET(page), &a_page);
    gtk_widget_get_allocation(gtk_bin_get_child(GTK_BIN(fenetre)), &a_fenetre);
    EXPECT_EQ(texte(a_page), texte(a_fenetre));

    v->charger(base + "/deux");
    ASSERT_TRUE(attendre([&] { return v->titre() == "deux"; }));
    EXPECT_EQ(urls.back(), base + "/deux");
    v->precedent();
    EXPECT_TRUE(attendre([&] { return v->titre() == "enfant"; }));
    v->suivant();
    EXPECT_TRUE(attendre([&] { return v->titre() == "deux"; }));

    v->cacher();
    EXPECT_FALSE(v->visible());
    gtk_widget_show_all(GTK_WIDGET(fenetre));  // what the window's "show" command does
    EXPECT_FALSE(v->visible());
    v->montrer();
    EXPECT_TRUE(v->visible());

    // The application's schemes do not exist in the child's context.
    auto fichier = dossier.ecrire("secret.txt", "secret");
    for (const std::string& u : {std::string("app://localhost/index.html"), cadre::url_fichier_local(fichier.string())}) {
      chargements.clear();
      v->charger(u);
      EXPECT_TRUE(attendre([&] {
        return std::find(chargements.begin(), chargements.end(), cadre::EvenementChargement::echec) != chargements.end();
      })) << u;
      EXPECT_EQ(v->titre(), "deux") << u;
      EXPECT_EQ(v->url(), base + "/deux") << u;
    }

    // Its website data lives in its own folder below the application's.
    v->charger(base + "/");
    ASSERT_TRUE(attendre([&] { return v->titre() == "enfant"; }));
    executer(*v, "document.cookie = 'gardee=1; max-age=3600'", "");
    auto cookies = dossier.racine() / "web" / "vues-enfants" / "navigateur" / "cookies.sqlite";
    EXPECT_TRUE(attendre([&] { return std::filesystem::exists(cookies); })) << cookies;

    // The application's page still answers through its bridge.
    const char* uri_page = webkit_web_view_get_uri(page);
    EXPECT_TRUE(std::string_view(uri_page ? uri_page : "").starts_with(cadre::ORIGINE_APP));
    const char* appel = "window.__CADRE__.core.invoke('essai').then(function (v) { document.title = 'pont ' + v; })";
    webkit_web_view_evaluate_javascript(page, appel, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(attendre([&] { return titre_principal(page) == "pont oui"; }));

    app.detruire_vue_enfant("essai");
    EXPECT_EQ(app.vue_enfant("essai"), nullptr);
    parcouru = true;
  });
  g_object_unref(serveur);
  EXPECT_TRUE(parcouru);
}

// The browser's polling over a real child view: the address bar is only ever given the
// shown document's web address, and the polling lets go of the view when it goes.
TEST(VueEnfant, le_sondage_ne_signale_que_l_adresse_web_du_document_montre) {
  if (!g_getenv("DISPLAY")) GTEST_SKIP() << "needs a display: tests/e2e/vue-enfant.test.js runs it";
  DossierTemporaire dossier;
  auto essai = std::make_unique<ApplicationEssai>(dossier, "sondage");
  SoupServer* serveur = soup_server_new(nullptr, nullptr);
  std::string base = servir_en_local(serveur);
  ASSERT_FALSE(base.empty());
  std::mutex mutex;
  std::vector<std::string> adresses;
  definir_puits_evenements([&](std::string_view nom, const std::string& charge) {
    std::lock_guard verrou(mutex);
    if (nom == "navigateur-url-changee") adresses.push_back(charge);
  });
  auto signalees = [&] {
    std::lock_guard verrou(mutex);
    return adresses;
  };
  // The task outlives the test: its state does too.
  static NavigateurEnfantState etat;
  std::optional<cadre::LienVueEnfant> lien;

  essai->parcourir([&] {
    cadre::ConfigVueEnfant config;
    config.nom = "navigateur";
    config.rectangle = {0, 0, 400, 300};
    cadre::VueEnfant* v = essai->app->creer_vue_enfant(config);
    ASSERT_NE(v, nullptr);
    lien = v->lien();
    v->charger(base + "/lente?1");
    demarrer_sondage_navigateur_enfant(v, etat);
    // Pending: the view's address is the asked one, the shown document has none.
    EXPECT_EQ(v->url(), base + "/lente?1");
    EXPECT_EQ(v->url_engagee(), "");
    ASSERT_TRUE(attendre([&] { return v->titre() == "lente" && !signalees().empty() && signalees().back().find("vue=1") != std::string::npos; }));
    EXPECT_EQ(v->url_engagee(), base + "/lente?vue=1");

    v->charger(base + "/lente?2");
    EXPECT_EQ(v->url_engagee(), base + "/lente?vue=1");
    ASSERT_TRUE(attendre([&] { return signalees().back().find("vue=2") != std::string::npos; }));
    // Each event a change, each the shown document's web address: never the blank one, the
    // pending one, nor the page's video address.
    auto a = signalees();
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_TRUE(a[i].starts_with("\"" + base + "/lente?")) << a[i];
      EXPECT_TRUE(i == 0 || a[i] != a[i - 1]) << a[i];
    }
    EXPECT_TRUE(lien->avec([](cadre::VueEnfant&) {}));
  });
  // The application is gone while the polling still ticks, with no loop left to run: its
  // next ticks find no view (they once read the freed one) and the task ends.
  essai.reset();
  std::this_thread::sleep_for(2 * PERIODE_SONDAGE + std::chrono::milliseconds(300));
  ASSERT_TRUE(lien.has_value());
  EXPECT_FALSE(lien->avec([](cadre::VueEnfant&) {}));
  definir_puits_evenements(nullptr);
  g_object_unref(serveur);
}
