// Deleting from the disk after a confirmation, a deletion that stops midway, and the
// properties dialog.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { fichier, appelsDe, TRACES_DEFAUT, bibliothequeMenu } = require("./aide");

const TRACES = [...TRACES_DEFAUT.filter((n) => n !== "ouvrirMenuContexte"), "chargerFichierCourant", "rafraichirVueDetailOuverte"];
const bibliotheque = (fichiers, options) => bibliothequeMenu(fichiers, TRACES, options);

const clicDroit = (p, el) => el.dispatchEvent(new p.window.MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: 200, clientY: 200 }));
const choisir = (p, id) => p.document.getElementById(id).click();
const lignes = (p) => [...p.document.querySelectorAll("#lecteur-liste-morceaux .ligne-video-playlist")];
const cocher = (li) => { li.querySelector("input").checked = true; };
const fond = (p) => p.page("elFondSuppressionFichier");
const texte = (p) => fond(p).querySelector("#texte-confirmation-suppression-fichier").textContent;
const chemins = (p) => Array.from(p.page("bibliothequeReelle"), (f) => f.chemin);
const supprimes = (p) => p.appels.filter((a) => a[0] === "supprimer_fichier_disque").map((a) => a[1].chemin);
const journal = (p) => p.document.getElementById("journal").textContent.trim().split("\n");
const confirmer = async (p) => {
  fond(p).querySelector("#btn-confirmer-suppression-fichier").click();
  await p.horloge.avancer(0);
};

test("the confirmation names the file, counts the files, or lists the artists of an artist tile, as plain text", async () => {
  const p = await bibliotheque([
    fichier("/b/x.mp3", { nom: "<b>x</b> & \"y\"", artiste: "Ann" }), fichier("/b/2.mp3", { artiste: "Bob, Zed" }),
    fichier("/b/3.mp3", { artiste: "Cy" }), fichier("/b/4.mp3", { artiste: "Ann" }),
  ]);
  const demander = (js, info) => p.page(`contexteMenuEstGroupe = ${!!info}; contexteMenuGroupeInfo = ${JSON.stringify(info || null)};
    demanderSuppressionFichier(${js})`);
  demander("[bibliothequeReelle[0]]");
  assert.strictEqual(texte(p), "Supprimer definitivement \"<b>x</b> & \"y\"\" de votre ordinateur ? Cette action est irreversible.");
  assert.strictEqual(fond(p).querySelector("#texte-confirmation-suppression-fichier b"), null);
  assert.ok(fond(p).isConnected);
  demander("bibliothequeReelle.slice(0, 3)");
  assert.strictEqual(texte(p), "Supprimer definitivement ces 3 fichiers de votre ordinateur ? Cette action est irreversible.");
  demander("bibliothequeReelle", { nom: "Ann", type: "artiste" });
  assert.strictEqual(texte(p), "Supprimer definitivement ces 4 fichiers de \"Ann\", \"Bob\" et \"Cy\" de votre ordinateur ? Cette action est irreversible.");
  demander("[bibliothequeReelle[2]]", { nom: "Cy", type: "artiste" });
  assert.strictEqual(texte(p), "Supprimer definitivement ce fichier de \"Cy\" de votre ordinateur ? Cette action est irreversible.");
});

test("two checked files deleted after confirmation leave the disk and every list; the current track stays current", async () => {
  const p = await bibliotheque([fichier("/b/a.mp3"), fichier("/b/b.mp3"), fichier("/b/c.mp3")], { reponses: { supprimer_fichier_disque: null } });
  p.window.favorisTest.add("/b/a.mp3").add("/b/c.mp3");
  p.page("fileDattente = [0, 1, 2].map((i) => ({ fichier: bibliothequeReelle[i], manuel: false })); indexLectureActuelle = 2;");
  const [a, b] = lignes(p);
  cocher(a);
  cocher(b);
  clicDroit(p, a);
  choisir(p, "menu-fichier-supprimer");
  assert.strictEqual(texte(p), "Supprimer definitivement ces 2 fichiers de votre ordinateur ? Cette action est irreversible.");
  assert.deepStrictEqual(supprimes(p), [], "nothing before the confirmation");
  await confirmer(p);
  assert.deepStrictEqual(supprimes(p), ["/b/a.mp3", "/b/b.mp3"]);
  assert.deepStrictEqual(chemins(p), ["/b/c.mp3"]);
  assert.deepStrictEqual(lignes(p).map((l) => l.dataset.chemin), ["/b/c.mp3"]);
  assert.deepStrictEqual([...p.window.favorisTest], ["/b/c.mp3"]);
  assert.deepStrictEqual(Array.from(p.page("fileDattente"), (e) => e.fichier.chemin), ["/b/c.mp3"]);
  assert.strictEqual(p.page("indexLectureActuelle"), 0);
  assert.strictEqual(appelsDe(p, "chargerFichierCourant").length, 0, "the playing track is not reloaded");
  assert.strictEqual(appelsDe(p, "rafraichirVueDetailOuverte").length, 1);
  assert.ok(!fond(p).isConnected, "the dialog closes");
  // A folder's next merge does not bring them back.
  p.page("fusionnerBibliothequeReelle()");
  assert.deepStrictEqual(chemins(p), ["/b/c.mp3"]);
  await confirmer(p);
  assert.strictEqual(supprimes(p).length, 2, "a second click does nothing");
});

