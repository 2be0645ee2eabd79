// The page in a real browser: Debian's chromium, driven through playwright-core, against the host
// serving the extension on the bundled demo data.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');
const { required, startHost } = require('./host.js');

const HOST = required('NATALFIT_HOST_PROGRAM');
const EXTENSION = required('NATALFIT_EXTENSION');
const DATA_DIR = required('NATALFIT_DATA');
const ARTIFACTS = process.env.NATALFIT_ARTIFACTS || os.tmpdir();
const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'June', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

function onPath(program) {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const candidate = path.join(dir, program);
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch {
      // not in this directory
    }
  }
  throw new Error(`${program} is not on PATH`);
}

let host;
let baseUrl;
let context;
let workDir;

before(async () => {
  workDir = fs.mkdtempSync(path.join(os.tmpdir(), 'natalfit-e2e-'));
  const programDir = path.join(workDir, 'program');
  fs.mkdirSync(programDir);
  ({ host, url: baseUrl } = await startHost(HOST,
    ['--bind', '127.0.0.1', '--port', '0', '--threads', '4', '--extension', EXTENSION],
    { NATALFIT_DATA_DIR: DATA_DIR, NATALFIT_PROGRAM_DIR: programDir }));

  const asRoot = typeof process.getuid === 'function' && process.getuid() === 0;
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  if (asRoot) args.push('--no-sandbox');
  context = await chromium.launchPersistentContext(path.join(workDir, 'profile'), {
    executablePath: onPath('chromium'),
    headless: true,
    chromiumSandbox: !asRoot,
    args,
  });
});

after(async () => {
  if (context) await context.close();
  if (host && host.exitCode === null) {
    const exited = new Promise((resolve) => host.once('exit', resolve));
    host.kill('SIGINT');
    await exited;
  }
  if (workDir) fs.rmSync(workDir, { recursive: true, force: true });
});

// Chooses an option of a list that submits the page, and waits for the page that comes back.
async function choose(page, name, matcher) {
  const select = page.locator(`select[name="${name}"]`);
  const labels = await select.locator('option').allTextContents();
  const label = labels.find(matcher);
  assert.ok(label !== undefined, `no option of ${name} matches; options: ${labels.join(' | ')}`);
  await Promise.all([page.waitForNavigation(), select.selectOption({ label })]);
}

const selectedLabel = (page, name) =>
  page.locator(`select[name="${name}"]`).evaluate((s) => s.options[s.selectedIndex].text);
const editValue = (page, name) => page.locator(`input[name="${name}"]`).inputValue();

// A fresh page of its own, 800 pixels wide, that records the alerts it shows; with clock, its
// timers run only as the test advances page.clock, on this page and the pages it loads.
async function openPage({ clock = false } = {}) {
  const page = await context.newPage();
  if (clock) await page.clock.install();
  await page.setViewportSize({ width: 800, height: 700 });
  const alerts = [];
  page.on('dialog', async (dialog) => {
    alerts.push(dialog.message());
    await dialog.dismiss();
  });
  await page.goto(baseUrl);
  if (clock) await page.clock.pauseAt(Date.now() + 60000);
  return { page, alerts };
}

async function typeDate(page, year, month, day) {
  await page.locator('input[name="IWEdit4"]').fill(year);
  await page.locator('select[name="IWComboBox1"]').selectOption({ label: month });
  await page.locator('input[name="IWEdit2"]').fill(day);
}

async function chooseTown(page, region, country, town) {
  await choose(page, 'IWComboBox2', (l) => l === region);
  await choose(page, 'IWComboBox3', (l) => l.startsWith(country));
  await choose(page, 'IWComboBox4', (l) => l.startsWith(town));
}

const calculate = (page) =>
  Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Calculate!' }).click()]);

const zoneShown = async (page) => `${await editValue(page, 'IWEdit7')} ${await selectedLabel(page, 'IWComboBox14')}`;

