// The book's Roll buttons, its log and the address's "#roll=ID&seed=S&n=N".
// Every draw is made by the tables' own rolling, compiled to WebAssembly
// beside this script; here the draws are only asked for and shown.
(function () {
  "use strict";
  var runs = {};  // the draws begun on each table: its seed, switch and count

  function call(name, text) {
    var size = lengthBytesUTF8(text) + 1;
    var memory = _malloc(size);
    stringToUTF8(text, memory, size);
    var answer = UTF8ToString(Module["_" + name](memory));
    _free(memory);
    return answer;
  }

  function callWith(name, id, seed, unique) {
    var idSize = lengthBytesUTF8(id) + 1;
    var seedSize = lengthBytesUTF8(seed) + 1;
    var idMemory = _malloc(idSize);
    var seedMemory = _malloc(seedSize);
    stringToUTF8(id, idMemory, idSize);
    stringToUTF8(seed, seedMemory, seedSize);
    var answer = UTF8ToString(Module["_" + name](idMemory, seedMemory, unique));
    _free(idMemory);
    _free(seedMemory);
    return answer;
  }

  function randomSeed() {
    var words = new Uint32Array(2);
    crypto.getRandomValues(words);
    return ((BigInt(words[0]) << BigInt(32)) | BigInt(words[1])).toString();
  }

  function element(tag, className, text) {
    var made = document.createElement(tag);
    if (className) made.className = className;
    if (text !== undefined) made.textContent = text;
    return made;
  }

  function link(id, text) {
    var made = element("a", "", text);
    made.href = "#" + id;
    return made;
  }

  function sectionOf(id) {
    var section = document.getElementById(id);
    return section && section.classList.contains("table") ? section : null;
  }

  function titleOf(section) {
    return section.querySelector("h2").textContent;
  }

  function note(text) {
    var entry = element("li", "error", text);
    document.getElementById("log").prepend(entry);
  }

  function begin(id, seed, unique) {
    var problem = callWith("book_start", id, seed, unique ? 1 : 0);
    if (problem) {
      note(problem);
      delete runs[id];
      return false;
    }
    runs[id] = { seed: seed, unique: unique, count: 0 };
    return true;
  }

  function highlight(section, row) {
    var rows = section.querySelectorAll("tbody tr");
    for (var i = 0; i < rows.length; ++i)
      rows[i].classList.toggle("rolled", i === row);
  }

  function chainOf(draw) {
    var chain = element("span", "chain");
    draw.chain.forEach(function (step) {
      chain.append(" \u2192 ");
      chain.append(step.id ? link(step.id, step.title) : step.title);
      chain.append(" " + step.value);
      var nested = sectionOf(step.id);
      if (nested) highlight(nested, step.row);
    });
    return chain;
  }

  function draw(id) {
    var section = sectionOf(id);
    var run = runs[id];
    var drawn = JSON.parse(call("book_next", id));
    if (drawn.error) {
      note(titleOf(section) + ": " + drawn.error);
      delete runs[id];
      return;
    }
    run.count += 1;
    highlight(section, drawn.row);
    var line = drawn.value + "  " + drawn.text;
    var output = section.querySelector("output");
    output.textContent = "";
    output.append(element("span", "line", line), chainOf(drawn));

    var entry = element("li");
    var again = "roll=" + encodeURIComponent(id) + "&seed=" + run.seed +
                "&n=" + run.count + (run.unique ? "&unique=1" : "");
    entry.append(link(id, titleOf(section)), ": ",
                 element("span", "line", line), chainOf(drawn), " ",
                 link(again, "seed " + run.seed + ", roll " + run.count));
    document.getElementById("log").prepend(entry);
  }

  function rollFromAddress() {
    var fields = new URLSearchParams(location.hash.slice(1));
    var id = fields.get("roll");
    if (!id) return;
    if (!sectionOf(id)) {
      note("the book has no table \"" + id + "\"");
      return;
    }
    var seed = fields.get("seed") || randomSeed();
    var count = Number(fields.get("n") || "1");
    if (!Number.isInteger(count) || count < 1 || count > 10000) {
      note("n must be a whole number from 1 to 10000");
      return;
    }
    var unique = fields.get("unique") === "1";
    var box = sectionOf(id).querySelector(".unique");
    if (box) box.checked = unique;
    if (!begin(id, seed, unique)) return;
    for (var i = 0; i < count && runs[id]; ++i) draw(id);
  }

  function start() {
    var problem = call("book_load",
                       document.getElementById("book-data").textContent);
    document.getElementById("rolls").hidden = false;
    if (problem) {
      note(problem);
      return;
    }
    document.querySelectorAll("section.table .roller").forEach(function (roller) {
      var id = roller.parentElement.id;
      var box = roller.querySelector(".unique");
      roller.append(element("output", "result"));
      roller.hidden = false;
      roller.querySelector("button").addEventListener("click", function () {
        if (!runs[id] || runs[id].unique !== box.checked)
          if (!begin(id, randomSeed(), box.checked)) return;
        draw(id);
      });
      box.addEventListener("change", function () { delete runs[id]; });
    });
    window.addEventListener("hashchange", rollFromAddress);
    rollFromAddress();
  }

  if (runtimeInitialized) {
    start();
  } else {
    var before = Module["onRuntimeInitialized"];
    Module["onRuntimeInitialized"] = function () {
      if (before) before();
      start();
    };
  }
})();
