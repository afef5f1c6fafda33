/*
 * Swaps the main window and the floating widget, showing one and hiding the other. The two
 * commands send their swap to the main thread through `sur_les_fenetres`, while the window-event
 * handler calls `revenir_a_la_principale` directly. Windows are looked up by label at each use and
 * no pointer to them is kept, so a destroyed window is simply not found.
 */
#include "player/widget.hpp"

#include <gtk/gtk.h>

#include <functional>

#include "common-framework/fil_principal.hpp"

namespace {

using namespace commandes;

constexpr std::string_view PRINCIPALE = "main";
const char* const SANS_PRINCIPALE = "Fenetre principale introuvable";

void montrer_et_focaliser(GtkWindow* w) {
  // Showing comes first because the window may be hidden; `gtk_window_present` then raises it and
  // asks for the focus.
  gtk_widget_show_all(GTK_WIDGET(w));
  gtk_window_present(w);
}

// The main window back in front, the widget hidden (never destroyed: shown again, its page
// is already up to date).
Resultat<Json> revenir_a_la_principale(cadre::Application& app) {
  if (GtkWindow* w = app.fenetre_gtk(LABEL_WIDGET)) gtk_widget_hide(GTK_WIDGET(w));
  GtkWindow* principale = app.fenetre_gtk(PRINCIPALE);
  if (!principale) return erreur(SANS_PRINCIPALE);
  montrer_et_focaliser(principale);
  return Json(nullptr);
}

// The widget is shown or created before the main window is hidden, so a failed creation leaves the
// user with the main window still visible.
Resultat<Json> passer_au_widget(cadre::Application& app) {
  if (GtkWindow* w = app.fenetre_gtk(LABEL_WIDGET)) montrer_et_focaliser(w);
  else if (!app.creer_fenetre(config_fenetre_widget())) return erreur("Impossible de creer la fenetre du widget");
  GtkWindow* principale = app.fenetre_gtk(PRINCIPALE);
  if (!principale) return erreur(SANS_PRINCIPALE);
  gtk_widget_hide(GTK_WIDGET(principale));
  return Json(nullptr);
}

// Both commands run their window work on the main thread, in order.
asio::awaitable<Resultat<Json>> sur_les_fenetres(cadre::Application* app, Resultat<Json> (*travail)(cadre::Application&)) {
  if (!app) co_return erreur(SANS_PRINCIPALE);
  // The pointers are captured by value. GTK calls belong on the main thread, and the awaiting
  // command gets the swap's result back from there.
  std::function<Resultat<Json>()> f = [app, travail] { return travail(*app); };
  co_return co_await sur_fil_principal(std::move(f));
}

}  // namespace

// The window has no frame and a transparent background, so what the user sees of it is what the
// page draws.
cadre::ConfigFenetre config_fenetre_widget() {
  cadre::ConfigFenetre c;
  c.label = std::string(LABEL_WIDGET);
  c.url = "widget/widget.html";
  c.titre = "Vantelor 4K Raduveva";
  c.largeur = 300;
  c.hauteur = 100;
  c.redimensionnable = false;
  c.decorations = false;
  c.transparent = true;
  c.toujours_dessus = true;
  c.barre_taches = false;
  c.ombre = false;
  return c;
}

bool fermer_widget_avec_principale(cadre::Application& app, const std::string& label, cadre::EvenementFenetre e) {
  if (e != cadre::EvenementFenetre::fermeture_demandee) return false;
  GtkWindow* widget = app.fenetre_gtk(LABEL_WIDGET);
  // With no widget made yet, there is nothing to take along or bring back, and the close goes
  // ahead.
  if (!widget) return false;
  if (label == PRINCIPALE) {
    // Destroyed, not hidden, and false is answered so that the main window's own close goes on.
    gtk_widget_destroy(GTK_WIDGET(widget));
    return false;
  }
  // Closed by the system (its shortcut, a panel): left as it is, the process would run on
  // with no window shown at all.
  if (label == LABEL_WIDGET && app.fenetre_gtk(PRINCIPALE)) return revenir_a_la_principale(app).ok();
  // Also reached when the widget is closed while no main window exists: keeping it open would
  // serve nothing, so its close proceeds.
  return false;
}

void enregistrer_commandes_widget(cadre::Application& app) {
  // The handler keeps a reference to `app`, which must therefore outlive it.
  app.evenements_fenetre([&app](const std::string& label, cadre::EvenementFenetre e) {
    return fermer_widget_avec_principale(app, label, e);
  });
  enregistrer<cmd::activer_widget>([](cmd::activer_widget::Args, Contexte c) -> asio::awaitable<Resultat<Json>> {
    co_return co_await sur_les_fenetres(c.app, passer_au_widget);
  });
  enregistrer<cmd::quitter_widget>([](cmd::quitter_widget::Args, Contexte c) -> asio::awaitable<Resultat<Json>> {
    co_return co_await sur_les_fenetres(c.app, revenir_a_la_principale);
  });
}
