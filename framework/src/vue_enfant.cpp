// Child views over a window's page: their own web context per profile, their own content
// manager, no bridge and none of the application's schemes.
#include <cmath>

#include "interne.hpp"

namespace cadre {

namespace {

// Gives a string as it is and other values as JSON: "a" gives a, and {x: 1} gives {"x":1}.
// Undefined, or a value without a JSON form, gives an empty string.
std::string texte_de(JSCValue* v) {
  if (jsc_value_is_undefined(v)) return {};
  char* t = jsc_value_is_string(v) ? jsc_value_to_string(v) : jsc_value_to_json(v, 0);
  std::string r = t ? t : "";
  g_free(t);
  return r;
}

// A profile names a folder below the web data folder, never a path.
bool profil_valide(std::string_view p) {
  // Refusing a leading dot rules out "." and ".." as well as hidden folders: "a.b" passes, "../x"
  // does not.
  return !p.empty() && p.front() != '.' && p.find_first_of("/\\") == std::string_view::npos;
}

bool scheme_de_l_application(const char* uri) {
  // Lower case, interned: nothing to free.
  const char* scheme = g_uri_peek_scheme(uri);
  // An address without a scheme gives null here and counts as foreign to the application.
  return scheme && (std::string_view(scheme) == "app" || std::string_view(scheme) == "asset");
}

// The signal handler keeps the address of this object, so the callback inside can be replaced
// without connecting again.
struct Ecoute {
  std::function<void(const std::string&)> rappel;
};

// Carries the callback through the asynchronous C call; the completion function takes it back and
// frees it.
struct Attente {
  std::function<void(ResultatScript)> fini;
};

// A response given as a file to save: the view shows it in no case.
bool piece_jointe(WebKitURIResponse* reponse) {
  // A missing response, or one without HTTP headers, is not an attachment.
  SoupMessageHeaders* entetes = reponse ? webkit_uri_response_get_http_headers(reponse) : nullptr;
  char* disposition = nullptr;
  if (!entetes || !soup_message_headers_get_content_disposition(entetes, &disposition, nullptr)) return false;
  // Compared without regard to case, so "Attachment" counts too. Any other disposition, such as
  // "inline", does not.
  bool oui = disposition && g_ascii_strcasecmp(disposition, "attachment") == 0;
  g_free(disposition);
  return oui;
}

// Where the main frame's load is: between a start and its commit the view's address is the
// pending one, not the shown document's.
enum class Phase { repos, provisoire, engagee };

}  // namespace

// Shared by a view and its links, and kept alive by whichever goes last. `vue` becomes null when
// the view is destroyed, which is how a link learns of it.
struct LienVueEnfant::Partage {
  // Recursive because `avec` runs its function with the lock held: that function may use a link to
  // the same view, or destroy the view, whose destructor takes this lock again.
  std::recursive_mutex mutex;
  VueEnfant* vue = nullptr;
};

// Returns false without calling `f` when the link is empty or the view is gone. The lock is held
// for the whole call, so a destruction begun on another thread waits until `f` returns.
bool LienVueEnfant::avec(const std::function<void(VueEnfant&)>& f) const {
  if (!partage_) return false;
  std::lock_guard verrou(partage_->mutex);
  if (!partage_->vue) return false;
  f(*partage_->vue);
  return true;
}

struct VueEnfant::Impl {
  std::string nom, fenetre;
  std::shared_ptr<LienVueEnfant::Partage> partage = std::make_shared<LienVueEnfant::Partage>();
  // The address of the document shown, while `url` may already give that of a load still pending.
  std::string url_engagee;
  Phase phase = Phase::repos;
  WebKitWebView* vue = nullptr;  // owned by the window's overlay
  Possede<WebKitUserContentManager> gestion;
  // Passed to every script evaluation, so that those still running can be stopped when the view
  // goes.
  Possede<GCancellable> annulation{g_cancellable_new()};
  Rectangle rectangle;
  std::function<void(const std::string&)> rappel_url, rappel_titre;
  std::function<void(EvenementChargement)> rappel_chargement;
  // By world and channel.
  std::map<std::pair<std::string, std::string>, std::unique_ptr<Ecoute>> ecoutes;

