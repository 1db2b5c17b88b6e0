// The program's WebAssembly as the page carries it: compressed as gzip at its best and
// then in base64, for a script element of the page that the page unpacks as it starts.
//   node pack_program.mjs <kavor.wasm> <output> [zopfli]
// With zopfli (Debian's package of the same name) the gzip stream is some 6 % smaller
// than zlib's best, and every browser unpacks it the same way.
import {execFileSync} from "node:child_process";
import fs from "node:fs";
import zlib from "node:zlib";

const [input, output, zopfli] = process.argv.slice(2);
const packed = zopfli ?
    execFileSync(zopfli, ["--gzip", "-c", "--i15", input], {maxBuffer: 64 * 1024 * 1024}) :
    zlib.gzipSync(fs.readFileSync(input), {level: zlib.constants.Z_BEST_COMPRESSION});
fs.writeFileSync(output, packed.toString("base64"));
