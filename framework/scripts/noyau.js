// Core page script: defines window.__CADRE__ in the application's own pages (top frame only).
(function () {
  "use strict";
  if (window.__CADRE__ || !window.webkit || !window.webkit.messageHandlers || !window.webkit.messageHandlers.cadre) return;
  const CLE = "@CLE@";
  const LABEL = "@LABEL@";
  const BASE_MEDIA = "@MEDIA@";
  const canal = window.webkit.messageHandlers.cadre;
  const poster = canal.postMessage.bind(canal);

  function invoke(cmd, args, options) {
    let corps = "{}";
    let octets = false;
    // options.texteJson: the arguments' JSON already written, sent as it is.
    if (options && typeof options.texteJson === "string") corps = options.texteJson;
    else if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) octets = true;
    else if (args !== undefined && args !== null) corps = JSON.stringify(args);
    // One text crosses to the host more cheaply than an object: the key, the bytes flag,
    // the command name, a unit separator, the arguments' JSON.
    return poster(CLE + (octets ? "1" : "0") + String(cmd) + "\u001f" + corps).then(function (r) {
      // A large reply waits in the host: the answer is "@" and its token, and the reply is
      // read from the host's loopback server, once.
      if (r.charCodeAt(0) === 0x40) return lireReponse(r.slice(1)).then(valeur);
      return valeur(r);
    });
  }
  function valeur(r) {
    const rep = JSON.parse(r);
    if (Object.prototype.hasOwnProperty.call(rep, "err")) throw rep.err;
    return rep.ok;
  }
  // From the loopback server, in one answer of known length (the host sends no token when
  // that server did not start). Decoded as UTF-8, as the engine reads the host's text, and
  // piece by piece as the pieces come: the decoding fills the waits between them instead of
  // following the last one.
  function lireReponse(jeton) {
    const adresse = BASE_MEDIA + "__reponse/" + jeton;
    return fetch(adresse, { cache: "no-store", credentials: "omit" }).then(function (res) {
      if (!res.ok) throw res.status;
      const lecteur = res.body.getReader();
      const decodeur = new TextDecoder();
      const morceaux = [];
      return (function suivant() {
        return lecteur.read().then(function (r) {
          if (r.done) {
            morceaux.push(decodeur.decode());
            return morceaux.join("");
          }
          morceaux.push(decodeur.decode(r.value, { stream: true }));
          return suivant();
        });
      })();
    }).catch(function (e) {
      throw "the host's reply could not be read (" + (e && e.message || e) + ")";
    });
  }

  // Events: the host calls __cadreEvenement(name, payload); listeners stay in the page.
  const ecouteurs = new Map();
  let prochainId = 1;
  function listen(nom, gestionnaire) {
    const id = prochainId++;
    if (!ecouteurs.has(nom)) ecouteurs.set(nom, new Map());
    ecouteurs.get(nom).set(id, gestionnaire);
    return Promise.resolve(function () { unlisten(nom, id); });
  }
  function unlisten(nom, id) {
    const m = ecouteurs.get(nom);
    if (m) m.delete(id);
  }
  function once(nom, gestionnaire) {
    let arret = null;
    const p = listen(nom, function (e) { if (arret) arret(); gestionnaire(e); });
    return p.then(function (f) { arret = f; return f; });
  }
  Object.defineProperty(window, "__cadreEvenement", {
    value: function (nom, charge) {
      const m = ecouteurs.get(nom);
      if (!m) return;
      for (const [id, g] of Array.from(m.entries())) {
        try { g({ event: nom, id: id, payload: charge }); } catch (e) { console.error(e); }
      }
    },
    writable: false, configurable: false, enumerable: false,
  });
  function emit(nom, charge) { return invoke("plugin:event|emit", { event: nom, payload: charge === undefined ? null : charge }); }
  function emitTo(cible, nom, charge) {
    const label = typeof cible === "string" ? cible : cible && cible.label;
    return invoke("plugin:event|emit_to", { target: label, event: nom, payload: charge === undefined ? null : charge });
  }

  function convertFileSrc(chemin, protocole) {
    return (protocole || "asset") + "://asset.localhost/" + encodeURIComponent(chemin);
  }

  // A local file for a media element, streamed with ranges by the loopback server;
  // null when that server did not start.
  function convertMediaSrc(chemin) {
    if (!BASE_MEDIA) return null;
    return BASE_MEDIA + String(chemin).split("/").map(encodeURIComponent).join("/").replace(/^\//, "");
  }

  function fenetre(label) {
    const w = function (cmd, valeur) { return invoke("plugin:window|" + cmd, valeur === undefined ? { label: label } : { label: label, value: valeur }); };
    const ecoute = function (nom, g) {
      return listen(nom, function (e) { if (!e.payload || e.payload.label === undefined || e.payload.label === label) g(e); });
    };
    return {
      label: label,
      close: function () { return w("close"); },
      destroy: function () { return w("destroy"); },
      minimize: function () { return w("minimize"); },
      unminimize: function () { return w("unminimize"); },
      maximize: function () { return w("maximize"); },
      unmaximize: function () { return w("unmaximize"); },
      toggleMaximize: function () { return w("toggle_maximize"); },
      isMaximized: function () { return w("is_maximized"); },
      isMinimized: function () { return w("is_minimized"); },
      isFullscreen: function () { return w("is_fullscreen"); },
      isVisible: function () { return w("is_visible"); },
      isFocused: function () { return w("is_focused"); },
      setFullscreen: function (v) { return w("set_fullscreen", !!v); },
      startDragging: function () { return w("start_dragging"); },
      startResizeDragging: function (direction) { return w("start_resize_dragging", String(direction)); },
      show: function () { return w("show"); },
      hide: function () { return w("hide"); },
      setFocus: function () { return w("set_focus"); },
      setTitle: function (t) { return w("set_title", String(t)); },
      setSize: function (t) { return w("set_size", t); },
      setMinSize: function (t) { return w("set_min_size", t); },
      setAlwaysOnTop: function (v) { return w("set_always_on_top", !!v); },
      innerSize: function () { return w("inner_size"); },
      outerSize: function () { return w("outer_size"); },
      scaleFactor: function () { return w("scale_factor"); },
      onResized: function (g) { return ecoute("cadre://resize", g); },
      onCloseRequested: function (g) { return ecoute("cadre://close-requested", g); },
      listen: ecoute,
      once: function (nom, g) { return once(nom, g); },
      emit: emit,
    };
  }
  const fenetreCourante = fenetre(LABEL);

  class LogicalSize { constructor(width, height) { this.type = "Logical"; this.width = width; this.height = height; } }
  class PhysicalSize { constructor(width, height) { this.type = "Physical"; this.width = width; this.height = height; } }

  const separateur = "/";
  const cadre = {
    app: {
      getName: function () { return invoke("plugin:app|name"); },
      getVersion: function () { return invoke("plugin:app|version"); },
      getIdentifier: function () { return invoke("plugin:app|identifier"); },
    },
    core: { invoke: invoke, convertFileSrc: convertFileSrc, convertMediaSrc: convertMediaSrc, transformCallback: function () { return 0; } },
    dpi: { LogicalSize: LogicalSize, PhysicalSize: PhysicalSize },
    event: { listen: listen, once: once, emit: emit, emitTo: emitTo },
    image: {},
    menu: {},
    mocks: {},
    path: {
      sep: function () { return separateur; },
      basename: function (p) { return Promise.resolve(String(p).replace(/\/+$/, "").split("/").pop()); },
      dirname: function (p) { const s = String(p).replace(/\/+$/, ""); const i = s.lastIndexOf("/"); return Promise.resolve(i <= 0 ? "/" : s.slice(0, i)); },
      join: function () { return Promise.resolve(Array.from(arguments).join("/").replace(/\/{2,}/g, "/")); },
    },
    tray: {},
    webview: { getCurrentWebview: function () { return fenetreCourante; } },
    webviewWindow: { getCurrentWebviewWindow: function () { return fenetreCourante; } },
    window: { getCurrentWindow: function () { return fenetreCourante; }, Window: { getByLabel: function (l) { return Promise.resolve(fenetre(l)); } } },
  };
  Object.defineProperty(window, "__CADRE__", { value: cadre, writable: false, configurable: false, enumerable: true });

  // Drag regions: a press on an element marked data-cadre-drag-region moves the window;
  // a double click toggles maximisation.
  document.addEventListener("mousedown", function (e) {
    if (e.button !== 0 || !(e.target instanceof Element) || !e.target.hasAttribute("data-cadre-drag-region")) return;
    e.preventDefault();
    if (e.detail === 2) fenetreCourante.toggleMaximize();
    else fenetreCourante.startDragging();
  }, true);
})();
