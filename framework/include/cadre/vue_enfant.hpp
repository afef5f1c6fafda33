#pragma once
// A child web view laid over a window's page at a rectangle: a browser of outside pages
// inside the application's window. It has its own web context (its own website data,
// persistent cookies) and its own content manager: no bridge to the application's
// commands and none of the application's schemes. Main thread only: a task reaches it
// through sur_thread_principal.
#include <functional>
#include <memory>
#include <string>

typedef struct _WebKitWebView WebKitWebView;

namespace cadre {

// CSS pixels of the window's page.
struct Rectangle {
  double x = 0, y = 0, largeur = 0, hauteur = 0;
  bool operator==(const Rectangle&) const = default;
};

struct ConfigVueEnfant {
  std::string nom;              // unique among the child views
  std::string fenetre = "main";  // label of the window it lies over
  Rectangle rectangle;
  // Folder of its website data, below the application's web data folder; child views of
  // one profile share cookies and storage.
  std::string profil = "navigateur";
  bool visible = true;
};

enum class MomentScript { debut_document, fin_document };
enum class CadresScript { principal, tous };
enum class EvenementChargement { debut, redirection, engage, fini, echec };

// A script's result: a string as itself, undefined as empty text, any other value as its
// JSON text; or the exception's text when `ok` is false.
struct ResultatScript {
  bool ok = false;
  std::string texte;
};

class VueEnfant;

// A handle to a child view that does not keep it, for a task that may outlive it: the
// view's destruction waits for a call in progress, and the calls after it find nothing.
// Used on the main thread (or a thread that holds its context), as the view is.
class LienVueEnfant {
 public:
  struct Partage;
  explicit LienVueEnfant(std::shared_ptr<Partage> partage) : partage_(std::move(partage)) {}
  // Runs `f` with the view while it exists; false, and `f` not run, once it is gone.
  bool avec(const std::function<void(VueEnfant&)>& f) const;

 private:
  std::shared_ptr<Partage> partage_;
};

class VueEnfant {
 public:
  struct Impl;
  explicit VueEnfant(std::unique_ptr<Impl> impl);
  ~VueEnfant();
  VueEnfant(const VueEnfant&) = delete;
  VueEnfant& operator=(const VueEnfant&) = delete;

  const std::string& nom() const;
  const std::string& fenetre() const;  // label of the window it lies over
  WebKitWebView* vue() const;

  void placer(Rectangle r);
  Rectangle rectangle() const;
  void montrer();
  void cacher();
  bool visible() const;

  void charger(const std::string& url);
  void precedent();
  void suivant();
  void recharger();
  void arreter();
  std::string url() const;
  // The address of the document the view shows: the one of its last committed load, or
  // of a change of address within that document; empty before the first commit. Unlike
  // url(), never the address of a load still pending.
  std::string url_engagee() const;
  std::string titre() const;
  LienVueEnfant lien() const;

  // `monde` empty: the page's own world; otherwise an isolated world of that name, which
  // shares the page's document but none of its script variables.
  void executer_script(const std::string& source, const std::string& monde, std::function<void(ResultatScript)> fini);
  void ajouter_script(const std::string& source, const std::string& monde, MomentScript moment,
                      CadresScript cadres = CadresScript::principal);

  void sur_url(std::function<void(const std::string&)> rappel);
  void sur_titre(std::function<void(const std::string&)> rappel);
  void sur_chargement(std::function<void(EvenementChargement)> rappel);
  // Messages posted from the world `monde` with window.webkit.messageHandlers[canal]
  // .postMessage(value), as text (see ResultatScript). The page's own world cannot post
  // to it unless `monde` is empty.
  void sur_message(const std::string& canal, const std::string& monde, std::function<void(const std::string&)> rappel);

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace cadre
