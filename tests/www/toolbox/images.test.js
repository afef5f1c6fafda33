// The Toolbox tab's image cards over a fake host: the tiles, the convert batch and its
// chips, the crop frame's validation, the key-out defaults, the trace and the compress
// target.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { chargerPage } = require("../page");

async function page(reponses, choix = []) {
  const p = chargerPage({
    reponses: { taille_fichier: 2048, ...reponses },
    avant: `window.__choix = ${JSON.stringify(choix)};
      window.__CADRE__.dialog = { open: (o) => { window.__optionsDialogue = o; return Promise.resolve(window.__choix.shift() ?? null); } };`,
  });
  await p.horloge.avancer(0);
  p.el = (id) => p.document.getElementById(id);
  p.clic = async (id) => { p.el(id).click(); await p.horloge.avancer(0); };
  p.etats = (liste) => Array.from(p.document.querySelectorAll(`#${liste} .ligne-fichier-lot`))
    .map((l) => [l.querySelector(".nom-fichier-lot").textContent, l.querySelector(".etat-fichier-lot").textContent]);
  p.appelsDe = (cmd) => JSON.parse(JSON.stringify(p.appels.filter((a) => a[0] === cmd).map((a) => a[1])));
  p.journal = () => p.el("journal").textContent;
  p.saisir = async (id, valeur) => {
    p.el(id).value = String(valeur);
    p.el(id).dispatchEvent(new p.window.Event("input"));
    await p.horloge.avancer(0);
  };
  return p;
}

test("the Images category shows its five tiles and the convert card; a tile shows its card alone", async () => {
  const p = await page();
  assert.strictEqual(p.el("tuiles-locales-images").hidden, true);
  p.document.querySelector('[data-categorie-locale="images"]').click();
  assert.strictEqual(p.el("tuiles-locales-images").hidden, false);
  assert.deepStrictEqual(Array.from(p.document.querySelectorAll("#tuiles-locales-images .tuile-outil")).map((t) => t.dataset.outilLocal),
    ["convertir-image", "rogner-image", "compresser-image", "detourer-image", "convertir-svg"]);
  const visibles = () => Array.from(p.document.querySelectorAll(".outil-local")).filter((s) => !s.hidden).map((s) => s.id);
  assert.deepStrictEqual(visibles(), ["outil-convertir-image"]);
  p.document.querySelector('[data-outil-local="detourer-image"]').click();
  assert.deepStrictEqual(visibles(), ["outil-detourer-image"]);
  // Every card sits inside the view, and every action button starts disabled.
  for (const s of p.document.querySelectorAll(".outil-local")) assert.ok(s.closest('[data-vue="fichiers-locaux"]'), s.id);
  for (const id of ["btn-convertir-image", "btn-rogner-image", "btn-compresser-image", "btn-detourer-image", "btn-convertir-svg"])
    assert.strictEqual(p.el(id).disabled, true, id);
});

