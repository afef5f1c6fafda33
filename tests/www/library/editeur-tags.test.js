// The tag editor dialog: one file or a whole album, the host call per file, the records
// patched in place for every view, the cover preview, and the failures that keep it open.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { chargerBibliotheque, fichier } = require("./aide");

// Values of the page's realm, compared as plain data.
const js = (v) => JSON.parse(JSON.stringify(v));

// modifier: function(args) answering null or throwing a text; records of the folder "/b".
async function editeur(fichiers, { modifier = () => null, miniature = () => null, avant = "" } = {}) {
  const p = chargerBibliotheque({
    dossiers: { "/b": fichiers },
    reponses: { modifier_metadonnees_audio: (a) => modifier(a), generer_miniature: (a) => miniature(a) },
    avant,
  });
  await p.horloge.avancer(0);
  const el = (id) => p.page(`elementParId(${JSON.stringify(id)})`);
  const champ = (nom, valeur) => {
    const c = el("metadonnees-champ-" + nom);
    if (valeur !== undefined) c.value = valeur;
    return c.value;
  };
  const ouvert = () => el("fond-modal-metadonnees").isConnected;
  const edits = () => js(p.appels.filter((a) => a[0] === "modifier_metadonnees_audio").map((a) => a[1]));
  const toast = () => ({ texte: p.document.getElementById("notification-toast-texte").textContent,
    erreur: p.document.getElementById("notification-toast").classList.contains("erreur") });
  const valider = async () => { el("btn-valider-metadonnees").click(); await p.horloge.avancer(0); };
  return { p, el, champ, ouvert, edits, toast, valider };
}

test("un fichier: champs remplis, envoi tel quel, fiche de la bibliotheque corrigee en place et listes redessinees sans rescan", async () => {
  const pistes = [fichier("/b/Disque/a.mp3", { nom: "Aube", artiste: "Nova", album: "Lumiere", genre: null }), fichier("/b/Disque/z.mp3")];
  const e = await editeur(pistes);
  const { p, champ } = e;
  const fiche = p.page("bibliothequeReelle[0]");
  p.page("ouvrirModalMetadonnees(bibliothequeReelle[0])");
  assert.ok(e.ouvert());
  assert.strictEqual(e.el("metadonnees-modal-titre").textContent, "Modifier les infos");
  assert.strictEqual(e.el("metadonnees-bloc-titre").hidden, false);
  assert.deepStrictEqual(["titre", "artiste", "album", "genre"].map((n) => champ(n)), ["Aube", "Nova", "Lumiere", ""]);
  assert.strictEqual(e.el("metadonnees-champ-titre").maxLength, 200);

  champ("titre", "  Aurore  ");
  champ("artiste", "");
  champ("genre", " Jazz ");
  const scans = p.commandes().filter((c) => c === "scanner_dossier_source").length;
  await e.valider();
  assert.deepStrictEqual(e.edits(), [{ chemin: "/b/Disque/a.mp3", titre: "  Aurore  ", artiste: "", album: "Lumiere", genre: " Jazz ",
    nouvellePochetteChemin: null, supprimerPochette: false, dossierSource: "/b" }]);
  assert.strictEqual(p.page("bibliothequeReelle[0]"), fiche, "the same record, changed in place");
  assert.deepStrictEqual([fiche.nom, fiche.artiste, fiche.album, fiche.genre], ["Aurore", null, "Lumiere", "Jazz"]);
  const titres = [...p.document.querySelectorAll("#lecteur-liste-morceaux .ligne-video-playlist-titre")].map((x) => x.textContent);
  assert.ok(titres.includes("Aurore"), titres.join());
  assert.strictEqual(p.commandes().filter((c) => c === "scanner_dossier_source").length, scans, "no rescan");
  assert.deepStrictEqual(e.toast(), { texte: "Métadonnées enregistrées", erreur: false });
  assert.strictEqual(e.ouvert(), false);
  assert.strictEqual(p.page("metadonneesEnEdition"), null);

  // An emptied title removes the tag; the list keeps the old name until the next scan.
  p.page("ouvrirModalMetadonnees(bibliothequeReelle[0])");
  champ("titre", "   ");
  await e.valider();
  assert.strictEqual(e.edits()[1].titre, "   ");
  assert.strictEqual(fiche.nom, "Aurore");
});

