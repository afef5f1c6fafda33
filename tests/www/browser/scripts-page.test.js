// The scripts the host evaluates in the browsed pages, run over small documents in jsdom:
// a box's size comes from its data-l and data-h attributes, and a video plays when it has
// data-joue.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { JSDOM, VirtualConsole } = require("jsdom");

const SOURCES = path.resolve(__dirname, "../../../src/browser");
const lire = (nom) => fs.readFileSync(path.join(SOURCES, nom), "utf8");
const SONDAGE = lire("sondage.js");

const sondage = (accent = "#F44336", texte = "#FFFFFF") =>
  SONDAGE.replace('"{{accent}}"', JSON.stringify(accent)).replace('"{{texte}}"', JSON.stringify(texte));

// The shadow roots the script makes, closed to the page: kept here to look inside them.
function amenager(window) {
  const attacher = window.Element.prototype.attachShadow;
  window.__racines = [];
  window.Element.prototype.attachShadow = function (options) {
    const r = attacher.call(this, options);
    window.__racines.push(r);
    return r;
  };
  window.Element.prototype.getBoundingClientRect = function () {
    const l = Number(this.getAttribute("data-l")) || 0, h = Number(this.getAttribute("data-h")) || 0;
    return { left: 0, top: 0, width: l, height: h, right: l, bottom: h, x: 0, y: 0 };
  };
  Object.defineProperty(window.HTMLMediaElement.prototype, "paused", {
    configurable: true, get() { return !this.hasAttribute("data-joue"); },
  });
}

function doc(corps, { url = "https://site.exemple/page", titre = "Une page" } = {}) {
  const dom = new JSDOM(`<!DOCTYPE html><title>${titre}</title><body>${corps}</body>`,
    { url, runScripts: "outside-only", virtualConsole: new VirtualConsole() });
  amenager(dom.window);
  return dom;
}

// The buttons shown: the page's own that take the id, then ours in their shadow roots.
function boutonsDe(dom) {
  const dedans = dom.window.__racines.filter((r) => r.host.isConnected).flatMap((r) => [...r.querySelectorAll("button")]);
  return [...dom.window.document.querySelectorAll("button[id^='__vantelor_raduveva_bouton']"), ...dedans];
}

// The result as plain data, and the buttons as their texts.
function sonder(dom, script = sondage()) {
  const r = JSON.parse(JSON.stringify(dom.window.eval(script)));
  r.boutons = boutonsDe(dom).map((b) => b.textContent);
  return r;
}

const VIDEO = '<video data-l="640" data-h="360"></video>';

test("la video principale: seuil d'aire, premiere a aire egale, lecture", () => {
  const cas = [
    // [body, video, enLecture, boutons]
    ['<video data-l="300" data-h="170" data-joue></video>', false, false, []],
    ['<video data-l="640" data-h="360" data-joue></video>', true, true, ["Telecharger"]],
    ['<video data-l="300" data-h="500" data-joue></video>', true, true, ["Telecharger"]],
    ['<video data-l="500" data-h="300" data-joue></video><video data-l="300" data-h="500"></video>', true, true, ["Telecharger"]],
    ['<video data-l="500" data-h="300"></video><video data-l="300" data-h="500" data-joue></video>', true, false, ["Telecharger"]],
    ['<video data-l="500" data-h="300"></video><video data-l="600" data-h="500" data-joue></video>', true, true, ["Telecharger"]],
  ];
  for (const [corps, video, enLecture, boutons] of cas) {
    const r = sonder(doc(corps));
    assert.deepStrictEqual([r.video, r.enLecture, r.boutons, r.url, r.titreRepli],
      [video, enLecture, boutons, "https://site.exemple/page", video ? null : "Une page"], corps);
  }
});

test("une video dans une racine fantome ouverte ou un cadre de meme origine est trouvee", () => {
  const fantome = doc('<div id="hote"></div>');
  const racine = fantome.window.document.getElementById("hote").attachShadow({ mode: "open" });
  racine.innerHTML = '<div><video data-l="640" data-h="360" data-joue></video></div>';
  assert.deepStrictEqual([sonder(fantome).video, sonder(fantome).enLecture], [true, true]);

  const cadre = doc('<iframe data-l="800" data-h="500"></iframe>');
  const f = cadre.window.document.querySelector("iframe");
  amenager(f.contentWindow);
  f.contentDocument.body.innerHTML = '<video data-l="640" data-h="360" data-joue></video>';
  const r = sonder(cadre);
  assert.deepStrictEqual([r.video, r.enLecture, r.url], [true, true, "https://site.exemple/page"]);
});

