#pragma once
// The web-view application framework: windows addressed by label, the packaged-file and
// local-file schemes, the bridge between page scripts and the host, events, single
// instance. It knows nothing of what the application does.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cadre/ressources.hpp"
#include "cadre/vue_enfant.hpp"

typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;

namespace cadre {

// Origin of the application's own pages, served by the `app` scheme.
inline constexpr std::string_view ORIGINE_APP = "app://localhost/";

struct ConfigFenetre {
  std::string label = "main";
  std::string url = "index.html";
  std::string titre;
  double largeur = 800, hauteur = 600;
  std::optional<double> largeur_min, hauteur_min;
  bool centre = false;
  bool transparent = false;
  bool decorations = true;
  bool ombre = true;
  bool glisser_deposer = true;  // false: drops reach the page as drag-and-drop events
  bool redimensionnable = true;
  bool visible = true;
  bool barre_taches = true;
  bool toujours_dessus = false;
};

struct InfosPaquet {
  std::string nom, version, auteurs, description, nom_paquet;
};

struct Contexte {
  std::string identifiant;  // reverse-domain identifier; also the D-Bus name
  InfosPaquet paquet;
  std::vector<ConfigFenetre> fenetres;
  const FournisseurRessources* ressources = nullptr;
  std::array<std::uint8_t, 32 * 32 * 4> icone{};  // RGBA, unpremultiplied, top row first
  std::vector<std::string_view> scripts_page;     // plugin page scripts, after the core one
  std::filesystem::path dossier_donnees_web;      // persistent web storage of the pages
};

// The answer channel of one call: used once, from any thread.
class Reponse {
 public:
  struct Etat;
  Reponse() = default;
  explicit Reponse(std::shared_ptr<Etat> e) : etat_(std::move(e)) {}
  void ok(std::string json) const;         // the value, as JSON text
  void erreur(std::string texte) const;    // the text the page's promise is rejected with
  bool valide() const { return etat_ != nullptr; }

 private:
  std::shared_ptr<Etat> etat_;
};

struct Appel {
  std::string commande;
  std::string args = "{}";  // JSON text of the argument object
  bool octets = false;      // the page sent raw bytes instead of an object
  std::string fenetre;      // label of the calling window
  std::string url_page;     // address of the calling page
  Reponse reponse;
};

// Answers whether it took the call; an application handler that declines leaves the
// framework to answer "Command {} not found".
using Gestionnaire = std::function<bool(Appel&)>;

// Decides, before any command runs, whether the calling window and page may run it;
// answers the refusal text, or nothing when allowed.
using ControleAcces = std::function<std::optional<std::string>(const Appel&)>;

// What happens to a window, as the window-event handler hears it.
enum class EvenementFenetre { fermeture_demandee };

// Hears every window's events on the main thread; answers true to keep a requested close
// from happening.
using GestionnaireFenetres = std::function<bool(const std::string& label, EvenementFenetre)>;

struct Options {
  bool automation = false;  // let WebKitWebDriver drive the application
  std::string nom_automation;
  // Test seam: the main view may navigate to any address (to prove that outside pages
  // get no bridge). Honoured only together with `automation`.
  bool navigation_libre = false;
  bool outils_developpement = false;  // the web inspector in the application's pages
  bool console_sur_sortie = false;    // the pages' console messages on standard output
  std::string agent_http;             // User-Agent of the host's own HTTP requests
  std::string agent_pages;            // User-Agent of the application's pages; empty: WebKit's
  // Outside servers the pages' own fetch may reach, as origins ("https://host[:port]");
  // anything else is left out of the pages' policy.
  std::vector<std::string> origines_connexion;
};

class Application {
 public:
  Application(Contexte contexte, Options options);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  static Application* courante();

  void commandes(Gestionnaire g);
  // A plugin's commands, reached as "plugin:<nom>|<commande>".
  void plugin(std::string nom, Gestionnaire g);
  void controle_acces(ControleAcces c);
  // The one handler of window events.
  void evenements_fenetre(GestionnaireFenetres g);
  // Arguments and working folder of a later launch, on the running instance.
  void seconde_instance(std::function<void(std::vector<std::string>, std::string)> rappel);
  // Runs once the windows of the configuration exist.
  void au_demarrage(std::function<void()> rappel);

  int executer(int argc, char** argv);

  // Events to every window (fenetre empty) or to one window by label; any thread.
  void emettre(std::string evenement, std::string charge_json, std::string fenetre = {});

  GtkWindow* fenetre_gtk(std::string_view label) const;
  WebKitWebView* vue(std::string_view label) const;
  bool creer_fenetre(const ConfigFenetre& config);
  std::vector<std::string> labels() const;
  const Contexte& contexte() const;
  const Options& options() const;

  // Child views over a window's page (main thread). Creation answers nothing when the
  // window is unknown or the name taken; a child view lives until it is destroyed or its
  // window is.
  VueEnfant* creer_vue_enfant(const ConfigVueEnfant& config);
  VueEnfant* vue_enfant(std::string_view nom) const;
  void detruire_vue_enfant(std::string_view nom);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Runs `f` on the main thread, from any thread.
void sur_thread_principal(std::function<void()> f);

// Address under which the page loads a local file (contains "asset.localhost").
std::string url_fichier_local(std::string_view chemin);

}  // namespace cadre