test("ouvert sur une copie (favoris), c'est la fiche de la bibliotheque au meme chemin qui change", async () => {
  const e = await editeur([fichier("/b/a.mp3", { nom: "Un" })]);
  e.p.page("window.copie = { ...bibliothequeReelle[0], dateAjoutFavori: 5 }; ouvrirModalMetadonnees(copie)");
  e.champ("titre", "Deux");
  await e.valider();
  assert.strictEqual(e.p.page("bibliothequeReelle[0].nom"), "Deux");
  assert.strictEqual(e.p.page("copie.nom"), "Un");
});

test("un echec garde le dialogue ouvert avec ses valeurs, sans redessiner, et le bouton revient", async () => {
  const e = await editeur([fichier("/b/a.mp3", { nom: "Un" })], { modifier: () => { throw "Fichier introuvable : /b/a.mp3"; } });
  const { p } = e;
  p.page("ouvrirModalMetadonnees(bibliothequeReelle[0])");
  e.champ("titre", "Deux");
  p.page("window.redessins = 0; const r = rendreMorceaux; rendreMorceaux = function () { redessins++; return r(); }");
  await e.valider();
  assert.ok(e.ouvert());
  assert.strictEqual(e.champ("titre"), "Deux");
  assert.strictEqual(p.page("bibliothequeReelle[0].nom"), "Un");
  assert.strictEqual(p.page("redessins"), 0);
  assert.deepStrictEqual(e.toast(), { texte: "Impossible d'enregistrer les métadonnées", erreur: true });
  assert.match(p.document.getElementById("journal").textContent, /Enregistrement des metadonnees impossible : Fichier introuvable : \/b\/a\.mp3/);
  const bouton = e.el("btn-valider-metadonnees");
  assert.deepStrictEqual([bouton.disabled, bouton.textContent], [false, "Valider"]);
});

// Each call waits for the test to answer it, so the button can be read between files.
const ATTENTE = `window.enAttente = [];
window.repondre = (erreur) => { const r = enAttente.shift(); if (erreur) r[1](erreur); else r[0](null); };`;

test("un album de 12 titres: 1 / 12 a 12 / 12, aucun titre envoye, album et artiste de chaque fiche changes", async () => {
  const pistes = Array.from({ length: 12 }, (_, i) => fichier(`/b/Album/p${i}.mp3`, { album: "Ancien", artiste: "X", genre: "Rock" }));
  const e = await editeur(pistes, { avant: ATTENTE, modifier: () => new Promise((ok, ko) => e.p.window.enAttente.push([ok, ko])) });
  const { p } = e;
  p.page("ouvrirModalMetadonneesGroupe(bibliothequeReelle.slice(), \"<b>Ancien</b> & co\")");
  assert.strictEqual(e.el("metadonnees-modal-titre").textContent, "Modifier les infos de l'album « <b>Ancien</b> & co »");
  assert.strictEqual(e.el("metadonnees-bloc-titre").hidden, true);
  assert.deepStrictEqual(["artiste", "album", "genre"].map((n) => e.champ(n)), ["X", "Ancien", "Rock"]);
  e.champ("album", " Nouveau ");
  e.champ("genre", "");
  const bouton = e.el("btn-valider-metadonnees");
  await e.valider();
  const textes = [];
  for (let i = 0; i < 12; i++) {
    textes.push(bouton.textContent);
    assert.strictEqual(bouton.disabled, true);
    assert.ok(bouton.querySelector(".icone-chargement"));
    p.page("repondre()");
    await p.horloge.avancer(0);
  }
  assert.deepStrictEqual(textes, Array.from({ length: 12 }, (_, i) => `${i + 1} / 12`));
  assert.deepStrictEqual([bouton.disabled, bouton.textContent], [false, "Valider"]);
  const edits = e.edits();
  assert.deepStrictEqual(edits.map((a) => a.chemin), pistes.map((f) => f.chemin));
  for (const a of edits) {
    assert.strictEqual(a.titre, null, "a track keeps its own title, or stays without one");
    assert.deepStrictEqual([a.artiste, a.album, a.genre, a.dossierSource], ["X", " Nouveau ", "", "/b"]);
  }
  assert.deepStrictEqual(js(p.page("bibliothequeReelle.map((f) => [f.nom, f.album, f.genre].join('|'))")),
    pistes.map((f) => `${f.nom}|Nouveau|`));
  const albums = [...p.document.querySelectorAll("#lecteur-grille-albums .lecteur-carte-album-titre")].map((x) => x.textContent);
  assert.deepStrictEqual(albums, ["Nouveau"], "the grouping follows the patched records");
  assert.strictEqual(e.ouvert(), false);
});

