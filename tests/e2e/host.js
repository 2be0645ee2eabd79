// What the browser test and the install test share: their settings from the environment, and the
// host program started on a free port.
'use strict';

const { spawn } = require('node:child_process');

function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set`);
  return value;
}

// Starts program with args and the extra environment; resolves with the child and the address it
// prints once it serves.
function startHost(program, args, env) {
  return new Promise((resolve, reject) => {
    const host = spawn(program, args, { env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    let log = '';
    const timer = setTimeout(() => reject(new Error(`the host did not start:\n${out}${log}`)), 30000);
    host.stdout.on('data', (chunk) => {
      out += chunk;
      const m = out.match(/at (http:\/\/127\.0\.0\.1:\d+\/)/);
      if (m) {
        clearTimeout(timer);
        resolve({ host, url: m[1] });
      }
    });
    host.stderr.on('data', (chunk) => { log += chunk; });
    host.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`the host exited with ${code}:\n${out}${log}`));
    });
  });
}

module.exports = { required, startHost };
