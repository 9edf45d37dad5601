// The built-in page and the command bridge.
import assert from "node:assert/strict";
import { test } from "../lib/timeLimitedTest.mjs";
import { withQuillory } from "../lib/quillory.mjs";

test("the page loads from the built-in files and the bridge answers commands", () =>
  withQuillory("bridge", async (app) => {
    const page = await app.browser.execute(() => ({
      url: location.href,
      scripts: [...document.scripts].map((script) => script.src),
      rootChildren: document.getElementById("root")?.childElementCount ?? -1,
    }));
    assert.match(page.url, /^quillory:\/\/localhost\//);
    assert.ok(page.scripts.some((src) => /\/assets\/.+\.js$/.test(src)), "the main script is served");
    assert.ok(page.rootChildren > 0, "the interface rendered into #root");
    // Served with the types of their extensions, or the module and the style sheet would be refused.
    const served = await app.browser.executeAsync((done) => {
      const script = document.querySelector("script[type=module]").src;
      const sheet = [...document.styleSheets].find((candidate) => candidate.href?.endsWith(".css"));
      Promise.all(
        [script, sheet.href, "/no/such/page"].map((url) =>
          fetch(url).then((response) => [response.status, response.headers.get("content-type")]),
        ),
      ).then((types) => done({ types, rules: sheet.cssRules.length }));
    });
    assert.deepEqual(served.types, [
      [200, "text/javascript"],
      [200, "text/css"],
      [200, "text/html"],
    ]);
    assert.ok(served.rules > 0, "the style sheet applies");

    const created = await app.call("create_project", { payload: { name: "  Case A  ", description: null } });
    assert.equal(created.ok, true, JSON.stringify(created));
    assert.equal(created.value.name, "Case A");
    const listed = await app.call("list_projects", {});
    assert.deepEqual(listed.value.map((project) => project.name), ["Case A"]);

    // Failures arrive as one plain message string.
    assert.deepEqual(await app.call("create_project", { payload: { name: "   " } }), {
      ok: false,
      error: "Project name is required",
    });
    assert.deepEqual(await app.call("no_such_command", {}), { ok: false, error: "Command no_such_command not found" });
    assert.deepEqual(await app.call("plugin:window|create", {}), {
      ok: false,
      error: "Command plugin:window|create not allowed by ACL",
    });
  }));

test("file access outside what the user picked is refused", () =>
  withQuillory("fs-scope", async (app) => {
    const target = `${app.dataHome}/written-by-page.txt`;
    const write = await app.call("plugin:fs|write_text_file", { path: target, contents: "x" });
    assert.deepEqual(write, { ok: false, error: `Access to ${target} is not allowed` });
    const read = await app.call("plugin:fs|read_text_file", { path: "/etc/passwd" });
    assert.deepEqual(read, { ok: false, error: "Access to /etc/passwd is not allowed" });
    const sneaky = await app.call("plugin:fs|exists", { path: "relative/path" });
    assert.equal(sneaky.ok, false);
  }));

test("the page keeps to the built-in origin", () =>
  withQuillory("csp", async (app) => {
    // The content-security policy refuses connections to other origins.
    const fetched = await app.browser.executeAsync((done) => {
      fetch("https://example.com/").then(
        () => done("fetched"),
        (error) => done(`refused: ${error.name}`),
      );
    });
    assert.match(fetched, /^refused/);
    const pathCases = [
      ["join", { paths: ["/a", "b", "../c.txt"] }, "/a/c.txt"],
      ["dirname", { path: "/home/ann/Case.quillory" }, "/home/ann"],
      ["dirname", { path: "/home/ann/cases/" }, "/home/ann"],
      ["basename", { path: "/home/ann/Case.quillory", ext: ".quillory" }, "Case"],
      ["extname", { path: "/home/ann/Case.report.pdf" }, "pdf"],
      ["is_absolute", { path: "relative/x" }, false],
      ["normalize", { path: "/a/./b/../c/" }, "/a/c"],
      ["resolve_directory", { directory: "home", path: "Case.png" }, `${process.env.HOME}/Case.png`],
    ];
    for (const [command, args, value] of pathCases) {
      assert.deepEqual(await app.call(`plugin:path|${command}`, args), { ok: true, value }, command);
    }
    const unknown = await app.call("plugin:path|resolve_directory", { directory: "nowhere" });
    assert.equal(unknown.ok, false);
    assert.deepEqual(await app.call("plugin:app|name"), { ok: true, value: "Quillory" });
  }));