// New York fills a two-digit longitude, Sydney a three-digit one (the widest value a town writes).
for (const [region, country, town] of [['America', 'United States', 'New York'], ['Australia', 'Australia', 'Sydney']]) {
test(`at 800 pixels no caption or result overlaps a control and no filled value is cut (${town})`, async () => {
  const { page, alerts } = await openPage();
  await typeDate(page, '1991', 'Jul', '15');
  await page.locator('input[name="IWEdit3"]').fill('9:30');
  await page.locator('select[name="IWComboBox8"]').selectOption({ label: 'PM' });
  await chooseTown(page, region, country, town);
  await calculate(page);
  assert.deepEqual(alerts, []);
  await page.screenshot({ path: path.join(ARTIFACTS, `natalfit-page-800-${town.replace(/ /g, '-')}.png`), fullPage: true });

  const layout = await page.evaluate(() => {
    const box = (e) => {
      const r = e.getBoundingClientRect();
      return { left: r.left, right: r.right, top: r.top, bottom: r.bottom };
    };
    // The box of a caption is that of its text, wherever the text runs.
    const textBox = (e) => {
      const range = document.createRange();
      range.selectNodeContents(e);
      return box(range);
    };
    const name = (e) => e.getAttribute('name') || e.textContent.trim().slice(0, 30);
    const controls = [...document.querySelectorAll('input.c, select.c, button.c')].map((e) => ({ name: name(e), ...box(e) }));
    const captions = [...document.querySelectorAll('span.c, div.c, a.c')].map((e) => ({ name: name(e), ...textBox(e), outer: box(e) }));
    const inputs = [...document.querySelectorAll('input.c')].map((e) => ({
      name: e.name, value: e.value, scrollWidth: e.scrollWidth, clientWidth: e.clientWidth,
    }));
    return { controls, captions, inputs, pageWidth: document.documentElement.scrollWidth };
  });

  const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  for (const caption of layout.captions) {
    for (const control of layout.controls) {
      assert.ok(!overlap(caption, control), `"${caption.name}" overlaps ${control.name}: ${JSON.stringify([caption, control])}`);
    }
    // Its text stays inside its own box (the banner and the headings have a fixed size).
    assert.ok(caption.right <= caption.outer.right + 0.5 && caption.bottom <= caption.outer.bottom + 0.5,
      `the text of "${caption.name}" runs out of its box: ${JSON.stringify(caption)}`);
    for (const other of layout.captions) {
      if (other !== caption) assert.ok(!overlap(caption, other), `"${caption.name}" overlaps "${other.name}"`);
    }
  }
  for (const input of layout.inputs) {
    assert.ok(input.value !== '', `${input.name} is empty`);
    assert.ok(input.scrollWidth <= input.clientWidth,
      `${input.name} cuts its value "${input.value}" (${input.scrollWidth} px in ${input.clientWidth} px)`);
  }
  assert.ok(layout.pageWidth <= 800, `the page is ${layout.pageWidth} px wide`);
  await page.close();
});
}

test('a town chosen on the day its zone changes fills the zone in force at noon', async () => {
  const { page, alerts } = await openPage();
  // Summer time began in Berlin at 2:00 on 6 April 1980: at noon the zone is 2 E.
  await typeDate(page, '1980', 'Apr', '6');
  await chooseTown(page, 'Europe', 'Germany', 'Berlin');
  assert.equal(await zoneShown(page), '2.0000 E');
  assert.deepEqual(alerts, []);
  await page.close();
});

test('a date typed after the town is scored with the zone in force on that date', async () => {
  const { page, alerts } = await openPage();
  await typeDate(page, '1980', 'Jan', '15');
  await chooseTown(page, 'Europe', 'Germany', 'Berlin');
  assert.equal(await zoneShown(page), '1.0000 E');
  // Berlin kept double summer time (3 E) in June 1947.
  await typeDate(page, '1947', 'June', '1');
  await calculate(page);
  assert.deepEqual(alerts, []);
  assert.equal(await zoneShown(page), '3.0000 E');
  assert.match(await page.getByText('Fitness (0-100 scale)=').textContent(), /^Fitness \(0-100 scale\)=/);
  await page.close();
});

test('a bad input gets one alert naming the field, and no score', async () => {
  const { page, alerts } = await openPage();
  await typeDate(page, '2023', 'Feb', '31');
  await calculate(page);
  assert.deepEqual(alerts, ['Day: type a whole day from 1 to 28 (Feb 2023 has 28 days).']);
  assert.equal(await page.getByText('Fitness (0-100 scale)=').count(), 0);
  await page.close();
});

