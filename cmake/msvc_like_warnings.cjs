// A warning pass that approximates what MSVC reports at /W4 (and /WX turns into errors) for
// the Windows sources, so that such a warning fails the test command here instead of the
// Windows build on the first CI run. GCC's -Wall -Wextra misses several of MSVC's level-4
// warnings, above all the hidden declarations (C4456 to C4459: a lambda parameter named like
// a parameter of the function around it, as GoogleTest's macros expand). clang, aimed at
// mingw-w64 so that `long` is 32 bits as on MSVC, sees them:
//
//   clang warning                              MSVC at /W4
//   -Wshadow-all                               C4456, C4457, C4458, C4459 (hidden declarations)
//   -Wconversion without -Wsign-conversion     C4244, C4267, C4305, C4309 (narrowing)
//   -Wsign-compare                             C4018, C4389 (signed/unsigned comparison)
//   -Wall -Wextra                              C4100, C4101, C4189, C4505, C4701, ...
//
// -Wsign-conversion stays off: MSVC reports an implicit sign change (C4365) only when asked.
//
// Two modes, one per group of sources of the windows-cef build:
//   plain   every C++ source of the mingw-w64 build's compile database (its own -D, -I and
//           language switches), leaving out what the CEF build does not compile and the
//           sources compiled against the CEF runtime stand-in (the cef mode's);
//   cef     the sources the CEF build compiles with CEF's flags (no RTTI, no exceptions,
//           CEF's Windows defines) against CEF 143's own headers. Where they are not on the
//           machine (a fresh clone, the Linux CI job), against the CEF runtime stand-in's
//           headers, which have CEF's names and signatures for what morv_child.exe uses:
//           then only the sources named with --needs-cef (the end-to-end program's browser
//           side, whose API the stand-in does not have) are left out, and the pass names them.
// Before either, a canary with one fault of each kind must be reported, so that a pass whose
// flags stopped working cannot pass for that reason.
//
//   node msvc_like_warnings.cjs plain --root <dir> --clang <clang++> --mingw-cxx <g++>
//        --std <17> --canary <file> --compile-db <compile_commands.json>
//        [--stand-in <dir>] [--exclude <file or folder>]...
//   node msvc_like_warnings.cjs cef --root <dir> --clang <clang++> --mingw-cxx <g++>
//        --std <17> --canary <file> --headers <dir or ""> --stand-in <dir>
//        [--needs-cef <source>]... <source>...
"use strict";
const childProcess = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");

const kWarnings = ["-Wall", "-Wextra", "-Wshadow-all", "-Wconversion", "-Wno-sign-conversion",
                   "-Wsign-compare"];
// What MSVC calls the warning that clang names, for the lines the pass prints.
const kMsvcNames = [
  [/^-Wshadow/, "C4456-C4459"],
  [/^-Wshorten-64-to-32$/, "C4244/C4267"],
  [/^-W(implicit-int|implicit-float|float|enum|bitfield-enum)-conversion$/, "C4244"],
  [/^-W(constant|literal)-conversion$/, "C4305/C4309"],
  [/^-Wsign-compare$/, "C4018/C4389"],
  [/^-Wunused-parameter$/, "C4100"],
  [/^-Wunused-variable$/, "C4101/C4189"],
  [/^-Wunused-function$/, "C4505"],
  [/^-W(sometimes-)?uninitialized$/, "C4701"],
];
// CEF's CMake files give every target that links CEF these, besides no RTTI and no exceptions.
const kCefDefines = ["-DUNICODE", "-D_UNICODE", "-DWIN32_LEAN_AND_MEAN", "-DNOMINMAX",
                     "-DWINVER=0x0A00", "-D_WIN32_WINNT=0x0A00", "-DNDEBUG"];

function parseArguments(argv) {
  const options = { exclude: [], needsCef: [], sources: [] };
  options.mode = argv[0];
  for (let i = 1; i < argv.length; ++i) {
    const name = argv[i];
    if (!name.startsWith("--")) {
      options.sources.push(name);
    } else if (name === "--exclude") {
      options.exclude.push(argv[++i]);
    } else if (name === "--needs-cef") {
      options.needsCef.push(argv[++i]);
    } else {
      options[name.slice(2).replace(/-([a-z])/g, (_, c) => c.toUpperCase())] = argv[++i];
    }
  }
  return options;
}

