// Toasts and system notifications, dialogs, and the window frame.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { chargerPage } = require("../page");

function pluginNotification({ permis = true, reponseDemande = "granted" } = {}) {
  const envoyees = [];
  let demandes = 0;
  return {
    envoyees, demandes: () => demandes,
    isPermissionGranted: () => Promise.resolve(permis),
    requestPermission: () => { demandes++; return Promise.resolve(reponseDemande); },
    sendNotification: (n) => { envoyees.push(JSON.parse(JSON.stringify(n))); },
  };
}

function etatToast(p) {
  const el = p.document.getElementById("notification-toast");
  return { texte: el.textContent, cache: el.hidden, visible: el.classList.contains("visible"), erreur: el.classList.contains("erreur") };
}

test("un second toast remplace le premier et repart pour toute sa duree", async () => {
  const p = chargerPage();
  const afficher = p.page("afficherNotificationTemporaire");
  afficher("Premier");
  assert.deepStrictEqual(etatToast(p), { texte: "Premier", cache: false, visible: false, erreur: false });
  await p.horloge.avancer(16);
  assert.strictEqual(etatToast(p).visible, true);
  await p.horloge.avancer(984);
  afficher("Second");
  await p.horloge.avancer(3999);
  assert.deepStrictEqual(etatToast(p), { texte: "Second", cache: false, visible: true, erreur: false });
  await p.horloge.avancer(1);
  assert.strictEqual(etatToast(p).visible, false);
  // A call during the fade-out keeps the toast for its whole new duration.
  await p.horloge.avancer(200);
  afficher("Pendant le fondu", 1000);
  await p.horloge.avancer(999);
  assert.deepStrictEqual(etatToast(p), { texte: "Pendant le fondu", cache: false, visible: true, erreur: false });
  await p.horloge.avancer(1 + 300);
  assert.deepStrictEqual(etatToast(p), { texte: "Pendant le fondu", cache: true, visible: false, erreur: false });
});

test("les notifications systeme suivent les deux interrupteurs, la permission et le type", async () => {
  for (const [nom, reglages, options, attendu] of [
    ["ordinaire", {}, {}, { toast: true, envoyee: { title: "Vantelor Raduveva", body: "Fini", sound: "Default" } }],
    ["erreur", {}, { type: "erreur" }, { toast: true, erreur: true, envoyee: null }],
    ["titre et corps", {}, { titre: "Playlist", corps: "3 videos" }, { toast: true, envoyee: { title: "Playlist", body: "3 videos", sound: "Default" } }],
    ["toasts coupes", { toasts: false }, {}, { toast: false, envoyee: { title: "Vantelor Raduveva", body: "Fini", sound: "Default" } }],
    ["systeme coupe", { systeme: false }, {}, { toast: true, envoyee: null }],
    ["tout coupe", { toasts: false, systeme: false }, {}, { toast: false, envoyee: null }],
    ["permission refusee", { permis: false, reponse: "denied" }, {}, { toast: true, envoyee: null, demandee: true }],
    ["permission accordee a la demande", { permis: false }, {}, { toast: true, demandee: true, envoyee: { title: "Vantelor Raduveva", body: "Fini", sound: "Default" } }],
  ]) {
    const plugin = pluginNotification({ permis: reglages.permis !== false, reponseDemande: reglages.reponse || "granted" });
    const p = chargerPage({ notification: plugin });
    p.page(`notificationsToastActives = ${reglages.toasts !== false}; notificationsWindowsActives = ${reglages.systeme !== false};`);
    p.page("afficherNotificationTemporaire")("Fini", undefined, options);
    await p.horloge.avancer(16);
    const toast = etatToast(p);
    assert.strictEqual(!toast.cache, attendu.toast, nom);
    assert.strictEqual(toast.erreur, !!attendu.erreur && attendu.toast, nom);
    assert.deepStrictEqual(plugin.envoyees, attendu.envoyee ? [attendu.envoyee] : [], nom);
    assert.strictEqual(plugin.demandes() > 0, !!attendu.demandee, nom);
  }
});

test("la miniature d'un fichier est jointe, et son echec n'empeche pas l'envoi", async () => {
  for (const [nom, reponse, attendu] of [
    ["audio", () => "/cache/m.jpg", [{ id: "pochette", url: "asset://asset.localhost/%2Fcache%2Fm.jpg" }]],
    ["echec", () => { throw "ffmpeg absent"; }, undefined],
    ["rien", () => null, undefined],
  ]) {
    const plugin = pluginNotification();
    const p = chargerPage({ notification: plugin, reponses: { generer_miniature: reponse } });
    p.page("afficherNotificationTemporaire")("Fini", 4000, { chemin: "/m/a.mp3", typeMedia: "audio" });
    await p.horloge.avancer(0);
    assert.deepStrictEqual(JSON.parse(JSON.stringify(p.appels.find((a) => a[0] === "generer_miniature"))),
      ["generer_miniature", { chemin: "/m/a.mp3", typeMedia: "audio", grande: false, tresGrande: false }], nom);
    assert.strictEqual(plugin.envoyees.length, 1, nom);
    assert.deepStrictEqual(plugin.envoyees[0].attachments, attendu, nom);
  }
});

