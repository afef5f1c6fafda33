#include <gtk/gtk.h>

#include "cadre/plugins.hpp"

namespace cadre::plugins {

void ramener_fenetre(Application& app, std::string_view label) {
  GtkWindow* w = app.fenetre_gtk(label);
  // A hidden window stays hidden (another window may stand in for it); presenting it would
  // show it.
  if (!w || !gtk_widget_get_visible(GTK_WIDGET(w))) return;
  gtk_window_deiconify(w);
  gtk_window_present(w);
}

}  // namespace cadre::plugins
