/*
 * Answers small questions about the system (download folder, system name and version), enforces
 * the main window's minimum size and relabels an action of the desktop entry. The decisions sit in
 * functions that work on plain values or text, such as calculer_ajustement and
 * entree_avec_libelle; thin wrappers read the window or the file, call them and apply the result.
 * enregistrer_commandes_systeme ties the wrappers to the command table and turns their results
 * into JSON. The window code touches GTK, so its command hops to the main thread first.
 */
#include "shell/systeme.hpp"

#include <glib.h>
#include <gtk/gtk.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <cadre/application.hpp>

#include "common/donnees.hpp"
#include "common-framework/fil_principal.hpp"
#include "common/lecture_fichier.hpp"
#include "common/texte.hpp"

namespace {

// In logical pixels. Sizes and positions are applied as whole pixels, so a difference of half a
// pixel or less isn't worth a resize or a move.
constexpr double TOLERANCE = 0.5;

// The value of an os-release line: shell-like quoting, backslash escapes in double quotes.
std::string valeur_os_release(std::string_view v) {
  std::string r;
  // Quotes are dropped only when the same one opens and closes the value; otherwise the text is
  // kept as it stands. Within double quotes a backslash gives way to the character after it, so "A
  // \"B\"" reads as A "B"; within single quotes it is an ordinary character.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    char q = v.front();
    v = v.substr(1, v.size() - 2);
    for (size_t i = 0; i < v.size(); ++i) {
      if (q == '"' && v[i] == '\\' && i + 1 < v.size()) ++i;
      r += v[i];
    }
    return r;
  }
  return std::string(v);
}

// Keeps a label on one line of the desktop entry: a raw line break in it would end the Name= line
// and start another key or group.
std::string echapper_valeur_bureau(std::string_view v) {
  std::string r;
  for (size_t i = 0; i < v.size(); ++i) {
    char c = v[i];
    if (c == '\\') r += "\\\\";
    else if (c == '\n') r += "\\n";
    else if (c == '\r') r += "\\r";
    else if (c == '\t') r += "\\t";
    else if (c == ' ' && i == 0) r += "\\s";  // a leading space would be trimmed
    else r += c;
  }
  return r;
}

}  // namespace

std::string default_raduveva_dir() {
  const char* home = std::getenv("HOME");
  const bool home_lisible = home && *home && est_utf8_valide(home);
  // The user's own downloads folder, localised. GLib answers none, or the home folder
  // itself, when the session configures none: then a folder of our own under home.
  const char* telechargements = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (telechargements && *telechargements && est_utf8_valide(telechargements)) {
    auto forme = [](const char* p) {
      // Compared as text, without following links. The trailing slash goes so that "/home/a/" and
      // "/home/a" count as the same folder; the root keeps its single slash.
      std::string s = std::filesystem::path(p).lexically_normal().string();
      while (s.size() > 1 && s.back() == '/') s.pop_back();
      return s;
    };
    if (!home_lisible || forme(telechargements) != forme(home)) return telechargements;
  }
  // HOME that is unset, empty or not valid UTF-8 leaves the current directory.
  if (!home_lisible) return ".";
  return std::string(home) + "/Raduvevas";
}

bool mode_developpement() { return false; }

std::optional<std::string> version_systeme_depuis(const std::string& contenu) {
  // A key that appears twice keeps its last value. Lines without "=" are skipped, and a comment
  // line can't match since its key would begin with "#".
  std::string nom, version;
  std::istringstream s(contenu);
  for (std::string ligne; std::getline(s, ligne);) {
    if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
    auto egal = ligne.find('=');
    if (egal == std::string::npos) continue;
    auto cle = ligne.substr(0, egal);
    if (cle == "NAME") nom = valeur_os_release(std::string_view(ligne).substr(egal + 1));
    else if (cle == "VERSION_ID") version = valeur_os_release(std::string_view(ligne).substr(egal + 1));
  }
  if (nom.empty()) return std::nullopt;
  return version.empty() ? nom : nom + " " + version;
}