test("une panne du greffon de notification est journalisee, jamais montree", async () => {
  const p = chargerPage({ notification: { isPermissionGranted: () => Promise.reject("bus absent") } });
  p.page("afficherNotificationTemporaire")("Fini");
  await p.horloge.avancer(0);
  assert.strictEqual(p.document.getElementById("journal").textContent, "Notification Windows impossible : bus absent\n");
});

test("un dialogue s'attache, s'ouvre a l'image suivante, se ferme au clic sur son fond seulement", async () => {
  const p = chargerPage({ apres: "let entreeReglagesOuverte = { id: 1 };" });
  const fond = p.document.createElement("div");
  fond.className = "fond-modal";
  fond.innerHTML = '<div class="modal-centre"><button>ok</button></div>';
  p.page("cablerFermetureModal")(fond);
  p.page("ouvrirModal")(fond);
  assert.ok(fond.isConnected);
  assert.ok(!fond.classList.contains("ouvert"), "first painted closed, so the fade plays");
  await p.horloge.avancer(16);
  assert.ok(fond.classList.contains("ouvert"));
  p.page("ouvrirModal")(fond);
  assert.strictEqual(p.document.querySelectorAll(".fond-modal").length, 1);
  fond.querySelector("button").click();
  assert.ok(fond.isConnected, "a click inside the panel keeps it open");
  fond.click();
  assert.ok(!fond.isConnected);
  assert.ok(!fond.classList.contains("ouvert"));

  // The single-video settings: cross, confirm and backdrop all forget the edited entry.
  const video = p.page("elFondModalVideo");
  for (const cible of ["btn-fermer-panneau-video", "btn-valider-reglages-video", null]) {
    p.page("entreeReglagesOuverte = { id: 2 }");
    p.page("ouvrirModal")(video);
    (cible ? p.document.getElementById(cible) : video).click();
    assert.strictEqual(p.page("entreeReglagesOuverte"), null, String(cible));
    assert.ok(!video.isConnected, String(cible));
  }
});

test("l'etat maximise est relu de la fenetre apres chaque redimensionnement", async () => {
  const p = chargerPage();
  await p.horloge.avancer(0);
  const classe = () => p.document.body.classList.contains("fenetre-maximisee");
  assert.strictEqual(classe(), false);
  p.etatFenetre.maximisee = true;
  p.emettre("cadre://resize", { label: "main", width: 1600, height: 900 });
  await p.horloge.avancer(0);
  assert.strictEqual(classe(), true);
  p.etatFenetre.erreur = true;
  p.etatFenetre.maximisee = false;
  p.emettre("cadre://resize", { label: "main", width: 1200, height: 650 });
  await p.horloge.avancer(0);
  assert.strictEqual(classe(), true, "a failed read leaves the class as it was");
});

test("boutons de fenetre et poignees de redimensionnement", () => {
  const p = chargerPage();
  for (const id of ["btn-fenetre-fermer", "btn-fenetre-reduire", "btn-fenetre-agrandir"]) p.document.getElementById(id).click();
  const appuyer = (el, button) => el.dispatchEvent(new p.window.MouseEvent("mousedown", { button, bubbles: true }));
  const poignees = p.document.querySelectorAll(".poignee-redim");
  assert.strictEqual(poignees.length, 8);
  for (const el of poignees) { appuyer(el, 2); appuyer(el, 1); appuyer(el, 0); }
  assert.deepStrictEqual(p.fenetre.appels, [["close"], ["minimize"], ["toggleMaximize"],
    ...["North", "South", "East", "West", "NorthWest", "NorthEast", "SouthWest", "SouthEast"].map((d) => ["startResizeDragging", d])]);
});

test("le choix du mode marque son bouton, sauvegarde et renvoie les couleurs, meme deja actif", () => {
  const p = chargerPage({ apres: `window.traces = [];
    function sauvegarderPreferences() { window.traces.push("sauvegarde"); }
    function envoyerCouleursNavigateur() { window.traces.push("couleurs"); }` });
  for (const mode of ["verre", "sombre", "sombre", "clair"]) {
    p.document.getElementById("mode-" + mode).click();
    assert.strictEqual(p.document.documentElement.getAttribute("data-mode"), mode);
    assert.deepStrictEqual(Array.from(p.document.querySelectorAll(".mode-btn.active")).map((e) => e.dataset.cibleMode), [mode]);
  }
  assert.strictEqual(p.window.traces.length, 8);
  for (const el of p.document.querySelectorAll(".mode-btn")) assert.ok(!el.hasAttribute("data-mode"));
});
