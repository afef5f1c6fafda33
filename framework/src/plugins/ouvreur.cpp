// Links in the system browser, files and folders in their default application.
#include <gio/gio.h>
#include <sys/stat.h>

#include "cadre/plugins.hpp"
#include "gobjet.hpp"
#include "plugins/commun.hpp"

namespace cadre::plugins {

namespace {

void lancer_uri(const std::string& uri) {
  GError* e = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &e)) {
    // The message is copied before the error that owns it is freed.
    std::string t = e ? e->message : "unknown error";
    if (e) g_error_free(e);
    throw EchecPlugin("Failed to open " + uri + ": " + t);
  }
}

std::string uri_fichier(const std::string& chemin) {
  auto f = detail::posseder(g_file_new_for_path(chemin.c_str()));
  char* u = g_file_get_uri(f.get());
  std::string r = u;
  g_free(u);
  return r;
}

// Accepts only an absolute path that exists. stat follows symbolic links, so a link whose target
// is gone is refused too.
std::string chemin_existant(const nlohmann::json& args, const char* cle) {
  if (!args.contains(cle) || !args[cle].is_string()) throw EchecPlugin(std::string("missing required key ") + cle);
  std::string p = args[cle].get<std::string>();
  struct stat st {};
  if (p.empty() || p[0] != '/' || ::stat(p.c_str(), &st) != 0) throw EchecPlugin("Not allowed to open path " + p);
  return p;
}

// The file manager's own selection of the item when it speaks the FileManager1 interface,
// else its folder.
void montrer_dans_dossier(const std::string& chemin) {
  GError* e = nullptr;
  if (auto bus = detail::posseder(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr))) {
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&b, "s", uri_fichier(chemin).c_str());
    // NO_AUTO_START keeps the bus from launching a file manager for this call, and the wait is
    // capped at 2000 ms. Either failure leads to the folder below.
    detail::Possede<GVariant, g_variant_unref> r(g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", g_variant_new("(ass)", &b, ""), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, nullptr, &e));
    if (r) return;
    if (e) g_error_free(e);
  }
  std::string dossier = chemin;
  auto barre = dossier.find_last_of('/');
  // chemin_existant ensured a leading '/', so one is always found: "/home/a/b" gives "/home/a",
  // and "/etc" gives "/" instead of an empty path.
  dossier = barre == 0 ? "/" : dossier.substr(0, barre);
  lancer_uri(uri_fichier(dossier));
}

}  // namespace

void installer_ouvreur(Application& app, PorteeUrl portee) {
  app.plugin("opener", [portee = std::move(portee)](Appel& a) {
    auto args = arguments(a);
    auto cmd = nom_commande(a);
    try {
      if (cmd == "open_url") {
        std::string url = args.contains("url") && args["url"].is_string() ? args["url"].get<std::string>() : "";
        // A missing or non-text url arrives here as an empty string and passes through the scope
        // like the others.
        if (!portee.admet(url)) throw EchecPlugin("Not allowed to open url " + url);
        lancer_uri(url);
      } else if (cmd == "open_path") {
        lancer_uri(uri_fichier(chemin_existant(args, "path")));
      } else if (cmd == "reveal_item_in_dir") {
        if (args.contains("paths") && args["paths"].is_array()) {
          for (auto& p : args["paths"]) {
            // Each entry is wrapped so that it goes through the same checks as a single path. The
            // first refusal throws: earlier items have already been shown, later ones are not.
            nlohmann::json un{{"path", p}};
            montrer_dans_dossier(chemin_existant(un, "path"));
          }
        } else {
          montrer_dans_dossier(chemin_existant(args, "path"));
        }
      } else {
        return false;
      }
      a.reponse.ok("null");
    } catch (const EchecPlugin& e) {
      // Every EchecPlugin thrown above becomes the command's error answer.
      a.reponse.erreur(e.what());
    }
    return true;
  });
}

}  // namespace cadre::plugins