// The words of a shell command line as CMake writes compile commands (quotes, backslashes).
function shellWords(line) {
  const words = [];
  let word = null;
  let quote = null;
  for (let i = 0; i < line.length; ++i) {
    const c = line[i];
    if (quote) {
      if (c === quote) quote = null;
      else if (c === "\\" && quote === '"' && i + 1 < line.length) word += line[++i];
      else word += c;
    } else if (c === '"' || c === "'") {
      quote = c;
      word = word ?? "";
    } else if (c === "\\" && i + 1 < line.length) {
      word = (word ?? "") + line[++i];
    } else if (/\s/.test(c)) {
      if (word !== null) words.push(word);
      word = null;
    } else {
      word = (word ?? "") + c;
    }
  }
  if (word !== null) words.push(word);
  return words;
}

// The mingw-w64 C++ library's include folders, in the compiler's order, without GCC's own
// header folders (intrinsics, stddef.h): clang brings its own.
function mingwIncludes(mingwCxx, clang) {
  const probe = childProcess.spawnSync(mingwCxx, ["-E", "-x", "c++", "-", "-v"],
                                       { input: "", encoding: "utf8" });
  const text = probe.stderr || "";
  const start = text.indexOf("#include <...> search starts here:");
  const end = text.indexOf("End of search list.");
  if (probe.status !== 0 || start < 0 || end < start) {
    throw new Error(`cannot read the include folders of ${mingwCxx}:\n${text}`);
  }
  const gccOwn = path.resolve(childProcess.execFileSync(mingwCxx, ["-print-file-name=include"],
                                                        { encoding: "utf8" }).trim());
  const folders = text.slice(start, end).split("\n").slice(1).map((l) => l.trim()).filter(Boolean)
    .map((f) => path.resolve(f))
    .filter((f) => f !== gccOwn && f !== `${gccOwn}-fixed`);
  const resource = childProcess.execFileSync(clang, ["-print-resource-dir"],
                                             { encoding: "utf8" }).trim();
  const includes = ["-nostdinc"];
  // The C++ library first, then clang's own headers, then the Windows headers.
  const library = folders.filter((f) => f.includes(`${path.sep}c++`));
  const windows = folders.filter((f) => !library.includes(f));
  for (const f of library) includes.push("-isystem", f);
  includes.push("-isystem", path.join(resource, "include"));
  for (const f of windows) includes.push("-isystem", f);
  return includes;
}

// The switches of a compile command that decide what the source means: definitions, include
// folders, the language standard, RTTI and exceptions.
function meaningSwitches(words) {
  const kept = [];
  for (let i = 1; i < words.length; ++i) {
    const w = words[i];
    if (["-isystem", "-I", "-iquote", "-include", "-D", "-U"].includes(w)) {
      kept.push(w, words[++i]);
    } else if (/^-(D|U|I|std=)/.test(w) || /^-f(no-)?(rtti|exceptions)$/.test(w)) {
      kept.push(w);
    } else if (w === "-o" || w === "-c" || w === "-MF" || w === "-MT" || w === "-MQ") {
      ++i;
    }
  }
  return kept;
}

function isUnder(file, folder) {
  const relative = path.relative(folder, file);
  return relative === "" || (!relative.startsWith("..") && !path.isAbsolute(relative));
}

function plainJobs(options, root) {
  const database = JSON.parse(fs.readFileSync(options.compileDb, "utf8"));
  const standIn = options.standIn ? path.resolve(options.standIn) : null;
  const excluded = options.exclude.map((e) => path.resolve(root, e));
  const jobs = [];
  const seen = new Set();
  for (const entry of database) {
    const file = path.resolve(entry.directory, entry.file);
    if (!/\.(cc|cpp|cxx)$/.test(file) || !isUnder(file, root)) continue;
    if (excluded.some((e) => isUnder(file, e))) continue;
    const words = entry.arguments ?? shellWords(entry.command);
    const switches = meaningSwitches(words);
    // Compiled against the stand-in here, against CEF itself there: the cef mode's.
    if (standIn && (isUnder(file, standIn) ||
                    switches.some((s) => path.isAbsolute(s.replace(/^-I/, "")) &&
                                         isUnder(path.resolve(s.replace(/^-I/, "")), standIn)))) {
      continue;
    }
    const key = `${file}\0${switches.join("\0")}`;
    if (seen.has(key)) continue;
    seen.add(key);
    jobs.push({ file, switches });
  }
  return jobs;
}

