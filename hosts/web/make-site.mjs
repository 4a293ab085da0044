// Finishes build-web/site/: copies the page's own files beside the build's, draws the PNG icons
// from the SVG one, and writes the service worker with the list of every file and a version
// made from their contents. Usage: node make-site.mjs SOURCE_DIR SITE_DIR
import { createHash } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import { copyFileSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [source, site] = process.argv.slice(2);
const pageFiles = ['index.html', 'page.js', 'page.css', 'manifest.webmanifest', 'icon.svg'];
for (const file of pageFiles) copyFileSync(join(source, file), join(site, file));
for (const size of [192, 512]) {
  execFileSync('rsvg-convert', ['-w', String(size), '-h', String(size), '-o', join(site, `icon-${size}.png`),
    join(source, 'icon.svg')]);
}

const files = readdirSync(site).filter((name) => name !== 'sw.js').sort();
const hash = createHash('sha256');
for (const name of files) hash.update(name).update(readFileSync(join(site, name)));
const version = hash.digest('hex').slice(0, 16);
const list = JSON.stringify(['./'].concat(files.map((name) => './' + name)));
const worker = readFileSync(join(source, 'sw.template.js'), 'utf8')
  .replace('__VERSION__', version).replace('__FILES__', list);
writeFileSync(join(site, 'sw.js'), worker);
console.log(`site: ${files.length + 1} files, version ${version}`);
