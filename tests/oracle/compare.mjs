// Replays the histories that kavor_schedule_replay prints (on standard input) in ts-fsrs,
// with FSRS-6's default parameters, retention 0.9, no fuzz and no short-term steps, and
// compares each answer's difficulty, stability and due day with KAVOR's.
import {createInterface} from "node:readline";
import {createEmptyCard, fsrs, generatorParameters, Rating} from "ts-fsrs";

const DayMs = 24 * 60 * 60 * 1000;
const scheduler = fsrs(generatorParameters({
  request_retention: 0.9,
  maximum_interval: 36500,
  enable_fuzz: false,
  enable_short_term: false,
}));
// The oracle keeps its values to 8 decimals at each step; the stability's agreement is
// taken relative to its size (days), the difficulty's (1..10) as it is.
const Tolerance = 1e-6;

let histories = 0, answers = 0, failures = 0, card = null;
let worstD = 0, worstS = 0, straddles = 0;
const fail = (what) => {
  if (++failures <= 10) console.error(`history ${histories - 1}, answer ${answers}: ${what}`);
};
for await (const line of createInterface({input: process.stdin})) {
  const [kind, ...fields] = line.split(" ");
  if (kind === "history") {
    ++histories;
    card = null;
    continue;
  }
  const [day, judgement, difficulty, stability, due] = fields;
  const now = new Date(Number(day) * DayMs);
  card ??= createEmptyCard(now);
  card = scheduler.next(card, now, judgement === "right" ? Rating.Good : Rating.Again).card;
  ++answers;
  const dD = Math.abs(card.difficulty - Number(difficulty));
  const dS = Math.abs(card.stability - Number(stability)) / Math.max(1, card.stability);
  worstD = Math.max(worstD, dD);
  worstS = Math.max(worstS, dS);
  const oracleDue = Math.round(card.due.getTime() / DayMs);
  if (!(dD <= Tolerance)) fail(`difficulty ${difficulty}, oracle ${card.difficulty}`);
  if (!(dS <= Tolerance)) fail(`stability ${stability}, oracle ${card.stability}`);
  // Stabilities equal within the tolerance may still lie either side of a half day, and
  // round to next-door days: counted, not failed, when each due day is its own rounding.
  const straddle = Math.abs(oracleDue - Number(due)) === 1 &&
      Math.round(card.stability) - Math.round(Number(stability)) === oracleDue - Number(due);
  if (straddle)
    ++straddles;
  else if (oracleDue !== Number(due))
    fail(`due day ${due}, oracle ${oracleDue}`);
}
console.log(
    `${histories} histories, ${answers} answers; largest difference: difficulty ` +
    `${worstD.toExponential(2)}, stability ${worstS.toExponential(2)} (relative); ` +
    `${straddles} due days a day apart across a half day's edge`);
if (histories < 10000) fail(`only ${histories} histories`);
console.log(failures === 0 ? "1 passed, 0 failed" : `0 passed, 1 failed (${failures} differences)`);
process.exit(failures === 0 ? 0 : 1);