test('the page has a language, and every control the name of its caption', async () => {
  const { page } = await openPage();
  assert.equal(await page.locator('html').getAttribute('lang'), 'en');
  const names = {
    textbox: ['Year', 'Day', 'Time (HH:MM)', 'Latitude (deg.min)', 'Longitude (deg.min)', 'Time Zone'],
    combobox: ['Month', 'AM or PM', 'Region', 'Country', 'Town', 'Latitude N or S', 'Longitude E or W',
      'Time Zone E or W'],
    button: ['Calculate!'],
  };
  for (const [role, list] of Object.entries(names)) {
    for (const name of list) {
      assert.equal(await page.getByRole(role, { name, exact: true }).count(), 1, `${role} "${name}"`);
    }
    assert.equal(await page.getByRole(role).count(), list.length, `every ${role} has its name`);
  }
  // The bundled model is served: the banner says what its scores are worth.
  assert.ok(await page.getByText('Demonstration model: its scores mean nothing').isVisible());
  await page.close();
});

test('a visitor picks a town, presses "Calculate!" and reads the fitness line', async () => {
  const page = context.pages()[0] || (await context.newPage());
  const alerts = [];
  page.on('dialog', async (dialog) => {
    alerts.push(dialog.message());
    await dialog.dismiss();
  });

  const openedFrom = new Date();
  await page.goto(baseUrl);
  const openedTo = new Date();
  for (const heading of ['To calculate how your natal charts fits the', 'the natal charts of 330 full time astrologers',
    'fill out this form and click "Calculate"']) {
    assert.ok(await page.getByText(heading).isVisible(), heading);
  }

  // Today's date (of the server, which runs in this machine's zone).
  const today = [openedFrom, openedTo].map((d) => `${d.getFullYear()}-${MONTHS[d.getMonth()]}-${d.getDate()}`);
  const shown = `${await editValue(page, 'IWEdit4')}-${await selectedLabel(page, 'IWComboBox1')}-${await editValue(page, 'IWEdit2')}`;
  assert.ok(today.includes(shown), `the date shown is ${shown}, expected ${today[0]}`);
  assert.deepEqual(
    [await editValue(page, 'IWEdit1'), await selectedLabel(page, 'IWComboBox12'), await editValue(page, 'IWEdit6'),
      await selectedLabel(page, 'IWComboBox13'), await editValue(page, 'IWEdit7'), await selectedLabel(page, 'IWComboBox14')],
    ['40.43', 'N', '74.00', 'W', '5', 'W']);

  // A summer date first: the town then takes the zone in force at noon of that day.
  await page.locator('input[name="IWEdit4"]').fill('1991');
  await page.locator('select[name="IWComboBox1"]').selectOption({ label: 'Jul' });
  await page.locator('input[name="IWEdit2"]').fill('15');
  await page.locator('input[name="IWEdit3"]').fill('9:30');
  await page.locator('select[name="IWComboBox8"]').selectOption({ label: 'PM' });

  await choose(page, 'IWComboBox2', (l) => l === 'America');
  await choose(page, 'IWComboBox3', (l) => l.startsWith('United States'));
  await choose(page, 'IWComboBox4', (l) => l.startsWith('New York'));

  // The atlas gives New York as 40N4251 74W0023, on eastern daylight time in July 1991.
  assert.deepEqual(
    [await editValue(page, 'IWEdit1'), await selectedLabel(page, 'IWComboBox12'), await editValue(page, 'IWEdit6'),
      await selectedLabel(page, 'IWComboBox13'), await editValue(page, 'IWEdit7'), await selectedLabel(page, 'IWComboBox14')],
    ['40.4251', 'N', '74.0023', 'W', '4.0000', 'W']);
  assert.equal(await editValue(page, 'IWEdit4'), '1991');
  assert.equal(await selectedLabel(page, 'IWComboBox8'), 'PM');

  await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Calculate!' }).click()]);
  await page.screenshot({ path: path.join(ARTIFACTS, 'natalfit-page.png'), fullPage: true });
  assert.deepEqual(alerts, []);
  const line = await page.getByText('Fitness (0-100 scale)=').textContent();
  assert.match(line, /^Fitness \(0-100 scale\)= ?\d{1,3}\.\d\d%$/);
  const fitness = Number(line.replace(/^.*=\s*/, '').replace('%', ''));
  assert.ok(fitness >= 0 && fitness <= 100, line);
});

