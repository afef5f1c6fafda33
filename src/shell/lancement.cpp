#include "shell/lancement.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "common/evenements.hpp"
#include "config/acces.hpp"
#include "config/contexte.hpp"
#include "downloads/commandes_telechargements.hpp"
#include "moteur-mobile/moteur_mobile.hpp"
#include "navigateur-mobile/navigateur_mobile.hpp"
#include "state/commandes_etat.hpp"
#include "tools/commandes_outils.hpp"
#include "library/commandes_bibliotheque.hpp"
#include "shell/commandes.hpp"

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

}  // namespace

int run(int argc, char** argv) {
  definir_variable("PYTHONIOENCODING", "utf-8");
  definir_variable("PYTHONUTF8", "1");

  bool automation = false;
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--automation") automation = true;

  auto contexte = construire_contexte(ressources_www());
  if (!contexte) return 101;

  cadre::Options options{automation, "vantelor-raduveva", std::getenv("VANTELOR_TEST_NAVIGATION_LIBRE") != nullptr};
  cadre::Application app(std::move(*contexte), options);
  definir_puits_evenements([&app](std::string_view nom, const std::string& charge) {
    app.emettre(std::string(nom), charge);
  });
  app.controle_acces(controle_acces_application());
  app.plugin("moteur-mobile", initialiser_moteur_mobile());
  app.plugin("navigateur-mobile", initialiser_navigateur_mobile());
  enregistrer_commandes_mobiles();
  enregistrer_commandes_outils();
  enregistrer_commandes_telechargements();
  enregistrer_commandes_etat();
  enregistrer_commandes_bibliotheque();
  app.commandes(commandes::table_commandes);
  int statut = app.executer(argc, argv);
  return statut;
}
