// The program's WebAssembly as the page carries it: compressed (gzip, at its best) and
// then in base64, for a script element of the page that the page unpacks as it starts.
//   node pack_program.mjs <kavor.wasm> <output>
import fs from "node:fs";
import zlib from "node:zlib";

const [input, output] = process.argv.slice(2);
const packed = zlib.gzipSync(fs.readFileSync(input), {level: zlib.constants.Z_BEST_COMPRESSION});
fs.writeFileSync(output, packed.toString("base64"));
