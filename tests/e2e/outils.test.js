// The tool commands through the bridge, with the real tools beside the executable.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { execFileSync } = require("node:child_process");
const { demarrerApplication, invoquer } = require("./aide");

test("les versions des outils installes", async (t) => {
  const app = await demarrerApplication();
  t.after(() => app.fermer());
  const ytdlp = execFileSync("yt-dlp", ["--version"], { encoding: "utf8" }).trim();
  const ffmpeg = /^ffmpeg version (\S+?)(?:-|\s)/m.exec(execFileSync("ffmpeg", ["-version"], { encoding: "utf8" }))[1];
  assert.deepStrictEqual(await invoquer(app.driver, "version_locale_yt_dlp"), { ok: ytdlp });
  assert.deepStrictEqual(await invoquer(app.driver, "version_locale_ffmpeg"), { ok: ffmpeg });
});