// Read once a run: the system does not change under a running application.
std::optional<std::string> version_windows() {
  // The first file that can be read decides, even when it names no system: the second is tried
  // only if the first can't be read. A failure is kept for the run too.
  static const std::optional<std::string> version = [] {
    for (const char* p : {"/etc/os-release", "/usr/lib/os-release"})
      if (auto c = lire_fichier_entier(p)) return version_systeme_depuis(*c);
    return std::optional<std::string>();
  }();
  return version;
}

// Works on numbers alone, without GTK. Both results stay empty when neither side has to grow by
// more than the tolerance, even if the window already sticks out of its monitor; without a monitor
// only the size is given.
AjustementFenetre calculer_ajustement(const Rectangle& f, double lmin, double hmin, const std::optional<Rectangle>& m) {
  AjustementFenetre r;
  double l = std::isfinite(lmin) ? std::max(f.largeur, lmin) : f.largeur;
  double h = std::isfinite(hmin) ? std::max(f.hauteur, hmin) : f.hauteur;
  if (l - f.largeur <= TOLERANCE && h - f.hauteur <= TOLERANCE) return r;
  r.taille = Rectangle{f.x, f.y, l, h};
  if (!m) return r;
  // One axis at a time. On a monitor from 0 to 1920, a window at 1500 grown to 1000 would end at
  // 2500, so it moves to 920. Grown to 2000 it can't fit: 1920 - 2000 is -80, and the max keeps
  // its near edge at 0. A window that doesn't pass the far edge keeps its position.
  auto axe = [](double pos, double cote, double m_pos, double m_cote) {
    double bord = m_pos + m_cote;
    return bord < pos + cote ? std::max(bord - cote, m_pos) : pos;
  };
  double x = axe(f.x, l, m->x, m->largeur), y = axe(f.y, h, m->y, m->hauteur);
  if (std::abs(x - f.x) > TOLERANCE || std::abs(y - f.y) > TOLERANCE) r.position = Rectangle{x, y, l, h};
  return r;
}

Resultat<Rien> ajuster_taille_min_fenetre(double lmin, double hmin) {
  auto* app = cadre::Application::courante();
  GtkWindow* w = app ? app->fenetre_gtk("main") : nullptr;
  if (!w) return erreur("Fenetre principale introuvable");
  // The hint is set whatever the current size, so that later resizing by the user respects it too.
  // A side without a finite minimum gets 0.
  GdkGeometry g{};
  g.min_width = std::isfinite(lmin) ? static_cast<int>(std::lround(lmin)) : 0;
  g.min_height = std::isfinite(hmin) ? static_cast<int>(std::lround(hmin)) : 0;
  gtk_window_set_geometry_hints(w, nullptr, &g, GDK_HINT_MIN_SIZE);
  // GTK's sizes and positions are already logical pixels.
  int l = 0, h = 0, x = 0, y = 0;
  gtk_window_get_size(w, &l, &h);
  gtk_window_get_position(w, &x, &y);
  std::optional<Rectangle> moniteur;
  // A window not yet realised has no GdkWindow, hence no monitor: it may still be resized but
  // isn't moved.
  if (GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(w)))
    if (GdkMonitor* mon = gdk_display_get_monitor_at_window(gdk_window_get_display(gw), gw)) {
      GdkRectangle geo;
      gdk_monitor_get_geometry(mon, &geo);
      moniteur = Rectangle{double(geo.x), double(geo.y), double(geo.width), double(geo.height)};
    }
  auto a = calculer_ajustement(Rectangle{double(x), double(y), double(l), double(h)}, lmin, hmin, moniteur);
  if (a.taille) gtk_window_resize(w, static_cast<int>(std::lround(a.taille->largeur)), static_cast<int>(std::lround(a.taille->hauteur)));
  if (a.position) gtk_window_move(w, static_cast<int>(std::lround(a.position->x)), static_cast<int>(std::lround(a.position->y)));
  return Rien{};
}

