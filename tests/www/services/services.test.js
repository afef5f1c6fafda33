// The maker services in the real page: the report form, the announcements, the statistics
// and both update blocks, with a fake host, a fake server behind the page's fetch and fake
// updater, opener and process plugins.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { chargerPage } = require("../page");

const plat = (v) => JSON.parse(JSON.stringify(v));

// The server answers from window.__serveur (path -> body, or "echec"); every request is
// kept in window.__envois. The plugins record their calls in window.__plugins.
const FAUX = `
window.__URL_SERVEUR__ = "https://serveur.test";
window.__URL_API_DEPOTS__ = "https://depots.test";
window.__envois = [];
window.__serveur = {};
window.__plugins = [];
window.fetch = function (url, init) {
  const chemin = url.replace("https://serveur.test", "");
  window.__envois.push([chemin, JSON.parse(init.body), init.method, init.headers["content-type"]]);
  const r = window.__serveur[chemin];
  if (r === "echec") return Promise.reject(new TypeError("Failed to fetch"));
  return Promise.resolve({ ok: true, status: 200, json: () => Promise.resolve(r === undefined ? {} : r) });
};
window.__CADRE__.opener = { openUrl: (u) => { window.__plugins.push(["openUrl", u]); return window.__ouvrirEchoue ? Promise.reject("refuse") : Promise.resolve(); } };
window.__CADRE__.process = { relaunch: () => { window.__plugins.push(["relaunch"]); return Promise.resolve(); } };
window.__CADRE__.updater = { check: () => { window.__plugins.push(["check"]); return window.__verification(); } };
window.__verification = () => Promise.resolve(null);
window.__CADRE__.http = { fetch: (u) => { window.__plugins.push(["http", u]); return window.__flux(); } };
`;

function page({ reponses = {}, stocke = {}, stockage } = {}) {
  const sauvegardes = [];
  const p = chargerPage({
    avant: FAUX,
    stockage,
    reponses: {
      charger_preferences: stocke,
      sauvegarder_preferences: (a) => { sauvegardes.push(plat(a.preferences)); return null; },
      mode_developpement: true,
      version_windows: "10.0.22631",
      ...reponses,
    },
  });
  p.sauvegardes = sauvegardes;
  p.envois = () => plat(p.window.__envois);
  p.plugins = () => plat(p.window.__plugins);
  p.el = (id) => p.page(`elementParId(${JSON.stringify(id)})`);
  p.clic = (id) => p.el(id).click();
  p.journal = () => p.document.getElementById("journal").textContent.split("\n").filter(Boolean);
  p.toast = () => p.document.getElementById("notification-toast-texte").textContent;
  return p;
}

test("signalement: message vide refuse sans l'hote, envoi reussi ferme, echec garde le texte", async () => {
  let reponse = null;
  const p = page({ reponses: { envoyer_signalement: () => (reponse ? Promise.reject(reponse) : null) } });
  await p.horloge.avancer(0);
  p.page("ouvrirModalSignalement()");
  const fond = p.el("fond-modal-signalement");
  assert.ok(fond.isConnected);
  p.el("signalement-champ-message").value = "   ";
  p.clic("btn-valider-signalement");
  await p.horloge.avancer(0);
  assert.ok(!p.commandes().includes("envoyer_signalement"));
  assert.strictEqual(p.toast(), "Merci de décrire le bug ou votre suggestion avant d'envoyer.");

  p.clic("btn-signalement-type-suggestion");
  assert.ok(p.el("btn-signalement-type-suggestion").classList.contains("selectionne"));
  assert.ok(!p.el("btn-signalement-type-bug").classList.contains("selectionne"));
  p.el("signalement-champ-message").value = "  Une idee \n";
  p.el("signalement-champ-email").value = "  ";
  reponse = "Le serveur a refuse l'envoi (code 500 Internal Server Error)";
  p.clic("btn-valider-signalement");
  assert.strictEqual(p.el("btn-valider-signalement").disabled, true);
  await p.horloge.avancer(0);
  const appel = p.appels.filter((a) => a[0] === "envoyer_signalement");
  assert.deepStrictEqual(plat(appel), [["envoyer_signalement", { typeSignalement: "suggestion", email: null, message: "Une idee" }]]);
  assert.strictEqual(p.toast(), "Impossible d'envoyer le message. Réessayez plus tard.");
  assert.ok(fond.isConnected, "the form stays open");
  assert.strictEqual(p.el("signalement-champ-message").value, "  Une idee \n");
  assert.strictEqual(p.el("btn-valider-signalement").disabled, false);
  assert.ok(p.journal().includes("Envoi du signalement impossible : " + reponse));

  reponse = null;
  p.el("signalement-champ-email").value = " a@b.fr ";
  p.clic("btn-valider-signalement");
  await p.horloge.avancer(0);
  assert.strictEqual(plat(p.appels.filter((a) => a[0] === "envoyer_signalement").pop()[1]).email, "a@b.fr");
  assert.strictEqual(p.toast(), "Message envoyé, merci !");
  assert.ok(!fond.isConnected);
  // Opened again: type bug, fields empty.
  p.page("ouvrirModalSignalement()");
  assert.strictEqual(p.page("typeSignalementChoisi"), "bug");
  assert.strictEqual(p.el("signalement-champ-message").value, "");
});