test('a town that only the world atlas holds fills in its own coordinates and zone', async () => {
  const page = await context.newPage();
  try {
    await page.goto(baseUrl);
    await page.locator('input[name="IWEdit4"]').fill('1991');
    await page.locator('select[name="IWComboBox1"]').selectOption({ label: 'Jul' });
    await page.locator('input[name="IWEdit2"]').fill('15');
    await choose(page, 'IWComboBox2', (l) => l === 'America');
    await choose(page, 'IWComboBox3', (l) => l === 'Canada');
    await choose(page, 'IWComboBox4', (l) => l.startsWith('Montreal '));
    // GeoNames places Montreal at 45N3032 73W3516; eastern daylight time in July 1991.
    assert.deepEqual(
      [await editValue(page, 'IWEdit1'), await selectedLabel(page, 'IWComboBox12'), await editValue(page, 'IWEdit6'),
        await selectedLabel(page, 'IWComboBox13'), await editValue(page, 'IWEdit7'),
        await selectedLabel(page, 'IWComboBox14')],
      ['45.3032', 'N', '73.3516', 'W', '4.0000', 'W']);
  } finally {
    await page.close();
  }
});

test('Iceland and the United Kingdom are chosen under Europe, each town filling in its place', async () => {
  const { page, alerts } = await openPage();
  try {
    const place = async () => [await editValue(page, 'IWEdit1'), await selectedLabel(page, 'IWComboBox12'),
      await editValue(page, 'IWEdit6'), await selectedLabel(page, 'IWComboBox13'), await zoneShown(page)];
    // Iceland kept -1 hours in the winter of 1960; GeoNames places Reykjavik at 64N0808 21W5343.
    await typeDate(page, '1960', 'Jan', '15');
    await chooseTown(page, 'Europe', 'Iceland', 'Reykjavik');
    assert.equal(await selectedLabel(page, 'IWComboBox3'), 'Iceland');
    assert.deepEqual(await place(), ['64.0808', 'N', '21.5343', 'W', '1.0000 W']);
    // London at 51N3031 0W0733, on British summer time in July 1991.
    await typeDate(page, '1991', 'Jul', '15');
    await chooseTown(page, 'Europe', 'United Kingdom', 'London');
    assert.equal(await selectedLabel(page, 'IWComboBox3'), 'United Kingdom');
    assert.deepEqual(await place(), ['51.3031', 'N', '0.0733', 'W', '1.0000 E']);
    assert.deepEqual(alerts, []);
  } finally {
    await page.close();
  }
});

// The posts a page sends from now on, as their bodies.
function recordPosts(page) {
  const posts = [];
  page.on('request', (request) => {
    if (request.method() === 'POST') posts.push(new URLSearchParams(request.postData() || ''));
  });
  return posts;
}

const focusedName = (page) => page.evaluate(() => document.activeElement && document.activeElement.name);

// Presses the down arrow in the focused list until it shows label; fails after `limit` presses.
async function arrowTo(page, name, label, limit = 40) {
  for (let i = 0; (await selectedLabel(page, name)) !== label; ++i) {
    assert.ok(i < limit, `${label} not reached in ${name}`);
    await page.keyboard.press('ArrowDown');
  }
}

// The keyboard tests run on the page's own clock: its timers fire only when the test advances it.
test('a town typed into the focused list is submitted once, a second after the last key, and keeps the focus', async () => {
  const { page, alerts } = await openPage({ clock: true });
  await typeDate(page, '1991', 'Jul', '15');
  await choose(page, 'IWComboBox2', (l) => l === 'America');
  await choose(page, 'IWComboBox3', (l) => l === 'Brazil');
  const posts = recordPosts(page);
  await page.locator('select[name="IWComboBox4"]').focus();
  // 0.9 s between keys: every key puts the submission off again.
  for (const key of 'Sao Paulo') {
    await page.keyboard.press(key === ' ' ? 'Space' : key);
    await page.clock.runFor(900);
  }
  assert.equal(posts.length, 0);
  assert.ok((await selectedLabel(page, 'IWComboBox4')).startsWith('Sao Paulo '));
  await Promise.all([page.waitForNavigation(), page.clock.runFor(200)]);
  assert.equal(posts.length, 1);
  assert.equal(posts[0].get('_event'), 'IWComboBox4');
  assert.ok((await selectedLabel(page, 'IWComboBox4')).startsWith('Sao Paulo '));
  // The atlas gives Sao Paulo as 23S3251 46W3810, on standard time (3 W) in July.
  assert.deepEqual([await editValue(page, 'IWEdit1'), await selectedLabel(page, 'IWComboBox12'),
    await editValue(page, 'IWEdit6'), await selectedLabel(page, 'IWComboBox13'), await zoneShown(page)],
  ['23.3251', 'S', '46.3810', 'W', '3.0000 W']);
  assert.equal(await focusedName(page), 'IWComboBox4');
  await page.keyboard.press('Tab');
  assert.equal(await focusedName(page), 'IWEdit1');
  assert.deepEqual(alerts, []);
  await page.close();
});