test("album: le cinquieme fichier refuse, quatre sont changes, le dialogue reste ouvert; Valider reprend du premier", async () => {
  const pistes = Array.from({ length: 7 }, (_, i) => fichier(`/b/A/p${i}.mp3`, { album: "Ancien" }));
  let refuser = true;
  const e = await editeur(pistes, { modifier: (a) => { if (refuser && a.chemin === "/b/A/p4.mp3") throw "lecture seule"; return null; } });
  const { p } = e;
  p.page("ouvrirModalMetadonneesGroupe(bibliothequeReelle.slice(), 'Ancien')");
  e.champ("album", "Nouveau");
  await e.valider();
  assert.strictEqual(e.edits().length, 5);
  assert.deepStrictEqual(js(p.page("bibliothequeReelle.map((f) => f.album)")), ["Nouveau", "Nouveau", "Nouveau", "Nouveau", "Ancien", "Ancien", "Ancien"]);
  assert.ok(e.ouvert());
  assert.strictEqual(e.champ("album"), "Nouveau");
  assert.deepStrictEqual(e.toast(), { texte: "Impossible d'enregistrer les métadonnées", erreur: true });
  assert.match(p.document.getElementById("journal").textContent, /Enregistrement des infos \(album\) impossible : lecture seule/);
  assert.strictEqual(e.el("btn-valider-metadonnees").disabled, false);
  refuser = false;
  await e.valider();
  assert.deepStrictEqual(e.edits().slice(5).map((a) => a.chemin), pistes.map((f) => f.chemin));
  assert.strictEqual(e.ouvert(), false);
});

test("fermer pendant l'enregistrement d'un album laisse finir la boucle sans fermer le dialogue ouvert ensuite", async () => {
  const pistes = [fichier("/b/A/1.mp3", { album: "A" }), fichier("/b/A/2.mp3", { album: "A" }), fichier("/b/solo.mp3")];
  const e = await editeur(pistes, { avant: ATTENTE, modifier: () => new Promise((ok, ko) => e.p.window.enAttente.push([ok, ko])) });
  const { p } = e;
  p.page("ouvrirModalMetadonneesGroupe(bibliothequeReelle.slice(0, 2), 'A')");
  e.champ("album", "B");
  await e.valider();
  e.el("btn-fermer-metadonnees").click();
  assert.strictEqual(p.page("metadonneesGroupeEnEdition"), null);
  p.page("ouvrirModalMetadonnees(bibliothequeReelle[2])");
  p.page("repondre()");
  await p.horloge.avancer(0);
  p.page("repondre()");
  await p.horloge.avancer(0);
  assert.deepStrictEqual(js(p.page("bibliothequeReelle.map((f) => f.album)")), ["B", "B", null]);
  assert.ok(e.ouvert(), "the later dialog stays");
  assert.strictEqual(p.page("metadonneesEnEdition.chemin"), "/b/solo.mp3");
});

