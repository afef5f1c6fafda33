// Native file, folder and message dialogs. Each answers asynchronously so that the event
// loop keeps running while the dialog is open.
#include <gtk/gtk.h>

#include "cadre/plugins.hpp"
#include "gobjet.hpp"
#include "plugins/commun.hpp"

namespace cadre::plugins {

namespace {

// What one open chooser needs until its answer. GTK does not keep a native chooser alive by
// itself, so the reference held here does; the response handler frees the whole.
struct Selecteur {
  detail::Possede<GtkFileChooserNative> dialogue;  // until the answer
  Reponse reponse;
  bool plusieurs;
  bool enregistrer;
};

// The options may come nested under "options" or directly among the arguments; both forms read the
// same from here on.
nlohmann::json options_de(const nlohmann::json& args) {
  return args.contains("options") && args["options"].is_object() ? args["options"] : args;
}

// A missing key and a value of another type both read as an empty string, so callers test only for
// emptiness.
std::string texte(const nlohmann::json& o, const char* cle) {
  return o.contains(cle) && o[cle].is_string() ? o[cle].get<std::string>() : std::string();
}
bool vrai(const nlohmann::json& o, const char* cle) { return o.contains(cle) && o[cle].is_boolean() && o[cle].get<bool>(); }

// Extensions match whatever their letter case: "mp3" gives "*.[mM][pP]3".
std::string motif_extension(const std::string& extension) {
  // The lone star stands for any file, with or without an extension; "*.*" would leave out names
  // that have no dot.
  if (extension == "*") return "*";
  std::string motif = "*.";
  for (unsigned char c : extension) {
    if (std::isalpha(c)) {
      motif.push_back('[');
      motif.push_back(static_cast<char>(std::tolower(c)));
      motif.push_back(static_cast<char>(std::toupper(c)));
      motif.push_back(']');
    } else {
      motif.push_back(static_cast<char>(c));
    }
  }
  return motif;
}

void ouvrir_selecteur(Application& app, Appel& a, bool enregistrer) {
  auto o = options_de(arguments(a));
  const bool dossier = vrai(o, "directory");
  // Saving takes precedence over "directory", which counts only when opening.
  GtkFileChooserAction action = enregistrer ? GTK_FILE_CHOOSER_ACTION_SAVE
                                : dossier   ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                            : GTK_FILE_CHOOSER_ACTION_OPEN;
  std::string titre = texte(o, "title");
  GtkFileChooserNative* d = gtk_file_chooser_native_new(titre.empty() ? nullptr : titre.c_str(), app.fenetre_gtk(a.fenetre),
                                                        action, nullptr, nullptr);
  GtkFileChooser* fc = GTK_FILE_CHOOSER(d);
  // This also fixes the shape of the answer: an array of paths when several may be chosen, even if
  // one is, otherwise a single string.
  const bool plusieurs = !enregistrer && vrai(o, "multiple");
  gtk_file_chooser_set_select_multiple(fc, plusieurs);
  if (enregistrer) gtk_file_chooser_set_do_overwrite_confirmation(fc, TRUE);
  if (o.contains("filters") && o["filters"].is_array()) {
    for (auto& f : o["filters"]) {
      if (!f.is_object()) continue;
      GtkFileFilter* filtre = gtk_file_filter_new();
      gtk_file_filter_set_name(filtre, texte(f, "name").c_str());
      if (f.contains("extensions") && f["extensions"].is_array())
        for (auto& e : f["extensions"])
          if (e.is_string()) {
            std::string motif = motif_extension(e.get<std::string>());
            gtk_file_filter_add_pattern(filtre, motif.c_str());
          }
      gtk_file_chooser_add_filter(fc, filtre);
    }
  }
  std::string depart = texte(o, "defaultPath");
  if (!depart.empty()) {
    // An existing folder is where the dialog starts. When saving, "/home/u/notes.txt" starts in
    // /home/u with "notes.txt" proposed, and the name is proposed even if that folder does not
    // exist. When opening, the path is taken as the file to select.
    if (g_file_test(depart.c_str(), G_FILE_TEST_IS_DIR)) {
      gtk_file_chooser_set_current_folder(fc, depart.c_str());
    } else if (enregistrer) {
      char* base = g_path_get_basename(depart.c_str());
      char* parent = g_path_get_dirname(depart.c_str());
      if (g_file_test(parent, G_FILE_TEST_IS_DIR)) gtk_file_chooser_set_current_folder(fc, parent);
      gtk_file_chooser_set_current_name(fc, base);
      g_free(base);
      g_free(parent);
    } else {
      gtk_file_chooser_set_filename(fc, depart.c_str());
    }
  }
  // Allocated here and handed to the signal as a raw pointer, because this function returns long
  // before the user answers.
  auto* s = new Selecteur{detail::posseder(d), a.reponse, plusieurs, enregistrer};
  g_signal_connect(d, "response", G_CALLBACK(+[](GtkNativeDialog* dn, gint code, gpointer p) {
                     // Takes ownership back, so the state and its hold on the dialog go when the
                     // handler ends, whichever branch answers. The file names must be read before
                     // that.
                     std::unique_ptr<Selecteur> s(static_cast<Selecteur*>(p));
                     GtkFileChooser* fc = GTK_FILE_CHOOSER(dn);
                     // Cancelling or closing the dialog is an answer, not an error: the page
                     // receives null.
                     if (code != GTK_RESPONSE_ACCEPT) {
                       s->reponse.ok("null");
                     } else if (s->plusieurs) {
                       nlohmann::json liste = nlohmann::json::array();
                       GSList* noms = gtk_file_chooser_get_filenames(fc);
                       for (GSList* n = noms; n; n = n->next) liste.push_back(static_cast<char*>(n->data));
                       g_slist_free_full(noms, g_free);
                       // File names are bytes and need not be UTF-8; the replacing handler keeps
                       // such a name from throwing inside a GTK callback.
                       s->reponse.ok(liste.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
                     } else {
                       char* nom = gtk_file_chooser_get_filename(fc);
                       // A choice without a local path gives no name, and the page then receives
                       // null as for a cancel.
                       s->reponse.ok(nom ? texte_json(nom) : "null");
                       g_free(nom);
                     }
                   }),
                   s);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(d), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(d));
}

void ouvrir_message(Application& app, Appel& a) {
  auto args = arguments(a);
  auto o = args.contains("options") && args["options"].is_object() ? args["options"] : args;
  std::string genre = texte(o, "kind");
  // An unknown or absent kind shows as information, and unknown buttons give a single OK.
  GtkMessageType type = genre == "warning" ? GTK_MESSAGE_WARNING : genre == "error" ? GTK_MESSAGE_ERROR : GTK_MESSAGE_INFO;
  std::string boutons = texte(o, "buttons");
  GtkButtonsType b = boutons == "OkCancel" ? GTK_BUTTONS_OK_CANCEL : boutons == "YesNo" ? GTK_BUTTONS_YES_NO : GTK_BUTTONS_OK;
  // The text is read from the arguments themselves, beside "options" when these are nested, not
  // inside them.
  std::string message = texte(args, "message");
  // The message goes through "%s" so that a percent sign in it is shown and not read as a format.
  GtkWidget* d = gtk_message_dialog_new(app.fenetre_gtk(a.fenetre), GTK_DIALOG_MODAL, type, b, "%s", message.c_str());
  std::string titre = texte(o, "title");
  if (!titre.empty()) gtk_window_set_title(GTK_WINDOW(d), titre.c_str());
  auto* r = new Reponse(a.reponse);
  g_signal_connect(d, "response", G_CALLBACK(+[](GtkDialog* dlg, gint code, gpointer p) {
                     std::unique_ptr<Reponse> r(static_cast<Reponse*>(p));
                     // Cancel, No and closing the window all answer false.
                     r->ok(code == GTK_RESPONSE_OK || code == GTK_RESPONSE_YES ? "true" : "false");
                     // GTK itself holds a top-level dialog, so it stays until destroyed
                     // explicitly, unlike the native chooser.
                     gtk_widget_destroy(GTK_WIDGET(dlg));
                   }),
                   r);
  gtk_widget_show_all(d);
}

}  // namespace

void installer_dialogue(Application& app) {
  // True means only that the command was recognised; the reply comes later from the response
  // handler. The application is captured by reference and must outlive the plugin's handler.
  app.plugin("dialog", [&app](Appel& a) {
    auto cmd = nom_commande(a);
    if (cmd == "open") ouvrir_selecteur(app, a, false);
    else if (cmd == "save") ouvrir_selecteur(app, a, true);
    else if (cmd == "message") ouvrir_message(app, a);
    else return false;
    return true;
  });
}

}  // namespace cadre::plugins