test("sans video: le cadre le plus grand, og:video puis JSON-LD donnent l'adresse, jamais la lecture", () => {
  const LD = (v) => `<script type="application/ld+json">${JSON.stringify(v)}</script>`;
  const cas = [
    ['<iframe src="https://lecteur.autre/embed/1" data-l="800" data-h="450"></iframe>', "https://lecteur.autre/embed/1"],
    ['<iframe src="https://a.autre/petit" data-l="200" data-h="100"></iframe>', null],
    ['<iframe src="/e/2" data-l="600" data-h="300"></iframe><iframe src="/e/3" data-l="800" data-h="450"></iframe>', "https://site.exemple/e/3"],
    ['<iframe data-l="800" data-h="450"></iframe>', null],
    ['<meta property="og:video" content="/v.mp4"><iframe src="https://a.autre/e" data-l="800" data-h="450"></iframe>', "https://site.exemple/v.mp4"],
    ['<meta property="og:video:url" content=""><meta property="og:video" content="https://x/v">', null],
    [LD([{ "@type": "Person" }, { "@type": ["Thing", "VideoObject"], embedUrl: "/embed/9" }]), "https://site.exemple/embed/9"],
    [LD({ "@type": "VideoObject", contentUrl: "https://cdn.exemple/v.webm", embedUrl: "/e" }), "https://cdn.exemple/v.webm"],
    ['<script type="application/ld+json">{pas du json</script>' + LD({ "@type": "VideoObject", contentUrl: "/v" }), null],
    [LD({ "@type": "VideoObject" }) + LD({ "@type": "VideoObject", contentUrl: "/v2" }), "https://site.exemple/v2"],
  ];
  for (const [corps, adresse] of cas) {
    const r = sonder(doc('<video data-l="300" data-h="170" data-joue></video>' + corps));
    assert.deepStrictEqual([r.url, r.video, r.enLecture, r.titreRepli, r.boutons],
      [adresse || "https://site.exemple/page", false, false, "Une page", adresse ? ["Telecharger"] : []], corps);
  }
});

test("une vraie video passe avant og:video; un titre vide ne donne pas de titre de repli", () => {
  const r = sonder(doc('<meta property="og:video" content="/v.mp4">' + VIDEO));
  assert.deepStrictEqual([r.url, r.titreRepli], ["https://site.exemple/page", null]);
  assert.strictEqual(sonder(doc("<p>rien</p>", { titre: "   " })).titreRepli, null);
});

test("une adresse ou un titre demesures ne passent pas: l'adresse de la page a leur place", () => {
  const longue = "/v.mp4?" + "x".repeat(8192);
  const r = sonder(doc(`<meta property="og:video" content="${longue}">`, { titre: "t".repeat(4097) }));
  assert.deepStrictEqual([r.url, r.titreRepli, r.boutons], ["https://site.exemple/page", null, ["Telecharger"]]);
  assert.strictEqual(sonder(doc("<p></p>", { titre: "t".repeat(4096) })).titreRepli.length, 4096);
});

test("le bouton: cree une fois, recolore a chaque passage, retire quand la video s'en va", () => {
  const d = doc(VIDEO);
  sonder(d, sondage("#112233", "#ffffff"));
  const r = sonder(d, sondage("rgb(1, 2, 3)", "#000"));
  assert.deepStrictEqual(r.boutons, ["Telecharger"]);
  // The page finds neither the button nor the way into its host.
  assert.strictEqual(d.window.document.getElementById("__vantelor_raduveva_bouton__"), null);
  const [b] = boutonsDe(d);
  const hote = b.getRootNode().host;
  assert.strictEqual(hote.shadowRoot, null);
  assert.deepStrictEqual([b.id, b.tabIndex, b.style.backgroundColor, b.style.color, b.style.transform],
    ["__vantelor_raduveva_bouton__", -1, "rgb(1, 2, 3)", "rgb(0, 0, 0)", "translateY(0)"]);
  assert.deepStrictEqual(["position", "z-index", "bottom", "opacity"].map((p) => [hote.style.getPropertyValue(p), hote.style.getPropertyPriority(p)]),
    [["fixed", "important"], ["2147483647", "important"], ["28px", "important"], ["1", "important"]]);
  // What the page's script changed on the host is put back at the next tick.
  hote.style.opacity = "0";
  hote.remove();
  sonder(d);
  assert.deepStrictEqual([hote.isConnected, hote.style.getPropertyValue("opacity")], [true, "1"]);
  assert.strictEqual(b.querySelector("svg path").getAttribute("d"), "M12 3v12m0 0l-4-4m4 4l4-4M4 21h16");
  b.dispatchEvent(new d.window.MouseEvent("mousedown"));
  sonder(d);
  assert.match(b.style.transform, /scale\(0\.95\)/, "a tick leaves the pointer's transform alone");

  d.window.document.querySelector("video").remove();
  assert.deepStrictEqual(sonder(d).boutons, []);
});

