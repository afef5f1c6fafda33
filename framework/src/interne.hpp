#pragma once
// What the framework's own files share: a window with its view, and the application's
// state. Each concern (bridge, schemes, windows, automation, child views) adds its part in
// a file of its own.
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "cadre/application.hpp"
#include "cadre/vue_enfant.hpp"
#include "gobjet.hpp"
#include "plugins/commun.hpp"
#include "reponses_differees.hpp"
#include "serveur_media.hpp"

namespace cadre {

using detail::Possede;
using detail::posseder;

// Where a page reads a large reply of the bridge from the loopback server, by its token:
// <media base>__reponse/<token> (the core script names it too).
inline constexpr std::string_view CHEMIN_REPONSES = "/__reponse/";

// 128 random bits in hexadecimal: the bridge's key, the media server's.
std::string cle_aleatoire();

// The rule of both roads to a local file, the local-file scheme and the media server: an
// absolute path to a regular file. Opened before it is asked what it is, and served from
// that descriptor: a path swapped between a check and an open could otherwise be served
// unchecked, or hold the open (a FIFO) and the main loop for ever.
struct FichierLocal {
  int fd = -1;  // owned; -1 when refused
  std::uint64_t taille = 0;
  // 200 when opened; 403 for a regular file that cannot be read; 404 for anything else.
  int statut = 404;

  FichierLocal() = default;
  FichierLocal(FichierLocal&& o) noexcept : fd(std::exchange(o.fd, -1)), taille(o.taille), statut(o.statut) {}
  FichierLocal& operator=(FichierLocal&&) = delete;
  ~FichierLocal() {
    if (fd >= 0) ::close(fd);
  }
  int liberer() { return std::exchange(fd, -1); }
};
FichierLocal ouvrir_fichier_local(const std::string& chemin);

struct Fenetre {
  std::string label;
  GtkWindow* fenetre = nullptr;
  WebKitWebView* vue = nullptr;
  // Holds the view and, over it, the child views at their rectangles.
  GtkOverlay* calque = nullptr;
  bool calque_enfants = false;  // the overlay places child views
  Application::Impl* impl = nullptr;
  // The last button press on the page, which a window move or resize continues.
  guint bouton = 1;
  gdouble x_racine = 0, y_racine = 0;
  guint32 instant = GDK_CURRENT_TIME;
  GdkWindowState etat = GdkWindowState(0);
  int largeur = 0, hauteur = 0;
};

// The page's own text files once decoded, kept for the process's life: a page load asks for
// the same few files again, and decoding them each time would sit on the main thread's
// path. They are decoded on a thread of its own at start, while GTK and WebKit start up;
// any other file is decoded when asked for, and not kept.
class CacheDecode {
 public:
  ~CacheDecode();
  void prechauffer(const FournisseurRessources* ressources);
  // A new reference to the file's bytes, or none when the key is unknown or does not decode.
  Possede<GBytes, g_bytes_unref> obtenir(const FournisseurRessources& ressources, const std::string& cle);

 private:
  std::mutex mutex_;
  std::map<std::string, Possede<GBytes, g_bytes_unref>, std::less<>> octets_;
  std::thread prechauffage_;
};

struct Application::Impl {
  Contexte contexte;
  Options options;
  std::string cle;
  GtkApplication* app = nullptr;
  Possede<WebKitWebContext> web;
  std::map<std::string, std::unique_ptr<Fenetre>, std::less<>> fenetres;
  Gestionnaire commandes;
  std::map<std::string, Gestionnaire, std::less<>> plugins;
  ControleAcces acces;
  GestionnaireFenetres evenements_fenetre;
  std::function<void(std::vector<std::string>, std::string)> seconde;
  std::vector<std::function<void()>> demarrage;
  bool demarree = false;
  std::string csp;
  // The loopback media server, its key and the base of its addresses ("" when it did not start).
  std::unique_ptr<ServeurMedia> serveur_media;
  std::string jeton_media, origine_media, base_media;
  CacheDecode decodes;
  // The first window's view, made before the application's start-up (see executer).
  std::unique_ptr<Fenetre> vue_avancee;
  // Child views by name, and the web contexts they share by profile.
  std::map<std::string, std::unique_ptr<VueEnfant>, std::less<>> enfants;
  std::map<std::string, Possede<WebKitWebContext>, std::less<>> contextes_enfants;
  // Large replies waiting for their page's read, and the sweep of those never read.
  detail::ReponsesDifferees reponses_differees;
  guint balayage_reponses = 0;

  Impl();
  ~Impl();

  Fenetre* trouver(std::string_view label);
  // Whether the view is one of the application's windows' views (child views are not).
  bool vue_de_l_application(WebKitWebView* vue) const;

  // application.cpp
  void preparer_web();

  // pont.cpp
  void brancher_pont(WebKitUserContentManager* gestion, Fenetre* f, const ConfigFenetre& c);
  void recevoir(Fenetre* f, JSCValue* valeur, WebKitScriptMessageReply* brute);
  void distribuer(Appel& appel);
  // Keeps a large reply for the view's read and gives its token.
  std::string differer_reponse(WebKitWebView* vue, std::string texte);
  void emettre(const std::string& evenement, const std::string& charge, const std::string& label);
  void installer_plugins_evenement_et_app();

  // schemas.cpp
  void enregistrer_schemas();
  void servir_app(WebKitURISchemeRequest* requete);
  void servir_fichier(WebKitURISchemeRequest* requete);

  // serveur_media.cpp
  void demarrer_serveur_media();

  // fenetre.cpp
  std::unique_ptr<Fenetre> preparer_vue(const ConfigFenetre& c);
  bool creer(const ConfigFenetre& c);
  void installer_plugin_fenetre();

  // automation.cpp
  void autoriser_automation();

  // vue_enfant.cpp
  VueEnfant* creer_enfant(const ConfigVueEnfant& config);
  void detruire_enfants_de(std::string_view label);
};

using plugins::texte_json;

}  // namespace cadre
