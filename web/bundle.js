// Builds the page: index.html with its style, its script, the worker's
// source (the engine and worker.js) and the examples inside, so that the
// page opens from file:// and needs no network.
// Usage: node bundle.js PAGE_DIR ENGINE_JS OUT_HTML EXAMPLE...
'use strict';
const fs = require('fs');
const path = require('path');

const [pageDir, engineFile, outFile, ...exampleFiles] = process.argv.slice(2);
const read = (file) => fs.readFileSync(file, 'utf8');

// A value as a JavaScript literal that cannot end the script element.
function literal(value) {
  return JSON.stringify(value).replace(/<\//g, '<\\/').replace(/<!--/g, '<\\!--');
}

const examples = exampleFiles.sort().map((file) => ({ name: path.basename(file), text: read(file) }));
const workerSource = read(engineFile) + '\n' + read(path.join(pageDir, 'worker.js'));
const script = 'const WORKER_SOURCE = ' + literal(workerSource) + ';\nconst EXAMPLES = ' + literal(examples) +
  ';\n' + read(path.join(pageDir, 'page.js'));
if (script.includes('</script')) throw new Error('the page script holds </script');
const html = read(path.join(pageDir, 'index.html'))
  .replace('/*STYLE*/', () => read(path.join(pageDir, 'style.css')))
  .replace('/*SCRIPT*/', () => script);
fs.writeFileSync(outFile, html);