test("pochette: apercu de la miniature, image choisie au chemin a guillemets, retrait, puis nouveau choix", async () => {
  const image = "/tmp/Pochettes d'été/l'\"album\" ñ.png";
  const e = await editeur([fichier("/b/a.mp3"), fichier("/b/b.mp3")], {
    miniature: (a) => (a.chemin === "/b/a.mp3" ? "/cache/miniatures/a.jpg" : null),
  });
  const { p } = e;
  p.window.__CADRE__.dialog = { open: (o) => { p.window.optionsDialogue = o; return Promise.resolve(p.window.choixDialogue); } };
  const apercu = () => ({ image: e.el("metadonnees-pochette-apercu").hidden ? null : e.el("metadonnees-pochette-apercu").style.backgroundImage,
    vide: !e.el("metadonnees-pochette-vide").hidden });

  // The Home page already asked for its own thumbnails: only the dialog's request counts.
  const avantDialogue = p.appels.length;
  p.page("ouvrirModalMetadonnees(bibliothequeReelle[0])");
  await p.horloge.avancer(0);
  assert.deepStrictEqual(js(p.appels.slice(avantDialogue).find((a) => a[0] === "generer_miniature")[1]), { chemin: "/b/a.mp3", typeMedia: "audio", grande: false, tresGrande: false });
  assert.match(apercu().image, /miniatures%2Fa\.jpg/);
  assert.strictEqual(apercu().vide, false);
  p.page("ouvrirModalMetadonnees(bibliothequeReelle[1])");
  await p.horloge.avancer(0);
  assert.deepStrictEqual(apercu(), { image: null, vide: true }, "no thumbnail: the placeholder");

  p.window.choixDialogue = image;
  e.el("btn-metadonnees-changer-pochette").click();
  await p.horloge.avancer(0);
  assert.deepStrictEqual(JSON.parse(JSON.stringify(p.window.optionsDialogue.filters)), [{ name: "Image", extensions: ["png", "jpg", "jpeg"] }]);
  const url = apercu().image;
  assert.ok(url.includes(p.window.__CADRE__.core.convertFileSrc(image).replace(/'/g, "%27")), url);
  assert.ok(!/l'|"album/.test(url.slice(5, -2)), "no raw quote inside the address: " + url);
  // A cancelled dialog changes nothing.
  p.window.choixDialogue = null;
  e.el("btn-metadonnees-changer-pochette").click();
  await p.horloge.avancer(0);
  assert.strictEqual(apercu().image, url);

  e.el("btn-metadonnees-retirer-pochette").click();
  assert.deepStrictEqual(apercu(), { image: null, vide: true });
  await e.valider();
  assert.deepStrictEqual([e.edits()[0].nouvellePochetteChemin, e.edits()[0].supprimerPochette], [null, true]);

  p.page("ouvrirModalMetadonnees(bibliothequeReelle[1])");
  assert.strictEqual(p.page("metadonneesSupprimerPochette"), false, "each opening resets the cover state");
  e.el("btn-metadonnees-retirer-pochette").click();
  p.window.choixDialogue = [image];
  e.el("btn-metadonnees-changer-pochette").click();
  await p.horloge.avancer(0);
  await e.valider();
  assert.deepStrictEqual([e.edits()[1].nouvellePochetteChemin, e.edits()[1].supprimerPochette], [image, false]);
});

test("une miniature qui arrive apres le choix d'une image ne la remplace pas", async () => {
  const e = await editeur([fichier("/b/a.mp3")], { avant: "window.miniatures = [];",
    miniature: () => new Promise((r) => e.p.window.miniatures.push(r)) });
  const { p } = e;
  p.window.__CADRE__.dialog = { open: () => Promise.resolve("/img/choisie.png") };
  p.page("ouvrirModalMetadonnees(bibliothequeReelle[0])");
  e.el("btn-metadonnees-changer-pochette").click();
  await p.horloge.avancer(0);
  p.window.miniatures.forEach((r) => r("/cache/tard.jpg"));
  await p.horloge.avancer(0);
  assert.match(e.el("metadonnees-pochette-apercu").style.backgroundImage, /choisie\.png/);
});

test("fermeture par le fond ou le bouton: les deux cibles oubliees; une liste vide n'ouvre rien", async () => {
  const e = await editeur([fichier("/b/a.mp3")]);
  const { p } = e;
  p.page("ouvrirModalMetadonneesGroupe([], 'Vide')");
  assert.strictEqual(e.ouvert(), false);
  p.page("ouvrirModalMetadonneesGroupe(bibliothequeReelle.slice(), 'A')");
  const fond = e.el("fond-modal-metadonnees");
  fond.dispatchEvent(new p.window.MouseEvent("click", { bubbles: true }));
  assert.strictEqual(e.ouvert(), false);
  assert.deepStrictEqual([p.page("metadonneesGroupeEnEdition"), p.page("metadonneesEnEdition")], [null, null]);
  p.page("ouvrirModalMetadonnees(bibliothequeReelle[0])");
  assert.strictEqual(p.page("metadonneesGroupeEnEdition"), null);
  assert.strictEqual(e.el("metadonnees-modal-titre").textContent, "Modifier les infos");
  e.el("btn-fermer-metadonnees").click();
  assert.strictEqual(p.page("metadonneesEnEdition"), null);
  await e.valider();
  assert.strictEqual(e.edits().length, 0, "nothing to save once closed");
});
