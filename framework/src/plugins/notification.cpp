// System notifications over the desktop's notification service. Without a service the
// notification is dropped without a word: it only doubles what the page shows.
#include <libnotify/notify.h>

#include <mutex>
#include <thread>

#include "cadre/plugins.hpp"
#include "gobjet.hpp"
#include "plugins/commun.hpp"

namespace cadre::plugins {

namespace {

struct Avis {
  std::string titre, corps, image;
  bool son = false;
};

// A missing key and a value of another type both read as empty, so callers have a single case to
// test.
std::string texte(const nlohmann::json& o, const char* cle) {
  return o.contains(cle) && o[cle].is_string() ? o[cle].get<std::string>() : std::string();
}

// A picture given as a local-file address of the page (asset://asset.localhost/<path>) or
// as a path.
std::string chemin_image(const nlohmann::json& o) {
  std::string url;
  if (o.contains("attachments") && o["attachments"].is_array() && !o["attachments"].empty() &&
      o["attachments"][0].is_object())
    url = texte(o["attachments"][0], "url");
  // The first attachment's url wins; "icon" is read only when that gives nothing.
  if (url.empty()) url = texte(o, "icon");
  constexpr std::string_view PREFIXE = "asset://asset.localhost/";
  if (url.starts_with(PREFIXE)) {
    // Escapes are undone after the prefix, so "%2Fhome%2Fa%20b.png" becomes "/home/a b.png". A bad
    // escape returns null and the picture is dropped.
    char* d = g_uri_unescape_string(url.c_str() + PREFIXE.size(), nullptr);
    url = d ? d : "";
    g_free(d);
  } else if (url.starts_with("file://")) {
    char* d = g_filename_from_uri(url.c_str(), nullptr, nullptr);
    url = d ? d : "";
    g_free(d);
  }
  // Only an absolute path is kept; for an icon name or a web address the notification is shown
  // without a picture.
  return url.starts_with("/") ? url : std::string();
}

// Returns as soon as the thread is started. The thread owns copies of its strings, and its outcome
// is reported to nobody.
void montrer(const std::string& application, Avis avis) {
  // The service's answer is awaited over D-Bus: never on the main thread.
  std::thread([application, avis = std::move(avis)] {
    // Shared by all these threads, so that the initialisation test and the calls to the service
    // run one at a time. A batch may still be shown in another order than it was given.
    static std::mutex verrou;
    std::lock_guard l(verrou);
    // The first successful initialisation fixes the application name; after a failure, the next
    // notification tries again.
    if (!notify_is_initted() && !notify_init(application.c_str())) return;
    auto n = detail::posseder(
        notify_notification_new(avis.titre.c_str(), avis.corps.empty() ? nullptr : avis.corps.c_str(), nullptr));
    // The new variant is floating and the hint takes it over, so it is not released here.
    if (!avis.image.empty()) notify_notification_set_hint(n.get(), "image-path", g_variant_new_string(avis.image.c_str()));
    if (avis.son) notify_notification_set_hint(n.get(), "sound-name", g_variant_new_string("message-new-instant"));
    notify_notification_show(n.get(), nullptr);
  }).detach();
}

}  // namespace

void installer_notification(Application& app, std::string nom_application) {
  app.plugin("notification", [nom_application](Appel& a) {
    auto cmd = nom_commande(a);
    auto args = arguments(a);
    if (cmd == "notify" || cmd == "show" || cmd == "batch") {
      nlohmann::json liste = nlohmann::json::array();
      if (cmd == "batch" && args.contains("notifications") && args["notifications"].is_array()) liste = args["notifications"];
      else liste.push_back(args.contains("options") && args["options"].is_object() ? args["options"] : args);
      for (auto& o : liste) {
        if (!o.is_object()) continue;
        std::string titre = texte(o, "title");
        // A notification without a title carries the application's name. Any "sound" other than
        // null asks for the same sound, as its value is not read.
        montrer(nom_application, Avis{titre.empty() ? nom_application : titre, texte(o, "body"), chemin_image(o),
                                      o.contains("sound") && !o["sound"].is_null()});
      }
      a.reponse.ok("null");
    } else if (cmd == "is_permission_granted") {
      a.reponse.ok("true");
    } else if (cmd == "request_permission" || cmd == "permission_state") {
      a.reponse.ok("\"granted\"");
    } else if (cmd == "check_permissions") {
      a.reponse.ok("{\"display\":\"granted\"}");
    } else if (cmd == "get_active" || cmd == "get_pending" || cmd == "list_channels") {
      a.reponse.ok("[]");
    } else if (cmd == "cancel" || cmd == "create_channel" || cmd == "delete_channel" || cmd == "register_action_types" ||
               cmd == "register_listener" || cmd == "remove_active") {
      a.reponse.ok("null");
    } else {
      return false;
    }
    return true;
  });
}

}  // namespace cadre::plugins