  // Running scripts are cancelled first; their completions own their `Attente` and do not need
  // this object. The handlers are disconnected next, by the data pointer they were given, because
  // destroying the widget can still emit signals and those would reach an object being torn down.
  // The widget goes last.
  ~Impl() {
    g_cancellable_cancel(annulation.get());
    for (auto& [_, e] : ecoutes) g_signal_handlers_disconnect_by_data(gestion.get(), e.get());
    if (vue) {
      g_signal_handlers_disconnect_by_data(vue, this);
      gtk_widget_destroy(GTK_WIDGET(vue));
    }
  }
};

// Links work from here on: until this assignment `avec` finds no view and returns false.
VueEnfant::VueEnfant(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) { impl_->partage->vue = this; }
VueEnfant::~VueEnfant() {
  // The lock is let go at the end of this body, before `impl_` is destroyed, so the mutex is never
  // freed while held here.
  std::lock_guard verrou(impl_->partage->mutex);
  impl_->partage->vue = nullptr;
}
// A link does not keep the view alive; it only lets the holder reach it for as long as it exists.
LienVueEnfant VueEnfant::lien() const { return LienVueEnfant(impl_->partage); }

const std::string& VueEnfant::nom() const { return impl_->nom; }
const std::string& VueEnfant::fenetre() const { return impl_->fenetre; }
WebKitWebView* VueEnfant::vue() const { return impl_->vue; }

// Moves nothing by itself: it stores the rectangle and asks for a new layout, during which the
// overlay's "get-child-position" handler reads it.
void VueEnfant::placer(Rectangle r) {
  impl_->rectangle = r;
  gtk_widget_queue_resize(GTK_WIDGET(impl_->vue));
}
Rectangle VueEnfant::rectangle() const { return impl_->rectangle; }
void VueEnfant::montrer() { gtk_widget_show(GTK_WIDGET(impl_->vue)); }
void VueEnfant::cacher() { gtk_widget_hide(GTK_WIDGET(impl_->vue)); }
bool VueEnfant::visible() const { return gtk_widget_get_visible(GTK_WIDGET(impl_->vue)); }

void VueEnfant::charger(const std::string& url) { webkit_web_view_load_uri(impl_->vue, url.c_str()); }
void VueEnfant::precedent() { webkit_web_view_go_back(impl_->vue); }
void VueEnfant::suivant() { webkit_web_view_go_forward(impl_->vue); }
void VueEnfant::recharger() { webkit_web_view_reload(impl_->vue); }
void VueEnfant::arreter() { webkit_web_view_stop_loading(impl_->vue); }
std::string VueEnfant::url() const {
  // Null before anything was loaded, hence the empty string.
  const char* u = webkit_web_view_get_uri(impl_->vue);
  return u ? u : "";
}
std::string VueEnfant::url_engagee() const { return impl_->url_engagee; }
std::string VueEnfant::titre() const {
  const char* t = webkit_web_view_get_title(impl_->vue);
  return t ? t : "";
}

// Returns at once; `fini` gets the result later from the main loop. It is also called on failure,
// with the error's message, and that includes the cancellation made when the view is destroyed.
void VueEnfant::executer_script(const std::string& source, const std::string& monde,
                                std::function<void(ResultatScript)> fini) {
  // An empty `monde` becomes null, which WebKit takes as the page's own script world; a name gives
  // an isolated one.
  webkit_web_view_evaluate_javascript(
      impl_->vue, source.c_str(), static_cast<gssize>(source.size()), monde.empty() ? nullptr : monde.c_str(), nullptr,
      impl_->annulation.get(),
      [](GObject* objet, GAsyncResult* resultat, gpointer d) {
        // Ownership is taken back before anything else, so the `Attente` is freed on every way
        // out.
        std::unique_ptr<Attente> attente(static_cast<Attente*>(d));
        GError* erreur = nullptr;
        Possede<JSCValue> v(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(objet), resultat, &erreur));
        // Frees the error at the end of the function, after its message has been copied into the
        // result.
        Possede<GError, g_error_free> garde(erreur);
        ResultatScript r;
        if (v) r = {true, texte_de(v.get())};
        else r = {false, erreur ? erreur->message : "the script failed"};
        if (attente->fini) attente->fini(std::move(r));
      },
      new Attente{std::move(fini)});
}

