// Counts written the Bulgarian way, as Intl.NumberFormat("bg-BG") writes
// them: from five digits up, in groups of three from the right with a
// no-break space between (1234, 12 345). The page writes only counts, whole
// numbers from 0 up, so it needs none of the locale's data: the browser's
// first Bulgarian formatter loads that data on the page's main thread, in
// the very moments when the downloads' bytes go to the worker through it,
// and the first results would come later.
export function formatNumber(n) {
  const digits = String(n);
  if (digits.length < 5) return digits;
  let written = digits.slice(0, digits.length % 3 || 3);
  for (let at = written.length; at < digits.length; at += 3) written += `\u00a0${digits.slice(at, at + 3)}`;
  return written;
}