test("statistiques: ping avec os nul si la version echoue, battements, un rapport par telechargement reussi", async () => {
  const p = page({ reponses: { version_windows: () => Promise.reject("reg introuvable") } });
  await p.horloge.avancer(4000);
  const ping = p.envois().find((e) => e[0] === "/stats/ping");
  const empreinte = ping[1].empreinte;
  assert.match(empreinte, /^[0-9a-f]{32}$/);
  assert.deepStrictEqual(ping, ["/stats/ping", { empreinte, os: null, versionApp: "0.5.1" }, "POST", "application/json"]);
  assert.strictEqual(p.window.localStorage.getItem("empreinteMachine"), empreinte);
  await p.horloge.avancer(600000);
  assert.strictEqual(p.envois().filter((e) => e[0] === "/stats/heartbeat").length, 2);
  assert.deepStrictEqual(p.envois().find((e) => e[0] === "/stats/heartbeat")[1], { empreinte });
  p.page("signalerTelechargementReussi()");
  await p.horloge.avancer(0);
  assert.deepStrictEqual(p.envois().pop(), ["/stats/telechargement", { empreinte }, "POST", "application/json"]);
});

test("statistiques: l'identifiant garde d'un lancement a l'autre; sans reseau rien ne se voit", async () => {
  const id = "0123456789abcdef0123456789abcdef";
  const p = page({ stockage: { empreinteMachine: id } });
  p.window.__serveur["/stats/ping"] = "echec";
  p.window.__serveur["/annonce/actuelle"] = "echec";
  await p.horloge.avancer(4000 + 300000);
  assert.deepStrictEqual(p.envois().map((e) => [e[0], e[1].empreinte]),
    [["/annonce/actuelle", id], ["/stats/ping", id], ["/stats/heartbeat", id]]);
  assert.ok(!p.el("fond-modal-annonce").isConnected);
  assert.deepStrictEqual(p.erreurs, []);
});

const annonce = (champs) => ({ annonce: { id: 7, idInstance: "i-1", ...champs } });