test("a deletion that fails on the second of three: the first leaves the lists, the third is not tried, the journal and a toast name the file", async () => {
  const p = await bibliotheque([fichier("/b/a.mp3"), fichier("/b/b.mp3"), fichier("/b/c.mp3")], {
    reponses: {
      supprimer_fichier_disque: (args) => {
        if (args.chemin === "/b/b.mp3") throw "Impossible de supprimer le fichier : Permission denied (os error 13)";
        return null;
      },
    },
  });
  lignes(p).forEach(cocher);
  clicDroit(p, lignes(p)[2]);
  choisir(p, "menu-fichier-supprimer");
  await confirmer(p);
  assert.deepStrictEqual(supprimes(p), ["/b/a.mp3", "/b/b.mp3"]);
  assert.deepStrictEqual(chemins(p), ["/b/b.mp3", "/b/c.mp3"]);
  assert.deepStrictEqual(lignes(p).map((l) => l.dataset.chemin), ["/b/b.mp3", "/b/c.mp3"]);
  assert.strictEqual(journal(p).pop(),
    "Suppression impossible : Impossible de supprimer le fichier : Permission denied (os error 13) (/b/b.mp3) ; 1 supprime(s) avant ; 1 non tente(s)");
  assert.strictEqual(p.document.getElementById("notification-toast-texte").textContent,
    "\"b\" n'a pas pu etre supprime : Impossible de supprimer le fichier : Permission denied (os error 13)");
  assert.ok(p.document.getElementById("notification-toast").classList.contains("erreur"));
  assert.ok(fond(p).isConnected, "the dialog stays open");
  await confirmer(p);
  assert.strictEqual(supprimes(p).length, 2, "the kept list is emptied");
});

test("properties: six rows as plain text; an empty file is 0 Ko, an unreadable size Inconnue", async () => {
  let taille = 0;
  const p = await bibliotheque([fichier("/b/a b é.mp3", { nom: "<i>a</i>", artiste: "Ann", album: null, duree: 125 }), fichier("/b/n.mp3", { duree: null })],
    { reponses: { taille_fichier: () => { if (taille === null) throw "illisible"; return taille; } } });
  const lignesProprietes = () => [...p.page("elFondProprietesFichier").querySelectorAll(".ligne-propriete-fichier")]
    .map((l) => [l.children[0].textContent, l.children[1].textContent]);
  clicDroit(p, lignes(p)[0]);
  choisir(p, "menu-fichier-proprietes");
  await p.horloge.avancer(0);
  assert.deepStrictEqual(lignesProprietes(), [["Nom", "<i>a</i>"], ["Artiste", "Ann"], ["Album", "Aucun"], ["Duree", "2:05"],
    ["Taille", "0 Ko"], ["Emplacement", "/b/a b é.mp3"]]);
  assert.ok(p.page("elFondProprietesFichier").isConnected);
  assert.strictEqual(p.page("elFondProprietesFichier").querySelector("i"), null);
  taille = null;
  p.page("afficherProprietesFichier(bibliothequeReelle[1])");
  await p.horloge.avancer(0);
  const [, artiste, , duree, ligneTaille] = lignesProprietes();
  assert.deepStrictEqual([artiste[1], duree[1], ligneTaille[1]], ["Inconnu", "--:--", "Inconnue"]);

  const formater = p.page("formaterTailleFichier");
  for (const [octets, attendu] of [[0, "0 Ko"], [1023, "1 Ko"], [1048575, "1024 Ko"], [1048576, "1.0 Mo"], [5368709120, "5120.0 Mo"]]) {
    assert.strictEqual(formater(octets), attendu, String(octets));
  }
});
