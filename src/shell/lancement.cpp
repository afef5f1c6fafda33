#include "shell/lancement.hpp"

#include <gio/gio.h>
#include <glib-unix.h>
#include <malloc.h>
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <string_view>

#include <cadre/jalons.hpp>
#include <cadre/plugins.hpp>

#include <filesystem>
#include <vector>

#include "browser/commandes_navigateur.hpp"
#include "common/evenements.hpp"
#include "config/acces.hpp"
#include "config/contexte.hpp"
#include "config/plugins.hpp"
#include "downloads/commandes_telechargements.hpp"
#include "library/commandes_bibliotheque.hpp"
#include "library/commandes_tags.hpp"
#include "moteur-mobile/moteur_mobile.hpp"
#include "navigateur-mobile/navigateur_mobile.hpp"
#include "player/commandes_lecteur.hpp"
#include "player/widget.hpp"
#include "playlists/commandes_playlists.hpp"
#include "services/commandes_services.hpp"
#include "services/signalement.hpp"
#include "shell/commandes.hpp"
#include "shell/fichiers_demarrage.hpp"
#include "shell/script_demarrage.hpp"
#include "shell/systeme.hpp"
#include "state/fichiers_etat.hpp"
#include "state/commandes_etat.hpp"
#include "themes/commandes_themes.hpp"
#include "themes/polices.hpp"
#include "toolbox/commandes_conversion.hpp"
#include "toolbox/commandes_images.hpp"
#include "tools/commandes_outils.hpp"
#include "toolbox/commandes_miniatures.hpp"
#include "toolbox/traitement.hpp"
#include "toolbox/vectorisation.hpp"
#include "tools/processus.hpp"

namespace {

// The context is built on a thread of its own with an 8 MiB stack, and waited for.
std::optional<cadre::Contexte> construire_contexte(const cadre::FournisseurRessources& ressources) {
  struct Travail {
    const cadre::FournisseurRessources* ressources;
    std::optional<cadre::Contexte> resultat;
  } travail{&ressources, std::nullopt};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 8 * 1024 * 1024);
  pthread_t fil;
  auto corps = [](void* p) -> void* {
    auto* t = static_cast<Travail*>(p);
    pthread_setname_np(pthread_self(), "contexte-genere");
    try {
      t->resultat = contexte_application(*t->ressources);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "the generated context failed during its creation: %s\n", e.what());
    }
    return nullptr;
  };
  if (pthread_create(&fil, &attr, corps, &travail) != 0) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack\n");
    std::abort();
  }
  pthread_attr_destroy(&attr);
  pthread_join(fil, nullptr);
  return std::move(travail.resultat);
}

void definir_variable(const char* nom, const char* valeur) {
  if (setenv(nom, valeur, 1) != 0) {
    std::fprintf(stderr, "failed to set environment variable `%s` to `%s`: %s\n", nom, valeur, std::strerror(errno));
    std::abort();
  }
}

void installer_plugins(cadre::Application& app, bool automation) {
  namespace p = cadre::plugins;
  p::installer_presse_papiers(app);
  p::installer_dialogue(app);
  p::installer_ouvreur(app, p::PorteeUrl{portee_liens(), {}});
  p::PorteeUrl http{portee_http(), {}};
  // Test seams, honoured only under automation: a loopback server inside the HTTP scope,
  // and a stand-in for the executable that an update replaces.
  const char* portee_test = automation ? std::getenv("VANTELOR_TEST_PORTEE_HTTP") : nullptr;
  if (portee_test && *portee_test) http.autorises.emplace_back(portee_test);
  p::installer_http(app, std::move(http));
  p::installer_notification(app, std::string(NOM_PRODUIT));
  auto reglages = reglages_mise_a_jour();
  p::ConfigMiseAJour maj;
  maj.endpoints = {reglages.endpoint};
  maj.pubkey = reglages.pubkey;
  maj.version_courante = std::string(VERSION_APPLICATION);
  const char* cible_test = automation ? std::getenv("VANTELOR_TEST_EXECUTABLE_MISE_A_JOUR") : nullptr;
  if (cible_test && *cible_test) maj.executable = cible_test;
  p::installer_mise_a_jour(app, std::move(maj));
  p::installer_processus(app);
}

// SIGTERM and SIGINT end the loop as a closed window does, so that the quit below runs.
void quitter_sur_signal() {
  for (int signal : {SIGTERM, SIGINT})
    g_unix_signal_add(
        signal,
        [](gpointer) -> gboolean {
          if (GApplication* g = g_application_get_default()) g_application_quit(g);
          return G_SOURCE_CONTINUE;
        },
        nullptr);
}

}  // namespace