// An empty `monde` puts the script in the page's own world, where it shares variables with the
// page's scripts. A named world sees the same document but keeps its variables apart.
void VueEnfant::ajouter_script(const std::string& source, const std::string& monde, MomentScript moment,
                               CadresScript cadres) {
  auto quand = moment == MomentScript::debut_document ? WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START
                                                      : WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END;
  auto ou = cadres == CadresScript::tous ? WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES : WEBKIT_USER_CONTENT_INJECT_TOP_FRAME;
  Possede<WebKitUserScript, webkit_user_script_unref> script(
      monde.empty() ? webkit_user_script_new(source.c_str(), ou, quand, nullptr, nullptr)
                    : webkit_user_script_new_for_world(source.c_str(), ou, quand, monde.c_str(), nullptr, nullptr));
  // The manager keeps its own reference, so the local one can be released on return.
  webkit_user_content_manager_add_script(impl_->gestion.get(), script.get());
}

// One callback is kept per kind of event: a new one replaces the last, and an empty one turns the
// reports off.
void VueEnfant::sur_url(std::function<void(const std::string&)> rappel) { impl_->rappel_url = std::move(rappel); }
void VueEnfant::sur_titre(std::function<void(const std::string&)> rappel) { impl_->rappel_titre = std::move(rappel); }
void VueEnfant::sur_chargement(std::function<void(EvenementChargement)> rappel) {
  impl_->rappel_chargement = std::move(rappel);
}

void VueEnfant::sur_message(const std::string& canal, const std::string& monde,
                            std::function<void(const std::string&)> rappel) {
  // Creates an empty entry for a pair not seen before. The first call for a world and channel
  // fills it and registers the name; later calls only swap the callback.
  auto& e = impl_->ecoutes[{monde, canal}];
  if (e) {  // already registered: the new handler replaces the old one
    e->rappel = std::move(rappel);
    return;
  }
  e = std::make_unique<Ecoute>(Ecoute{std::move(rappel)});
  // Connected before the name is registered, so that no early message goes unheard.
  g_signal_connect(impl_->gestion.get(), ("script-message-received::" + canal).c_str(),
                   G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* r, gpointer d) {
                     auto* ecoute = static_cast<Ecoute*>(d);
                     // The message arrives as text by the rules of `texte_de`: a posted string
                     // unchanged, an object as JSON.
                     if (ecoute->rappel) ecoute->rappel(texte_de(webkit_javascript_result_get_js_value(r)));
                   }),
                   e.get());
  if (monde.empty()) webkit_user_content_manager_register_script_message_handler(impl_->gestion.get(), canal.c_str());
  else
    webkit_user_content_manager_register_script_message_handler_in_world(impl_->gestion.get(), canal.c_str(),
                                                                         monde.c_str());
}

// ---------------------------------------------------------------------------------------
// Creation, placement, destruction