test("les couleurs restent des chaines, quel que soit leur texte", () => {
  const d = doc(VIDEO);
  const r = sonder(d, sondage("red'; window.pirate = 1; '", "\"); window.pirate = 2; //\n"));
  assert.deepStrictEqual(r.boutons, ["Telecharger"]);
  assert.strictEqual(d.window.pirate, undefined);
});

test("un clic de script ne compte pas; le drapeau pose dans ce monde est lu et jamais efface", () => {
  const d = doc(VIDEO);
  sonder(d);
  const [b] = boutonsDe(d);
  b.click();
  b.dispatchEvent(new d.window.MouseEvent("mousedown", { bubbles: true, button: 0 }));
  b.dispatchEvent(new d.window.MouseEvent("click", { bubbles: true, detail: 1 }));
  assert.strictEqual(sonder(d).clique, false);
  d.window.__viduvivaRurivaviClique = true;
  assert.strictEqual(sonder(d).clique, true);
  assert.strictEqual(sonder(d).clique, true);
});

test("un element de la page qui prend l'identifiant du bouton n'empeche pas le vrai", () => {
  const d = doc('<button id="__vantelor_raduveva_bouton__">faux</button>' + VIDEO);
  assert.deepStrictEqual(sonder(d).boutons, ["faux", "Telecharger"]);
  assert.deepStrictEqual(sonder(d).boutons, ["faux", "Telecharger"]);
});

test("la page de playlist: son bouton sans video, le bouton de telechargement des qu'une video arrive", () => {
  const d = doc("<p>liste</p>", { url: "https://www.youtube.com/playlist?list=PL123" });
  assert.deepStrictEqual(sonder(d).boutons, ["Telecharger la playlist"]);
  assert.deepStrictEqual(sonder(d).boutons, ["Telecharger la playlist"]);
  d.window.document.body.insertAdjacentHTML("beforeend", VIDEO);
  assert.deepStrictEqual(sonder(d).boutons, ["Telecharger"]);
  for (const url of ["https://www.youtube.com/playlist", "https://m.youtube.com/playlist?list=P", "https://youtube.com/playlists?list=P"]) {
    assert.deepStrictEqual(sonder(doc("<p></p>", { url })).boutons, [], url);
  }
  assert.deepStrictEqual(sonder(doc("<p></p>", { url: "https://youtube.com/playlist?list=P" })).boutons, ["Telecharger la playlist"]);
});

test("sans body aucun bouton n'est cree; une exception rend l'adresse de la page et tout a faux", () => {
  const d = doc(VIDEO);
  d.window.document.body.remove();
  const r = sonder(d);
  assert.deepStrictEqual([r.url, r.boutons], ["https://site.exemple/page", []]);

  const e = doc(VIDEO);
  e.window.__viduvivaRurivaviClique = true;
  e.window.Element.prototype.getBoundingClientRect = () => { throw new Error("mise en page"); };
  assert.deepStrictEqual(sonder(e), { url: "https://site.exemple/page", video: false, enLecture: false, clique: false, titreRepli: null, boutons: [] });
});

test("le script de pause arrete les videos de la page, des racines fantomes et des cadres lisibles", () => {
  const d = doc('<video id="a"></video><audio id="son"></audio><div id="hote"></div><iframe></iframe>');
  const arretes = [];
  const pause = function () { arretes.push(this.id); };
  d.window.HTMLMediaElement.prototype.pause = pause;
  d.window.document.getElementById("hote").attachShadow({ mode: "open" }).innerHTML = '<video id="b"></video>';
  const f = d.window.document.querySelector("iframe");
  f.contentWindow.HTMLMediaElement.prototype.pause = pause;
  f.contentDocument.body.innerHTML = '<video id="c"></video>';
  d.window.eval(lire("pause.js"));
  assert.deepStrictEqual(arretes, ["a", "b", "c"]);
});
