/*
 * Turns paths into file URIs, has the desktop show a file in its folder, and reads the size of
 * files or deletes them. The show request goes out over the session bus without waiting for the
 * answer; its callback opens the parent folder if the call fails. Without a bus that folder is
 * opened at once, the one case where the caller gets an error back. Deletion runs on the blocking
 * pool and returns as an errno value.
 */
#include "library/fichiers.hpp"

#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/taches.hpp"
#include "common/texte.hpp"

namespace {

constexpr const char* PREFIXE_ECHEC = "Impossible d'ouvrir l'Explorateur : ";

std::string uri_de(GFile* f) {
  gchar* uri = g_file_get_uri(f);
  std::string s = uri ? uri : "";
  g_free(uri);
  return s;
}

// Opening the folder in the default file manager; the error's text on failure.
std::optional<std::string> ouvrir_dossier(const std::string& uri) {
  GError* e = nullptr;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &e)) return std::nullopt;
  // Copied before g_clear_error frees the message.
  std::string texte = e ? e->message : "echec";
  g_clear_error(&e);
  return texte;
}

// Owns `donnees`, the folder URI allocated by emplacement_fichier, and deletes it on both
// branches. The caller already has its success result by now, so a failed fallback can only be
// logged.
void apres_show_items(GObject* source, GAsyncResult* resultat, gpointer donnees) {
  auto* uri = static_cast<std::string*>(donnees);
  GError* e = nullptr;
  GVariant* reponse = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), resultat, &e);
  if (reponse) {
    g_variant_unref(reponse);
  } else {
    g_clear_error(&e);
    if (auto echec = ouvrir_dossier(*uri)) g_warning("emplacement_fichier: %s", echec->c_str());
  }
  delete uri;
}

}  // namespace

std::string uri_fichier(const std::string& chemin) {
  GFile* f = g_file_new_for_path(chemin.c_str());
  std::string uri = uri_de(f);
  g_object_unref(f);
  return uri;
}

std::string uri_dossier_parent(const std::string& chemin) {
  GFile* f = g_file_new_for_path(chemin.c_str());
  GFile* parent = g_file_get_parent(f);
  std::string uri = uri_de(parent ? parent : f);
  if (parent) g_object_unref(parent);
  g_object_unref(f);
  return uri;
}

Resultat<Rien> emplacement_fichier(const std::string& chemin) {
  std::string uri = uri_fichier(chemin);
  GError* e = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &e);
  if (!bus) {
    g_clear_error(&e);
    if (auto echec = ouvrir_dossier(uri_dossier_parent(chemin))) return erreur(PREFIXE_ECHEC + *echec);
    return Rien{};
  }
  // g_variant_new ends the builder and the call takes the floating message, so neither is freed
  // here.
  GVariantBuilder uris;
  g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&uris, "s", uri.c_str());
  g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, apres_show_items,
                         new std::string(uri_dossier_parent(chemin)));
  g_object_unref(bus);
  return Rien{};
}

std::optional<std::uint64_t> taille_fichier(const std::string& chemin) {
  struct stat st;
  if (stat(chemin.c_str(), &st) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

asio::awaitable<Resultat<Rien>> supprimer_fichier_disque(std::string chemin) {
  // errno belongs to the thread, so it is read inside the lambda, right where unlink ran.
  auto supprimer = [chemin] { return unlink(chemin.c_str()) == 0 ? 0 : errno; };
  int code = co_await sur_pool_bloquant(std::move(supprimer));
  if (code != 0) co_return erreur("Impossible de supprimer le fichier : " + texte_erreur_systeme(code));
  co_return Rien{};
}