test("annonce: la carte par defaut avec un seul grand titre, vue rapportee, fermee puis retenue", async () => {
  const p = page();
  p.window.__serveur["/annonce/actuelle"] = annonce({ grandTitre: "<b>Maintenance</b>" });
  await p.horloge.avancer(4000);
  const fond = p.el("fond-modal-annonce");
  assert.ok(fond.isConnected);
  const carte = p.el("annonce-carte");
  assert.strictEqual(carte.style.width, "380px");
  assert.match(carte.style.background, /linear-gradient\(135deg, #0a0d14, #141a24\)/);
  const titre = p.el("annonce-grand-titre");
  assert.strictEqual(titre.hidden, false);
  assert.strictEqual(titre.textContent, "<b>Maintenance</b>");
  assert.strictEqual(titre.children.length, 0, "server text is never markup");
  assert.strictEqual(titre.style.fontSize, "19px");
  for (const id of ["annonce-logo", "annonce-sous-titre", "annonce-image-milieu", "annonce-texte", "annonce-second-titre-bas",
    "annonce-bouton", "annonce-image-bas"]) assert.strictEqual(p.el(id).hidden, true, id);
  assert.strictEqual(p.el("btn-fermer-annonce").hidden, false);
  assert.deepStrictEqual(p.envois().find((e) => e[0] === "/annonce/vue")[1], { id: 7 });

  // Unclosed: the next check shows it again and reports another view.
  await p.horloge.avancer(600000);
  assert.strictEqual(p.envois().filter((e) => e[0] === "/annonce/vue").length, 2);
  fond.dispatchEvent(new p.window.MouseEvent("click", { bubbles: true }));
  assert.ok(!fond.isConnected);
  await p.horloge.avancer(0);
  assert.strictEqual(p.sauvegardes.pop().derniereAnnonceVue, "i-1");
  await p.horloge.avancer(600000);
  assert.strictEqual(p.envois().filter((e) => e[0] === "/annonce/vue").length, 2);
  // A new publication is shown again.
  p.window.__serveur["/annonce/actuelle"] = annonce({ idInstance: "i-2", grandTitre: "Encore" });
  await p.horloge.avancer(600000);
  assert.ok(fond.isConnected);
});

test("annonce: deja vue au demarrage, ou absente, rien ne s'affiche", async () => {
  for (const [stocke, reponse] of [[{ derniereAnnonceVue: "i-1" }, annonce({ grandTitre: "x" })], [{}, { annonce: null }], [{}, "pas un objet"]]) {
    const p = page({ stocke });
    p.window.__serveur["/annonce/actuelle"] = reponse;
    await p.horloge.avancer(4000);
    assert.ok(!p.el("fond-modal-annonce").isConnected, JSON.stringify(reponse));
    assert.ok(!p.envois().some((e) => e[0] === "/annonce/vue"));
  }
});

test("annonce forcee avec delai: croix cachee, bouton bloque 5 s, lien nu ouvert en https, clic rapporte", async () => {
  const p = page();
  p.window.__serveur["/annonce/actuelle"] = annonce({
    boutonTexte: "Voir", boutonLien: "exemple.fr/promo", delaiFermetureSecondes: 5, boutonLargeur: 0,
    boutonCouleur: "red; background-image: url(https://pistage.test)",
  });
  await p.horloge.avancer(4000);
  const fond = p.el("fond-modal-annonce");
  const bouton = p.el("annonce-bouton");
  assert.strictEqual(p.el("btn-fermer-annonce").hidden, true);
  assert.strictEqual(bouton.textContent, "Voir");
  assert.strictEqual(bouton.style.width, "100%");
  assert.doesNotMatch(bouton.style.background, /pistage/);
  assert.strictEqual(bouton.disabled, true);
  fond.dispatchEvent(new p.window.MouseEvent("click", { bubbles: true }));
  assert.ok(fond.isConnected);
  await p.horloge.avancer(4999);
  assert.strictEqual(bouton.disabled, true);
  await p.horloge.avancer(1);
  assert.strictEqual(bouton.disabled, false);
  fond.dispatchEvent(new p.window.MouseEvent("click", { bubbles: true }));
  assert.ok(fond.isConnected, "a forced popup ignores the backdrop");
  p.window.__ouvrirEchoue = true;
  bouton.click();
  await p.horloge.avancer(0);
  assert.deepStrictEqual(p.plugins().filter((c) => c[0] === "openUrl"), [["openUrl", "https://exemple.fr/promo"]]);
  assert.ok(p.journal().includes("Impossible d'ouvrir le lien de l'annonce : refuse"));
  assert.deepStrictEqual(p.envois().find((e) => e[0] === "/annonce/clic")[1], { id: 7 });
  assert.ok(!fond.isConnected);
  assert.strictEqual(p.sauvegardes.pop().derniereAnnonceVue, "i-1");
});

test("annonce: espaces a 0 gardes, tailles a 0 par defaut, images seulement en http(s)", async () => {
  const p = page();
  p.window.__serveur["/annonce/actuelle"] = annonce({
    grandTitre: "T", grandTitreTaille: 0, grandTitreEspace: 0, sousTitre: "S", sousTitreTaille: 16,
    logoEnteteImage: "javascript:alert(1)", imageMilieu: "https://cdn.test/a b\".png", imageMilieuTaille: 50,
    fondImage: "data:image/png;base64,AAAA", texteAnnonce: "Ligne", texteAnnonceCouleur: "#ff0000", modalLargeur: 500,
  });
  await p.horloge.avancer(4000);
  assert.strictEqual(p.el("annonce-grand-titre").style.fontSize, "19px");
  assert.strictEqual(p.el("annonce-grand-titre").style.marginBottom, "0px");
  assert.strictEqual(p.el("annonce-sous-titre").style.fontSize, "16px");
  assert.strictEqual(p.el("annonce-sous-titre").style.marginBottom, "14px");
  assert.strictEqual(p.el("annonce-logo").hidden, true);
  assert.strictEqual(p.el("annonce-image-milieu").getAttribute("src"), "https://cdn.test/a%20b%22.png");
  assert.strictEqual(p.el("annonce-image-milieu").style.width, "50%");
  assert.match(p.el("annonce-carte").style.background, /linear-gradient/);
  assert.strictEqual(p.el("annonce-carte").style.width, "500px");
  assert.strictEqual(p.el("annonce-texte").style.color, "rgb(255, 0, 0)");
});

test("mise a jour de l'application: a jour, echec de verification, puis offre, plus tard et nouvelle verification", async () => {
  const p = page();
  await p.horloge.avancer(4000);
  assert.strictEqual(p.el("statut-maj-app").textContent, "Votre application est a jour");
  assert.ok(p.el("statut-maj-app").classList.contains("succes"));
  assert.strictEqual(p.el("version-app-actuelle").textContent, "0.5.1");
  assert.ok(!p.el("fond-modal-maj-app").isConnected);

  p.window.__verification = () => Promise.reject("error sending request");
  p.clic("btn-verifier-maj-app");
  assert.strictEqual(p.el("btn-verifier-maj-app").disabled, true);
  assert.strictEqual(p.el("statut-maj-app").textContent, "Verification...");
  assert.strictEqual(p.el("statut-maj-app").className, "statut-maj");
  await p.horloge.avancer(0);
  assert.strictEqual(p.el("statut-maj-app").textContent, "Impossible de verifier");
  assert.ok(p.el("statut-maj-app").classList.contains("erreur"));
  assert.strictEqual(p.el("btn-verifier-maj-app").disabled, false);
  assert.ok(p.journal().includes("Verification de mise a jour de l'application impossible : error sending request"));
  assert.ok(!p.el("fond-modal-maj-app").isConnected);

  p.window.__verification = () => Promise.resolve({ version: "0.5.2", body: "Corrections", downloadAndInstall: () => Promise.resolve() });
  p.clic("btn-verifier-maj-app");
  await p.horloge.avancer(0);
  assert.strictEqual(p.el("statut-maj-app").textContent, "Mise à jour disponible");
  assert.ok(p.el("fond-modal-maj-app").isConnected);
  assert.strictEqual(p.el("maj-app-version").textContent, "0.5.2");
  assert.strictEqual(p.el("maj-app-notes").textContent, "Corrections");
  p.clic("btn-maj-app-plus-tard");
  assert.ok(!p.el("fond-modal-maj-app").isConnected);
  p.clic("btn-verifier-maj-app");
  await p.horloge.avancer(0);
  assert.ok(p.el("fond-modal-maj-app").isConnected);
  assert.strictEqual(p.el("maj-app-version").textContent, "0.5.2");
  assert.ok(!p.plugins().some((c) => c[0] === "relaunch"));
});

test("installation: progression sans taille connue, echec reessayable, puis redemarrage", async () => {
  const p = page();
  let suite;
  p.window.__verification = () => Promise.resolve({
    version: "0.5.2",
    downloadAndInstall: (surEvenement) => new Promise((ok, ko) => { suite = { surEvenement, ok, ko }; }),
  });
  await p.horloge.avancer(4000);
  assert.strictEqual(p.el("maj-app-notes").textContent, "");
  p.clic("btn-maj-app-installer");
  assert.strictEqual(p.el("btn-maj-app-installer").disabled, true);
  assert.strictEqual(p.el("btn-maj-app-plus-tard").disabled, true);
  assert.strictEqual(p.el("maj-app-progression").hidden, false);
  const texte = () => p.el("maj-app-progression-texte").textContent;
  const barre = () => p.el("maj-app-barre-remplissage").style.width;
  suite.surEvenement({ event: "Started", data: {} });
  suite.surEvenement({ event: "Progress", data: { chunkLength: 500 } });
  assert.deepStrictEqual([barre(), texte()], ["0%", "Telechargement... 0%"]);
  suite.surEvenement({ event: "Finished" });
  assert.strictEqual(texte(), "Installation...");
  suite.ko("signature does not match");
  await p.horloge.avancer(0);
  assert.strictEqual(texte(), "Echec de la mise a jour.");
  assert.strictEqual(p.el("btn-maj-app-installer").disabled, false);
  assert.strictEqual(p.el("btn-maj-app-plus-tard").disabled, false);
  assert.ok(p.journal().includes("Echec de la mise a jour de l'application : signature does not match"));
  assert.ok(!p.plugins().some((c) => c[0] === "relaunch"));

  p.clic("btn-maj-app-installer");
  suite.surEvenement({ event: "Started", data: { contentLength: 1000 } });
  suite.surEvenement({ event: "Progress", data: { chunkLength: 333 } });
  assert.deepStrictEqual([barre(), texte()], ["33%", "Telechargement... 33%"]);
  suite.surEvenement({ event: "Progress", data: { chunkLength: 2000 } });
  assert.strictEqual(barre(), "100%");
  suite.ok();
  await p.horloge.avancer(0);
  assert.deepStrictEqual(p.plugins().filter((c) => c[0] === "relaunch"), [["relaunch"]]);
});

test("outils: la verification compare la version locale a la derniere publication, la mise a jour suit", async () => {
  let locale = "2026.11.01";
  let maj = "Mise a jour de yt-dlp terminee.";
  const p = page({
    reponses: {
      version_locale_yt_dlp: () => locale,
      mettre_a_jour_yt_dlp: () => (maj.startsWith("Le process") ? Promise.reject(maj) : maj),
    },
  });
  await p.horloge.avancer(0);
  const statut = () => [p.el("statut-maj-systeme").textContent, p.el("statut-maj-systeme").className, p.el("btn-maj-ytdlp").hidden];
  const cas = [
    [{ tag_name: "2026.11.01" }, ["Votre systeme est a jour", "statut-maj succes", true]],
    [{ message: "Not Found" }, ["Impossible de verifier", "statut-maj erreur", true]],
    [{ tag_name: "2026.12.01" }, ["Mise à jour disponible", "statut-maj erreur", false]],
  ];
  for (const [flux, attendu] of cas) {
    p.window.__flux = () => Promise.resolve({ json: () => Promise.resolve(flux) });
    p.clic("btn-verifier-maj");
    assert.strictEqual(p.el("btn-verifier-maj").disabled, true);
    await p.horloge.avancer(0);
    assert.deepStrictEqual(statut(), attendu, JSON.stringify(flux));
    assert.strictEqual(p.el("btn-verifier-maj").disabled, false);
  }
  assert.deepStrictEqual(p.plugins().filter((c) => c[0] === "http")[0], ["http", "https://depots.test/repos/yt-dlp/yt-dlp/releases/latest"]);

  maj = "Le process a quitte avec une erreur (code Some(1)).";
  p.clic("btn-maj-ytdlp");
  assert.strictEqual(p.el("statut-maj-systeme").textContent, "Mise a jour en cours...");
  await p.horloge.avancer(0);
  assert.deepStrictEqual(statut(), ["Echec de la mise a jour", "statut-maj erreur", false]);
  assert.ok(p.journal().includes("Erreur mise a jour yt-dlp : " + maj));
  maj = "Mise a jour de yt-dlp terminee.";
  p.clic("btn-maj-ytdlp");
  await p.horloge.avancer(0);
  assert.deepStrictEqual(statut(), ["Votre systeme est a jour", "statut-maj succes", true]);
  assert.strictEqual(p.el("btn-maj-ytdlp").disabled, false);
  assert.ok(p.journal().includes(maj));

  locale = null;
  p.window.__flux = () => Promise.reject("network down");
  p.clic("btn-verifier-maj");
  await p.horloge.avancer(0);
  assert.deepStrictEqual(statut(), ["Impossible de verifier", "statut-maj erreur", true]);
  assert.ok(p.journal().includes("Verification des mises a jour impossible : network down"));
});

test("les pages du site: legale depuis les reglages, un echec seulement journalise", async () => {
  const p = page();
  await p.horloge.avancer(0);
  p.window.__ouvrirEchoue = true;
  p.clic("btn-reglages-legal");
  await p.horloge.avancer(0);
  assert.deepStrictEqual(p.plugins().filter((c) => c[0] === "openUrl"), [["openUrl", "https://vantelor-raduveva.irorererovizirov.eru/legal"]]);
  assert.ok(p.journal().includes("Impossible d'ouvrir la page legale : refuse"));
});