// Where to look for CEF 143's headers: the folder given, else $ZEL_CEF_HEADERS, else
// ../shared/cef143 beside the root; either a copy of CEF's include/ (with gen/) or the root of
// a binary distribution.
function cefHeadersCandidate(options, root) {
  const candidates = [options.headers, process.env.ZEL_CEF_HEADERS,
                      path.join(root, "..", "shared", "cef143")].filter(Boolean);
  return path.resolve(candidates[0]);
}

// What the cef mode compiles, and against which headers: CEF 143's own when they are there
// (`headers` not null), every source; else the stand-in's, every source but those that need
// CEF itself, which are returned as `skipped`. Paths absolute; a --needs-cef entry that is not
// among the sources is an error, so that a stale list cannot hide anything.
function cefModePlan({ sources, needsCef, headers, standIn }) {
  const unknown = needsCef.filter((n) => !sources.includes(n));
  if (unknown.length > 0) {
    throw new Error(`--needs-cef names what is not among the sources: ${unknown.join(", ")}`);
  }
  if (headers) return { againstCef: true, includeRoot: headers, checked: sources, skipped: [] };
  return { againstCef: false, includeRoot: standIn,
           checked: sources.filter((s) => !needsCef.includes(s)),
           skipped: sources.filter((s) => needsCef.includes(s)) };
}

function cefJobs(options, root, includeRoot, sources) {
  // A copy of the headers alone keeps the generated ones in gen/; a distribution (and the
  // stand-in) has them in include/.
  const generated = path.join(includeRoot, "gen");
  const includes = fs.existsSync(generated) ? ["-isystem", generated] : [];
  includes.push("-isystem", includeRoot, "-I", root);
  const switches = [`-std=c++${options.std}`, "-fno-rtti", "-fno-exceptions", ...kCefDefines,
                    ...includes];
  return sources.map((file) => ({ file, switches }));
}

function compile(clang, base, job) {
  return new Promise((resolve) => {
    const args = [...base, ...job.switches, ...kWarnings, job.file];
    childProcess.execFile(clang, args, { maxBuffer: 64 << 20 }, (error, stdout, stderr) => {
      resolve({ job, status: error ? (error.code ?? 1) : 0, output: `${stdout}${stderr}` });
    });
  });
}

async function compileAll(clang, base, jobs) {
  const results = new Array(jobs.length);
  let next = 0;
  const parallel = Math.max(1, Math.min(4, os.cpus().length));
  await Promise.all(Array.from({ length: parallel }, async () => {
    while (next < jobs.length) {
      const index = next++;
      results[index] = await compile(clang, base, jobs[index]);
    }
  }));
  return results;
}

// Diagnostics as "file:line:column: warning: text [-Wflag]" lines with their notes, each once
// (a template instantiated three times reports its line three times), paths relative to the
// root.
function diagnostics(output, root) {
  const lines = [];
  for (const line of output.split("\n")) {
    const m = /^(.*?):(\d+):(\d+): (warning|error|fatal error|note): (.*)$/.exec(line);
    if (!m) continue;
    const absolute = path.resolve(m[1]);
    const file = isUnder(absolute, root) ? path.relative(root, absolute) : absolute;
    const flag = /\[(-W[^\],]+)[^\]]*\]$/.exec(m[5]);
    const msvc = flag && kMsvcNames.find(([pattern]) => pattern.test(flag[1]));
    const text = `${m[4] === "note" ? "  " : ""}${file}:${m[2]}:${m[3]}: ${m[4]}: ${m[5]}` +
                 (msvc ? ` (MSVC ${msvc[1]})` : "");
    if (!lines.includes(text)) lines.push(text);
  }
  return lines;
}