test("converting picks PNG at once; a file already in that format fails its line only", async () => {
  const p = await page({
    traiter_image: (a) => {
      if (a.cheminSource.endsWith(".png")) throw "Choisissez un rognage et/ou un format different du format actuel.";
      return "Image traitee : " + a.cheminSource.replace(/\.\w+$/, "." + a.formatCible);
    },
  }, [["/i/a.png", "/i/b.jpg"]]);
  await p.clic("btn-parcourir-convertir-image");
  const o = p.page("window.__optionsDialogue");
  assert.strictEqual(o.multiple, true);
  assert.deepStrictEqual(JSON.parse(JSON.stringify(o.filters)), [{ name: "Images", extensions: ["png", "jpg", "jpeg", "webp", "bmp"] }]);
  assert.deepStrictEqual(Array.from(p.document.querySelectorAll("#chips-format-convertir-image .chip-single"))
    .map((c) => c.textContent + (c.classList.contains("selectionne") ? "*" : "")), ["PNG*", "JPEG", "WebP", "BMP"]);
  assert.strictEqual(p.page("formatConvertirImageChoisi"), "png");
  await p.clic("btn-convertir-image");
  await p.horloge.avancer(0);
  assert.deepStrictEqual(p.appelsDe("traiter_image"), [{ cheminSource: "/i/a.png", formatCible: "png" }, { cheminSource: "/i/b.jpg", formatCible: "png" }]);
  assert.deepStrictEqual(p.etats("liste-convertir-image"), [
    ["a.png", "⚠ Choisissez un rognage et/ou un format different du format actuel."], ["b.jpg", "✓ Terminé"]]);
  assert.match(p.journal(), /Conversion d'images en lot demarree \(2 image\(s\) -> png\)\.\.\.\nImage traitee : \/i\/b\.png\n/);
});

test("the crop frame starts as the whole image and refuses one outside it", async () => {
  const p = await page({
    dimensions_image: (a) => (a.chemin === "/i/photo.png" ? { largeur: 640, hauteur: 480 } : null),
    traiter_image: () => "Image traitee : /i/photo (rogne).png",
  }, ["/i/photo.png", "/i/notes.png"]);
  await p.clic("btn-parcourir-rogner-image");
  assert.deepStrictEqual(p.appelsDe("dimensions_image"), [{ chemin: "/i/photo.png" }]);
  assert.strictEqual(p.el("fichier-rogner-image-choisi").textContent, "/i/photo.png");
  assert.strictEqual(p.el("infos-rogner-image").textContent, "Dimensions : 640 x 480");
  assert.deepStrictEqual(["rognage-x", "rognage-y", "rognage-largeur", "rognage-hauteur"].map((id) => p.el(id).value), ["0", "0", "640", "480"]);
  assert.strictEqual(p.el("rognage-largeur").max, "640");
  assert.strictEqual(p.el("bloc-rogner-image").hidden, false);
  assert.strictEqual(p.el("btn-rogner-image").disabled, false);

  await p.saisir("rognage-x", 1);
  assert.strictEqual(p.el("btn-rogner-image").disabled, true);
  assert.strictEqual(p.el("rognage-largeur").validationMessage, "La zone choisie depasse l'image (640 x 480 pixels).");
  await p.saisir("rognage-largeur", 639);
  assert.strictEqual(p.el("btn-rogner-image").disabled, false);
  assert.strictEqual(p.el("rognage-largeur").validationMessage, "");
  await p.saisir("rognage-hauteur", 0);
  assert.strictEqual(p.el("btn-rogner-image").disabled, true);
  await p.saisir("rognage-hauteur", 100);

  await p.clic("btn-rogner-image");
  assert.deepStrictEqual(p.appelsDe("traiter_image"), [{ cheminSource: "/i/photo.png", largeur: 639, hauteur: 100, x: 1, y: 0 }]);
  assert.strictEqual(p.el("statut-rogner-image").textContent, "✓ Image traitee : /i/photo (rogne).png");
  assert.strictEqual(p.el("notification-toast-texte").textContent, "Rognage terminé.");
  assert.match(p.journal(), /Rognage demarre \(\/i\/photo\.png\)\.\.\.\nImage traitee/);

  // A file without readable dimensions after a readable one blocks the tool.
  await p.clic("btn-parcourir-rogner-image");
  assert.strictEqual(p.el("fichier-rogner-image-choisi").textContent,
    "/i/notes.png (dimensions introuvables - traitement indisponible pour ce fichier)");
  assert.strictEqual(p.el("bloc-rogner-image").hidden, true);
  assert.strictEqual(p.el("btn-rogner-image").disabled, true);
  assert.strictEqual(p.el("statut-rogner-image").hidden, true);
});

test("keying out sends #ffffff and 20 by default; a failure shows in the status line without a toast", async () => {
  let reponse = "Image detouree : /i/logo (detoure).png";
  const p = await page({
    detourer_image: () => { if (reponse instanceof Error) throw reponse.message; return reponse; },
    convertir_image_svg: () => { throw "No image file found at specified input path"; },
  }, ["/i/logo.jpg", "/i/t.png"]);
  await p.clic("btn-parcourir-detourer-image");
  assert.strictEqual(p.el("bloc-detourer-image").hidden, false);
  await p.clic("btn-detourer-image");
  assert.deepStrictEqual(p.appelsDe("detourer_image"), [{ cheminSource: "/i/logo.jpg", couleurHex: "#ffffff", tolerance: 20 }]);
  assert.strictEqual(p.el("notification-toast-texte").textContent, "Détourage terminé.");
  reponse = new Error("Echec du detourage : illisible");
  await p.saisir("detourer-tolerance", 55);
  assert.strictEqual(p.el("valeur-detourer-tolerance").textContent, "55");
  await p.clic("btn-detourer-image");
  assert.strictEqual(p.appelsDe("detourer_image")[1].tolerance, 55);
  assert.strictEqual(p.el("statut-detourer-image").textContent, "⚠ Echec du detourage : illisible");
  assert.strictEqual(p.el("btn-detourer-image").disabled, false);

  await p.clic("btn-parcourir-convertir-svg");
  assert.strictEqual(p.page("window.__optionsDialogue").multiple, false);
  await p.clic("btn-convertir-svg");
  assert.deepStrictEqual(p.appelsDe("convertir_image_svg"), [{ cheminSource: "/i/t.png" }]);
  assert.strictEqual(p.el("statut-convertir-svg").textContent, "⚠ No image file found at specified input path");
  assert.match(p.journal(), /Vectorisation demarree \(\/i\/t\.png\)\.\.\.\nErreur : No image file found/);
});

test("compressing needs a target size; each image gets it in turn", async () => {
  const p = await page({ compresser_image: (a) => "Image compressee : " + a.cheminSource + " (~0.50 Mo obtenus)" },
    [["/i/a.jpg", "/i/b.webp"]]);
  await p.clic("btn-parcourir-image-compresser");
  assert.strictEqual(p.el("bloc-compresser-image").hidden, false);
  assert.strictEqual(p.document.querySelector("#liste-compresser-image .taille-fichier-lot").textContent !== "", true);
  await p.saisir("taille-visee-image", "  ");
  await p.clic("btn-compresser-image");
  assert.deepStrictEqual(p.appelsDe("compresser_image"), []);
  assert.match(p.journal(), /Entrez une taille visee avant de compresser\.\n/);
  await p.saisir("taille-visee-image", "0.5");
  await p.clic("btn-compresser-image");
  await p.horloge.avancer(0);
  assert.deepStrictEqual(p.appelsDe("compresser_image"), [{ cheminSource: "/i/a.jpg", tailleViseeMo: 0.5 }, { cheminSource: "/i/b.webp", tailleViseeMo: 0.5 }]);
  assert.deepStrictEqual(p.etats("liste-compresser-image").map((e) => e[1]), ["✓ Terminé", "✓ Terminé"]);
});

test("a file chosen while a single-image card runs starts no second run; the new file decides once it ends", async () => {
  const enCours = [];
  const attendre = (texte) => () => new Promise((ok) => enCours.push(() => ok(texte)));
  const p = await page({
    dimensions_image: (a) => (a.chemin === "/i/notes.png" ? null : { largeur: 640, hauteur: 480 }),
    traiter_image: attendre("Image traitee : /i/photo (rogne).png"),
    detourer_image: attendre("Image detouree : /i/logo (detoure).png"),
    convertir_image_svg: attendre("Image vectorisee : /i/t.svg"),
  }, ["/i/photo.png", "/i/grande.png", "/i/logo.jpg", "/i/autre.jpg", "/i/t.png", "/i/u.png", "/i/notes.png"]);
  const cartes = [
    ["btn-parcourir-rogner-image", "btn-rogner-image", "traiter_image"],
    ["btn-parcourir-detourer-image", "btn-detourer-image", "detourer_image"],
    ["btn-parcourir-convertir-svg", "btn-convertir-svg", "convertir_image_svg"],
  ];
  for (const [parcourir, bouton] of cartes) {
    await p.clic(parcourir);
    await p.clic(bouton);
    await p.clic(parcourir);
    assert.strictEqual(p.el(bouton).disabled, true, bouton);
    await p.clic(bouton);
  }
  // A frame typed for the readable image meanwhile frees nothing either, and the file after
  // it has no size.
  await p.saisir("rognage-x", 10);
  await p.saisir("rognage-largeur", 600);
  assert.strictEqual(p.el("btn-rogner-image").disabled, true);
  await p.clic("btn-parcourir-rogner-image");
  for (const [, , commande] of cartes) assert.strictEqual(p.appelsDe(commande).length, 1, commande);

  for (const fin of enCours.splice(0)) fin();
  await p.horloge.avancer(0);
  assert.strictEqual(p.el("btn-rogner-image").disabled, true);
  assert.strictEqual(p.el("btn-rogner-image").textContent, "Rogner");
  assert.strictEqual(p.el("btn-detourer-image").disabled, false);
  await p.clic("btn-convertir-svg");
  assert.deepStrictEqual(p.appelsDe("convertir_image_svg"), [{ cheminSource: "/i/t.png" }, { cheminSource: "/i/u.png" }]);
});
