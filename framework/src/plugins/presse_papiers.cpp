// The system clipboard: text in and out.
#include <gtk/gtk.h>

#include "cadre/plugins.hpp"
#include "plugins/commun.hpp"

namespace cadre::plugins {

void installer_presse_papiers(Application& app) {
  app.plugin("clipboard-manager", [](Appel& a) {
    auto cmd = nom_commande(a);
    GtkClipboard* pp = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    if (cmd == "read_text") {
      // Asynchronous: the owner may be another process that answers later.
      auto* reponse = new Reponse(a.reponse);
      // The callback can run after this handler has returned, hence the heap copy of the response.
      // The callback takes ownership and frees it whichever answer it gives.
      gtk_clipboard_request_text(
          pp,
          [](GtkClipboard*, const gchar* texte, gpointer d) {
            std::unique_ptr<Reponse> r(static_cast<Reponse*>(d));
            // Null means no text could be had; an empty string is still a success.
            if (texte) r->ok(texte_json(texte));
            else r->erreur("The clipboard contents were not available in the requested format or the clipboard is empty.");
          },
          reponse);
    } else if (cmd == "write_text") {
      auto args = arguments(a);
      std::string texte = args.contains("text") && args["text"].is_string() ? args["text"].get<std::string>() : "";
      // The length is in bytes, not characters: "é" in UTF-8 counts for two.
      gtk_clipboard_set_text(pp, texte.c_str(), static_cast<gint>(texte.size()));
      // Asks the desktop's clipboard manager to keep the text once the application has exited.
      gtk_clipboard_store(pp);
      a.reponse.ok("null");
    } else if (cmd == "clear") {
      gtk_clipboard_clear(pp);
      a.reponse.ok("null");
    } else {
      return false;
    }
    return true;
  });
}

}  // namespace cadre::plugins