// The canary marks each line that must be reported with "expect: -W<flag>".
async function checkCanary(clang, base, canary, switches) {
  const expected = [];
  fs.readFileSync(canary, "utf8").split("\n").forEach((text, index) => {
    const m = /expect: (-W[\w-]+)/.exec(text);
    if (m) expected.push({ line: index + 1, flag: m[1] });
  });
  const [result] = await compileAll(clang, base, [{ file: canary, switches }]);
  const missed = expected.filter(({ line, flag }) =>
    !result.output.split("\n").some((l) => l.includes(`:${line}:`) && l.includes(`[${flag}`)));
  for (const { line, flag } of missed) {
    console.log(`canary: ${path.basename(canary)}:${line} was not reported as ${flag}`);
  }
  if (expected.length === 0 || missed.length > 0) {
    console.log(result.output);
    console.log("MSVC-like warnings: the pass no longer reports what it exists for");
    return false;
  }
  return true;
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  const root = path.resolve(options.root);
  const base = ["--target=x86_64-w64-mingw32", "-fsyntax-only", "-fno-color-diagnostics",
                ...mingwIncludes(options.mingwCxx, options.clang)];
  let jobs;
  let label;
  let skipped = [];
  if (options.mode === "plain") {
    jobs = plainJobs(options, root);
    label = `the sources of ${path.relative(root, options.compileDb)} that the CEF build has too`;
  } else if (options.mode === "cef") {
    if (!options.standIn) throw new Error("the cef mode needs --stand-in");
    const looked = cefHeadersCandidate(options, root);
    const absolute = (list) => list.map((s) => path.resolve(root, s));
    const plan = cefModePlan({
      sources: absolute(options.sources), needsCef: absolute(options.needsCef),
      headers: fs.existsSync(path.join(looked, "include", "cef_app.h")) ? looked : null,
      standIn: path.resolve(options.standIn) });
    jobs = cefJobs(options, root, plan.includeRoot, plan.checked);
    skipped = plan.skipped.map((s) => path.relative(root, s));
    if (plan.againstCef) {
      label = `the sources built with CEF's flags, against CEF 143's headers at ${looked}`;
    } else {
      label = "the sources built with CEF's flags, against the CEF runtime stand-in's headers " +
              `at ${plan.includeRoot} (CEF 143's headers: none at ${looked})`;
      console.log(`CEF 143's headers: none at ${looked}; checking against the CEF runtime ` +
                  "stand-in's headers instead, without what needs CEF itself");
      console.log("(set ZEL_CEF_HEADERS to a folder with CEF 143's include/ to check those too)");
    }
  } else {
    throw new Error(`unknown mode ${options.mode}`);
  }
  if (jobs.length === 0) {
    console.log(`MSVC-like warnings: no sources found (${label})`);
    process.exit(1);
  }
  const canarySwitches = [`-std=c++${options.std}`];
  if (options.mode === "cef") canarySwitches.push("-fno-rtti", "-fno-exceptions");
  if (!(await checkCanary(options.clang, base, path.resolve(options.canary), canarySwitches))) {
    process.exit(1);
  }

  let failed = 0;
  for (const result of await compileAll(options.clang, base, jobs)) {
    const found = diagnostics(result.output, root);
    const relative = path.relative(root, result.job.file);
    if (result.status === 0 && found.length === 0) {
      console.log(`ok     ${relative}`);
      continue;
    }
    ++failed;
    console.log(`FAILED ${relative}`);
    for (const line of found) console.log(`    ${line}`);
    if (found.length === 0) console.log(result.output.replace(/^/gm, "    "));
  }
  for (const relative of skipped) console.log(`SKIPPED ${relative} (needs CEF 143's own headers)`);
  console.log(`MSVC-like warnings (${label}): ${jobs.length} sources, ${failed} with warnings` +
              (skipped.length > 0 ? `, ${skipped.length} skipped: ${skipped.join(", ")}` : ""));
  process.exit(failed === 0 ? 0 : 1);
}

main().catch((error) => {
  console.log(`MSVC-like warnings: ${error.stack || error}`);
  process.exit(1);
});