test('the arrow keys walk the Region list to Europe and Enter submits it once', async () => {
  const { page, alerts } = await openPage({ clock: true });
  const posts = recordPosts(page);
  await page.locator('select[name="IWComboBox2"]').focus();
  await arrowTo(page, 'IWComboBox2', 'Europe');
  assert.equal(posts.length, 0);
  await Promise.all([page.waitForNavigation(), page.keyboard.press('Enter')]);
  // The post is the list's change alone.
  assert.equal(posts.length, 1);
  assert.deepEqual([posts[0].get('_event'), posts[0].get('_change')], ['IWComboBox2', '']);
  assert.equal(await page.getByText('Fitness (0-100 scale)=').count(), 0);
  assert.equal(await selectedLabel(page, 'IWComboBox2'), 'Europe');
  assert.ok((await page.locator('select[name="IWComboBox3"] option').allTextContents()).includes('Germany'));
  assert.equal(await focusedName(page), 'IWComboBox2');
  assert.deepEqual(alerts, []);
  await page.close();
});

test('leaving a list by Tab submits its change once and the focus goes on where Tab took it', async () => {
  const { page, alerts } = await openPage({ clock: true });
  await choose(page, 'IWComboBox2', (l) => l === 'Europe');
  const posts = recordPosts(page);
  await page.locator('select[name="IWComboBox3"]').focus();
  await page.keyboard.type('Germ');
  await Promise.all([page.waitForNavigation(), page.keyboard.press('Tab')]);
  assert.equal(posts.length, 1);
  assert.equal(await selectedLabel(page, 'IWComboBox3'), 'Germany');
  assert.ok((await page.locator('select[name="IWComboBox4"] option').allTextContents()).some((l) => l.startsWith('Berlin')));
  assert.equal(await focusedName(page), 'IWComboBox4');
  // Back at the choice the page came with, the list has nothing to submit: the next post is the Town list's own.
  await page.locator('select[name="IWComboBox3"]').focus();
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('Tab');
  await page.clock.runFor(2000);
  await choose(page, 'IWComboBox4', (l) => l.startsWith('Berlin'));
  assert.equal(posts.length, 2);
  assert.equal(posts[1].get('_event'), 'IWComboBox4');
  assert.equal(posts[1].get('_change'), '');
  assert.equal(await selectedLabel(page, 'IWComboBox3'), 'Germany');
  assert.deepEqual(alerts, []);
  await page.close();
});

test('"Calculate!" clicked straight after a town typed scores that town in the same submission', async () => {
  const { page, alerts } = await openPage({ clock: true });
  await typeDate(page, '1980', 'Apr', '6');
  await choose(page, 'IWComboBox2', (l) => l === 'Europe');
  await choose(page, 'IWComboBox3', (l) => l === 'Germany');
  const posts = recordPosts(page);
  await page.locator('select[name="IWComboBox4"]').focus();
  await page.keyboard.type('Berlin');
  await calculate(page);
  assert.equal(posts.length, 1);
  assert.deepEqual([posts[0].get('_event'), posts[0].get('_change')], ['IWButton1', 'IWComboBox4']);
  assert.ok((await selectedLabel(page, 'IWComboBox4')).startsWith('Berlin'));
  assert.equal(await zoneShown(page), '2.0000 E');
  assert.match(await page.getByText('Fitness (0-100 scale)=').textContent(), /^Fitness \(0-100 scale\)=/);
  assert.equal(await focusedName(page), 'IWButton1');
  assert.deepEqual(alerts, []);
  await page.close();
});

test('a choice by mouse submits at once, also after keys in the same list', async () => {
  const { page, alerts } = await openPage({ clock: true });
  await choose(page, 'IWComboBox2', (l) => l === 'Europe');
  const posts = recordPosts(page);
  const country = page.locator('select[name="IWComboBox3"]');
  await country.focus();
  await page.keyboard.type('Fr');
  await country.click();
  await Promise.all([page.waitForNavigation(), country.selectOption({ label: 'Germany' })]);
  assert.equal(posts.length, 1);
  assert.equal(await selectedLabel(page, 'IWComboBox3'), 'Germany');
  assert.deepEqual(alerts, []);
  await page.close();
});
