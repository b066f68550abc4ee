// Serves a folder over HTTP on 127.0.0.1 for fetch_cef_check.cmake, which needs downloads
// that fail the way real ones do, and runs the check with the server's address in
// CEF_CHECK_SERVER; exits with the check's status.
//   node fetch_cef_check_server.cjs <served folder> <command> [arguments...]
// Control files beside a served file <name> spoil its next requests, one each:
//   <name>.fail      holds N: N requests answered with 503
//   <name>.cut       holds N: N requests cut off half way through the body
//   <name>.corrupt   holds N: N requests answered with other bytes of the same length
//   <name>.stall     holds N: N requests that send half the body, then nothing more, while
//                    the connection stays open
// and <name>.requests counts the requests that <name> got.
"use strict";
const childProcess = require("child_process");
const fs = require("fs");
const http = require("http");
const path = require("path");

const [served, command, ...commandArguments] = process.argv.slice(2);

// Reads and lowers a control file's count; true while it was above zero.
function spoil(file, kind) {
  const control = `${file}.${kind}`;
  if (!fs.existsSync(control)) return false;
  const left = parseInt(fs.readFileSync(control, "utf8"), 10) || 0;
  if (left <= 0) return false;
  fs.writeFileSync(control, String(left - 1));
  return true;
}

const server = http.createServer((request, response) => {
  const name = decodeURIComponent(new URL(request.url, "http://localhost").pathname).slice(1);
  const file = path.join(served, path.basename(name));
  const counter = `${file}.requests`;
  const count = fs.existsSync(counter) ? parseInt(fs.readFileSync(counter, "utf8"), 10) : 0;
  if (fs.existsSync(served)) fs.writeFileSync(counter, String(count + 1));
  if (!fs.existsSync(file)) {
    response.writeHead(404).end();
  } else if (spoil(file, "fail")) {
    response.writeHead(503).end();
  } else {
    const body = fs.readFileSync(file);
    response.writeHead(200, { "Content-Length": body.length });
    if (spoil(file, "stall")) {
      response.write(body.subarray(0, body.length >> 1));
    } else if (spoil(file, "cut")) {
      response.write(body.subarray(0, body.length >> 1), () => response.destroy());
    } else if (spoil(file, "corrupt")) {
      response.end(Buffer.from(body.map((byte) => byte ^ 0x5a)));
    } else {
      response.end(body);
    }
  }
});

server.listen(0, "127.0.0.1", () => {
  const address = `http://127.0.0.1:${server.address().port}`;
  // Straight to this server, whatever proxy the environment names.
  const env = { ...process.env, CEF_CHECK_SERVER: address, NO_PROXY: "127.0.0.1",
                no_proxy: "127.0.0.1" };
  const check = childProcess.spawn(command, commandArguments, { env, stdio: "inherit" });
  check.on("exit", (code, signal) => {
    server.close();
    process.exit(code ?? (signal ? 1 : 0));
  });
});