// Copies the entry line by line, changing the first plain Name= inside the action's group. Other
// groups' names and translated keys such as "Name[fr]=" pass through unchanged.
std::optional<std::string> entree_avec_libelle(const std::string& entree, const std::string& libelle) {
  std::istringstream s(entree);
  std::string sortie, ligne;
  bool dans_action = false, trouve = false, ecrit = false;
  const std::string nouvelle = "Name=" + echapper_valeur_bureau(libelle);
  while (std::getline(s, ligne)) {
    // False only for a last line without a line break, so that the copy doesn't gain one.
    bool avait_fin = !s.eof();
    if (!ligne.empty() && ligne.front() == '[') {
      // The action's group ends here without a Name=: the line must go in before the next header,
      // or it would belong to the next group.
      if (dans_action && !ecrit) {
        sortie += nouvelle + "\n";
        ecrit = true;
      }
      dans_action = ligne == "[Desktop Action ajouterfile]";
      trouve = trouve || dans_action;
    } else if (dans_action && !ecrit && ligne.starts_with("Name=")) {
      ligne = nouvelle;
      ecrit = true;
    }
    sortie += ligne;
    if (avait_fin) sortie += "\n";
  }
  if (!trouve) return std::nullopt;
  // The same case when the action's group is the last one; an unfinished last line is closed
  // first.
  if (dans_action && !ecrit) {
    if (!sortie.empty() && sortie.back() != '\n') sortie += "\n";
    sortie += nouvelle + "\n";
  }
  return sortie;
}

// The "applications" folder stands beside the application's own data folder, under the same
// parent.
std::filesystem::path chemin_entree_bureau() {
  std::filesystem::path p = dossier_donnees_application().parent_path();
  p /= "applications";
  std::string nom(IDENTIFIANT_APPLICATION);
  nom.append(".desktop");
  p /= nom;
  return p;
}

// An unchanged text isn't written again, which leaves the file untouched when the label is already
// right.
void definir_libelle_verbe_ajouter_file(const std::string& libelle) {
  auto chemin = chemin_entree_bureau();
  auto texte = lire_fichier_entier(chemin);
  if (!texte) return;
  auto nouveau = entree_avec_libelle(*texte, libelle);
  if (!nouveau || *nouveau == *texte) return;
  // In one step, so that a file manager never reads half an entry.
  g_file_set_contents(chemin.c_str(), nouveau->data(), static_cast<gssize>(nouveau->size()), nullptr);
}

void enregistrer_commandes_systeme() {
  using namespace commandes;
  enregistrer<cmd::default_raduveva_dir>([](SansArguments, const Contexte&) -> Resultat<Json> { return Json(default_raduveva_dir()); });
  enregistrer<cmd::mode_developpement>([](SansArguments, const Contexte&) -> Resultat<Json> { return Json(mode_developpement()); });
  enregistrer<cmd::version_windows>([](SansArguments, Contexte) -> asio::awaitable<Resultat<Json>> {
    auto v = version_windows();
    co_return v ? Json(*v) : Json(nullptr);
  });
  enregistrer<cmd::ajuster_taille_min_fenetre>(
      [](cmd::ajuster_taille_min_fenetre::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
        // The coroutine may run off the main thread, where GTK must not be called. The arguments
        // are captured by value, and the coroutine waits for the result.
        co_return co_await sur_fil_principal<Resultat<Json>>([a]() -> Resultat<Json> {
          auto r = ajuster_taille_min_fenetre(a.largeurMin, a.hauteurMin);
          if (!r) return erreur(r.erreur());
          return Json(nullptr);
        });
      });
  enregistrer<cmd::definir_libelle_verbe_ajouter_file>(
      [](cmd::definir_libelle_verbe_ajouter_file::Args a, const Contexte&) -> Resultat<Json> {
        definir_libelle_verbe_ajouter_file(a.libelle);
        return Json(nullptr);
      });
}

// Tunables are separated by colons: "glibc.malloc.arena_max=2" comes back followed by
// ":glibc.malloc.trim_threshold=131072". A text that already sets the threshold comes back
// unchanged, and null counts as empty.
std::string reglages_malloc_enfants(const char* existants) {
  constexpr std::string_view seuil = "glibc.malloc.trim_threshold=131072";
  const std::string_view e = existants ? existants : "";
  if (e.empty()) return std::string(seuil);
  if (e.find("glibc.malloc.trim_threshold=") != std::string_view::npos) return std::string(e);
  return std::string(e) + ":" + std::string(seuil);
}