int run(int argc, char** argv) {
  // First, while the process has one thread.
  cadre::activer_jalons(std::getenv("VANTELOR_TRACE_DEMARRAGE"));
  cadre::jalon("main");
  demarrer_gardien_enfants();
  definir_variable("PYTHONIOENCODING", "utf-8");
  definir_variable("PYTHONUTF8", "1");
  // glibc raises a heap's trim threshold to twice the largest block it has handed back: once
  // the page has decoded its wallpaper (a few MB), up to 8 MB of freed heap stays with the
  // web process for its whole life. A fixed threshold keeps it at the default 128 KB; the web
  // view's processes read it from the environment they inherit, this one from mallopt.
  definir_variable("GLIBC_TUNABLES", reglages_malloc_enfants(std::getenv("GLIBC_TUNABLES")).c_str());
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
  // fontconfig reads its configuration (some milliseconds) for the page's font stacks while
  // the start goes on: once the environment, which it reads, is set.
  auto familles_polices = std::async(std::launch::async, familles_polices_installees);

  bool automation = false;
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--automation") automation = true;

  // The start-up lists: the command line's media files go to one of them.
  static FichiersDemarrageState fichiers_ouvrir;
  static AjoutSeulDemarrageState fichiers_ajouter;
  static NavigateurEnfantState navigateur;
  {
    std::error_code e;
    auto dossier = std::filesystem::current_path(e);
    remplir_listes_demarrage(lire_ligne_commande(std::vector<std::string>(argv, argv + argc), dossier), fichiers_ouvrir,
                             fichiers_ajouter);
  }

  cadre::jalon("listes de démarrage");
  auto contexte = construire_contexte(ressources_www());
  if (!contexte) return 101;
  cadre::jalon("contexte");
  contexte->scripts_page = cadre::plugins::scripts_page();
  // The timer scale is a test seam, honoured only under automation.
  const auto preferences = debut_preferences();
  // The record of megabytes is read, checked and put in its answer's form while GTK and the
  // web view start: the page finds it ready when it asks.
  precharger_preferences();
  static const std::string demarrage = script_demarrage(
      preferences.themeMode, automation ? std::getenv("VANTELOR_ECHELLE_MINUTERIES") : nullptr);
  contexte->scripts_page.push_back(demarrage);
  static const std::string langue = script_langue_demarrage(preferences.langue);
  contexte->scripts_page.push_back(langue);
  static const std::string services = script_services();
  contexte->scripts_page.push_back(services);
  static const std::string polices = script_polices_demarrage(familles_polices.get());
  contexte->scripts_page.push_back(polices);

  cadre::jalon("scripts de page");
  cadre::Options options;
  options.automation = automation;
  // The executable's name: what WebKitWebDriver asks for, and the HTTP requests' agent.
  options.nom_automation = "vantelor-raduveva";
  options.navigation_libre = std::getenv("VANTELOR_TEST_NAVIGATION_LIBRE") != nullptr;
  options.outils_developpement = std::getenv("VANTELOR_OUTILS_DEV") != nullptr;
  options.console_sur_sortie = std::getenv("VANTELOR_CONSOLE") != nullptr;
  options.agent_http = options.nom_automation;
  // Test seam, honoured only under automation: the pages take another platform's agent.
  if (const char* a = automation ? std::getenv("VANTELOR_TEST_AGENT_PAGES") : nullptr) options.agent_pages = a;
  options.origines_connexion = {origine_serveur()};
  cadre::Application app(std::move(*contexte), options);
  definir_puits_evenements([&app](std::string_view nom, const std::string& charge) {
    app.emettre(std::string(nom), charge);
  });
  app.controle_acces(controle_acces_application());
  app.seconde_instance([&app](std::vector<std::string> args, std::string dossier) {
    relayer_seconde_instance(fichiers_ouvrir, fichiers_ajouter, args, dossier,
                             [&app] { cadre::plugins::ramener_fenetre(app, "main"); });
  });
  installer_plugins(app, automation);
  app.plugin("moteur-mobile", initialiser_moteur_mobile());
  app.plugin("navigateur-mobile", initialiser_navigateur_mobile());
  enregistrer_commandes_mobiles();
  enregistrer_commandes_fichiers_demarrage(fichiers_ouvrir, fichiers_ajouter);
  enregistrer_commandes_systeme();
  enregistrer_commandes_outils();
  enregistrer_commandes_telechargements();
  enregistrer_commandes_playlists();
  enregistrer_commandes_etat();
  enregistrer_commandes_bibliotheque();
  enregistrer_commandes_tags();
  enregistrer_commandes_conversion();
  enregistrer_commandes_lecteur();
  enregistrer_commandes_widget(app);
  enregistrer_commandes_miniatures();
  enregistrer_commandes_images();
  enregistrer_commandes_navigateur(navigateur);
  enregistrer_commandes_themes();
  enregistrer_commandes_services();
  app.commandes(commandes::table_commandes);
  // The toolbox work files that a quit or a kill cut short, left beside their sources. Only
  // once this process is known to be the running instance: a second launch, which hands
  // over and ends, would delete the files of the first one's jobs under way.
  app.au_demarrage(retirer_travaux_boite_abandonnes);
  quitter_sur_signal();
  cadre::jalon("commandes enregistrées");
  int statut = app.executer(argc, argv);
  vider_fil_ecritures();  // the settings and queue writes still waiting are made first
  // The blocking pool's threads are joined at exit: a trace under way would keep the
  // windowless process alive until it ends.
  annuler_vectorisations();
  // The tools' output goes nowhere once the host is gone: they stop here, their partial
  // files kept for a resume.
  arreter_tous_les_enfants();
  if (cadre::plugins::redemarrage_demande()) cadre::plugins::redemarrer(argv);
  return statut != 0 ? statut : cadre::plugins::statut_sortie_demande();
}
