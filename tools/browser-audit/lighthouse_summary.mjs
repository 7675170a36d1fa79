// Prints the median of several Lighthouse reports of one form of the page (by performance score): its
// scores, its paint, shift and blocking figures, and each audit that lost points.
//   node lighthouse_summary.mjs FORM REPORT.json...
import { readFileSync } from "node:fs";

const [form, ...files] = process.argv.slice(2);
const reports = files.map((f) => JSON.parse(readFileSync(f, "utf8")));
reports.sort((a, b) => a.categories.performance.score - b.categories.performance.score);
const median = reports[Math.floor(reports.length / 2)];
const score = (r, c) => Math.round(r.categories[c].score * 100);
const categories = ["performance", "accessibility", "best-practices"];

console.log(`${form}: ${categories.map((c) => `${c} ${score(median, c)}`).join(", ")}` +
            ` (median of ${reports.length}; performance ${reports.map((r) => score(r, "performance")).join(" ")})`);
const figures = ["first-contentful-paint", "largest-contentful-paint", "cumulative-layout-shift", "total-blocking-time",
                 "speed-index"];
console.log("  " + figures.map((id) => `${median.audits[id].title}: ${median.audits[id].displayValue}`).join("; "));
for (const audit of Object.values(median.audits)) {
  const counted = audit.scoreDisplayMode === "binary" || audit.scoreDisplayMode === "numeric" ||
                  audit.scoreDisplayMode === "metricSavings";
  if (counted && audit.score !== null && audit.score < 1)
    console.log(`  lost points: ${audit.id} (${audit.score})${audit.displayValue ? " " + audit.displayValue : ""}`);
}