VueEnfant* Application::Impl::creer_enfant(const ConfigVueEnfant& config) {
  Fenetre* f = trouver(config.fenetre);
  // Nothing has been created yet at this point, so a refusal leaves no trace. Names are unique
  // across all windows, since `enfants` is one map for the whole application.
  if (!f || config.nom.empty() || enfants.contains(config.nom) || !profil_valide(config.profil)) return nullptr;

  // One web context per profile, made at its first use. Views with the same profile share cookies,
  // storage and cache, and the context stays in the map when its last view is destroyed.
  auto& contexte_web = contextes_enfants[config.profil];
  if (!contexte_web) {
    // For a profile "travail" the data goes to "vues-enfants/travail/donnees" below the web data
    // folder, with "cache" and "cookies.sqlite" beside it. This is why the profile was checked as
    // a plain folder name first.
    auto base = contexte.dossier_donnees_web / "vues-enfants" / config.profil;
    auto donnees = (base / "donnees").string(), cache = (base / "cache").string();
    auto gestion = posseder(webkit_website_data_manager_new("base-data-directory", donnees.c_str(),
                                                            "base-cache-directory", cache.c_str(), nullptr));
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(gestion.get()),
                                                 (base / "cookies.sqlite").c_str(),
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    contexte_web = posseder(webkit_web_context_new_with_website_data_manager(gestion.get()));
    webkit_web_context_set_cache_model(contexte_web.get(), WEBKIT_CACHE_MODEL_WEB_BROWSER);
    // A child view saves no file of its own: whatever a page starts as a download (a link's
    // download attribute, a blob or a data address, an attachment) stops here, before any
    // file is chosen. A destination asked all the same is refused as well.
    g_signal_connect(contexte_web.get(), "download-started", G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* t, gpointer) {
                       g_signal_connect(t, "decide-destination", G_CALLBACK(+[](WebKitDownload* t, gchar*, gpointer) -> gboolean {
                                          webkit_download_cancel(t);
                                          return TRUE;
                                        }),
                                        nullptr);
                       webkit_download_cancel(t);
                     }),
                     nullptr);
  }

  auto i = std::make_unique<VueEnfant::Impl>();
  i->nom = config.nom;
  i->fenetre = config.fenetre;
  i->rectangle = config.rectangle;
  i->gestion = posseder(webkit_user_content_manager_new());
  // Both properties can be set only at construction, so the context and the manager have to exist
  // before the view.
  i->vue = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", contexte_web.get(), "user-content-manager", i->gestion.get(), nullptr));
  webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(i->vue), options.outils_developpement);
  // A window's "show" shows all its widgets; a hidden child view stays hidden.
  gtk_widget_set_no_show_all(GTK_WIDGET(i->vue), TRUE);

  // Stays valid after `i` is moved into the `VueEnfant`, as only the owner changes and not the
  // object. `~Impl` disconnects the handlers that hold it.
  auto* brute = i.get();
  g_signal_connect(i->vue, "notify::uri", G_CALLBACK(+[](WebKitWebView* v, GParamSpec*, gpointer d) {
                     auto* e = static_cast<VueEnfant::Impl*>(d);
                     const char* u = webkit_web_view_get_uri(v);
                     // A change of address within the shown document: pushState, a fragment.
                     // A pending load's address is not the document's: a load asked of the
                     // view, or started by its page, is loading when its address comes.
                     if (e->phase == Phase::engagee || (e->phase == Phase::repos && !webkit_web_view_is_loading(v)))
                       e->url_engagee = u ? u : "";
                     // The callback hears of every address, pending ones included; the test above
                     // only guards `url_engagee`.
                     if (e->rappel_url) e->rappel_url(u ? u : "");
                   }),
                   brute);
  g_signal_connect(i->vue, "notify::title", G_CALLBACK(+[](WebKitWebView* v, GParamSpec*, gpointer d) {
                     auto* e = static_cast<VueEnfant::Impl*>(d);
                     const char* t = webkit_web_view_get_title(v);
                     if (e->rappel_titre) e->rappel_titre(t ? t : "");
                   }),
                   brute);
  // With page A shown and a load of B asked for, the start sets `provisoire`, so the notice of B's
  // address leaves `url_engagee` at A. The commit then sets it to B, and the end returns the phase
  // to `repos`. All this is done before the callback runs, which can therefore rely on
  // `url_engagee`.
  g_signal_connect(i->vue, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent ev, gpointer d) {
                     auto* e = static_cast<VueEnfant::Impl*>(d);
                     if (ev == WEBKIT_LOAD_STARTED) e->phase = Phase::provisoire;
                     if (ev == WEBKIT_LOAD_COMMITTED || ev == WEBKIT_LOAD_FINISHED) {
                       // A failed load ends too, the address back to the shown document's.
                       e->phase = ev == WEBKIT_LOAD_COMMITTED ? Phase::engagee : Phase::repos;
                       const char* u = webkit_web_view_get_uri(v);
                       e->url_engagee = u ? u : "";
                     }
                     // Comes after the tracking of the phase, which has to go on even when nobody
                     // listens.
                     if (!e->rappel_chargement) return;
                     switch (ev) {
                       case WEBKIT_LOAD_STARTED: e->rappel_chargement(EvenementChargement::debut); break;
                       case WEBKIT_LOAD_REDIRECTED: e->rappel_chargement(EvenementChargement::redirection); break;
                       case WEBKIT_LOAD_COMMITTED: e->rappel_chargement(EvenementChargement::engage); break;
                       case WEBKIT_LOAD_FINISHED: e->rappel_chargement(EvenementChargement::fini); break;
                     }
                   }),
                   brute);
  // Returning FALSE leaves WebKit its own handling, the error page. A failed load also ends, so
  // the caller gets `echec` here and then `fini` from the handler above.
  g_signal_connect(i->vue, "load-failed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer d) -> gboolean {
                     auto* e = static_cast<VueEnfant::Impl*>(d);
                     if (e->rappel_chargement) e->rappel_chargement(EvenementChargement::echec);
                     return FALSE;
                   }),
                   brute);

  // The application's schemes have no handler in this context; a navigation to one is
  // refused outright rather than left to fail somewhere inside WebKit. A response the view
  // cannot show, or one given as an attachment, is dropped: the default would save it.
  g_signal_connect(i->vue, "decide-policy", G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* d, WebKitPolicyDecisionType t, gpointer p) -> gboolean {
                     // Each response is decided here, one way or the other, so the default never
                     // applies. A type the view could show, such as an image, is still dropped
                     // when it is sent as an attachment.
                     if (t == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
                       auto* r = WEBKIT_RESPONSE_POLICY_DECISION(d);
                       if (webkit_response_policy_decision_is_mime_type_supported(r) &&
                           !piece_jointe(webkit_response_policy_decision_get_response(r)))
                         webkit_policy_decision_use(d);
                       else webkit_policy_decision_ignore(d);
                       return TRUE;
                     }
                     // The two other kinds of decision, a navigation and a new window, both carry
                     // a navigation decision, so the cast holds for either.
                     auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(d));
                     const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
                     // FALSE leaves other addresses to WebKit's default policy.
                     if (!uri || !scheme_de_l_application(uri)) return FALSE;
                     webkit_policy_decision_ignore(d);
                     auto* e = static_cast<VueEnfant::Impl*>(p);
                     // Told to the caller as a failed load, so a refused address does not pass in
                     // silence.
                     if (e->rappel_chargement) e->rappel_chargement(EvenementChargement::echec);
                     return TRUE;
                   }),
                   brute);

  // The handler is connected once per window, with its first child view, and then serves all those
  // that follow.
  if (!f->calque_enfants) {
    f->calque_enfants = true;
    g_signal_connect(f->calque, "get-child-position", G_CALLBACK(+[](GtkOverlay*, GtkWidget* w, GdkRectangle* r, gpointer d) -> gboolean {
                       // The map holds the views of all windows, so the right one is found by its
                       // widget. A widget that is no child view gets FALSE and keeps the overlay's
                       // default placement.
                       for (auto& [_, e] : static_cast<Impl*>(d)->enfants) {
                         if (GTK_WIDGET(e->vue()) != w) continue;
                         auto rect = e->rectangle();
                         r->x = static_cast<int>(std::lround(rect.x));
                         r->y = static_cast<int>(std::lround(rect.y));
                         // Rounded to the nearest pixel, then held at 1 or more: 100.5 becomes
                         // 101, while 0.3 rounds to 0 and becomes 1.
                         r->width = std::max(1, static_cast<int>(std::lround(rect.largeur)));
                         r->height = std::max(1, static_cast<int>(std::lround(rect.hauteur)));
                         return TRUE;
                       }
                       return FALSE;
                     }),
                     this);
  }
  // Read before `i` is moved from on the next line.
  GtkWidget* vue = GTK_WIDGET(i->vue);
  // The view enters the map before its widget enters the overlay, so that the position handler can
  // already find it when the overlay first lays it out.
  VueEnfant* enfant = enfants.emplace(config.nom, std::make_unique<VueEnfant>(std::move(i))).first->second.get();
  gtk_overlay_add_overlay(f->calque, vue);
  if (config.visible) gtk_widget_show(vue);
  // Owned by `enfants`: the pointer is good until the view is destroyed by name or with its
  // window.
  return enfant;
}

void Application::Impl::detruire_enfants_de(std::string_view label) {
  // Must run while the window's overlay still exists, since `~Impl` destroys a widget that the
  // overlay owns. Each erased view also empties its links.
  std::erase_if(enfants, [&](auto& e) { return e.second->fenetre() == label; });
}

VueEnfant* Application::creer_vue_enfant(const ConfigVueEnfant& config) { return impl_->creer_enfant(config); }

VueEnfant* Application::vue_enfant(std::string_view nom) const {
  // The pointer returned does not own the view. Code that keeps hold of a view for longer should
  // take its `lien` instead.
  auto it = impl_->enfants.find(nom);
  return it == impl_->enfants.end() ? nullptr : it->second.get();
}

void Application::detruire_vue_enfant(std::string_view nom) {
  // An unknown name is ignored. Otherwise the widget is destroyed at once, pointers to the view
  // become invalid and its links report it gone.
  if (auto it = impl_->enfants.find(nom); it != impl_->enfants.end()) impl_->enfants.erase(it);
}

}  // namespace cadre
