// After the fall: how far the run could have gone, in words and as a chart,
// a bar for each choice, as high as the fights still to be won after it,
// the first that lost ground in the warning colour, and the best of the
// whole game as a dashed line with its label.  The chart is drawn in the
// page's own pixels, so that its numbers are as large as the text around
// them, at least 12 px, on any screen.
import { sayFallen as say } from './words.js';

const ns = 'http://www.w3.org/2000/svg';
const svgElement = (name, attributes) => {
  const element = document.createElementNS(ns, name);
  for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
  return element;
};

export class AnalysisView {
  constructor({ section, best, lost, chart, chartTitle }) {
    Object.assign(this, { section, bestLine: best, lostLine: lost, chart, chartTitle });
    this.shown = null;
    addEventListener('resize', () => this.shown && !this.section.hidden && this.draw(this.shown));
  }

  hide() {
    this.section.hidden = true;
    this.shown = null;
  }

  show(analysis) {
    this.shown = analysis;
    this.bestLine.textContent = say.best(analysis.best);
    this.lostLine.textContent = analysis.lost ? say.lost(analysis.lost) : say.noLoss;
    this.section.hidden = false;
    // (The chart once the section stands: its size is known then, and the
    // page is not laid out for it twice in one task.)
    cancelAnimationFrame(this.frame);
    this.frame = requestAnimationFrame(() => {
      this.frame = requestAnimationFrame(() => this.shown === analysis && this.draw(analysis));
    });
  }

  // (Everything is put in first and then measured at once: one layout of
  // the page, not one for each piece.)
  draw({ reachable, best, lost }) {
    const svg = this.chart;
    const fontPx = Math.max(12, 0.8 * parseFloat(getComputedStyle(svg).fontSize));
    svg.replaceChildren(svg.querySelector('title'));
    this.chartTitle.textContent = say.chartTitle(reachable, best);
    // The label of the best stands at the right end of its line, beyond the
    // bars; a bar's number above it, where it stands clear of the one before
    // (narrow bars and large text leave room for only some; the chart's
    // title says them all) and of the best's line, and never past the
    // chart's edge.
    const label = svgElement('text', { class: 'best-label', 'text-anchor': 'end', 'font-size': fontPx, 'aria-hidden': 'true' });
    label.textContent = say.chartBest(best);
    const numbers = reachable.map((most) => {
      const number = svgElement('text', { 'text-anchor': 'middle', 'font-size': fontPx, 'aria-hidden': 'true' });
      number.textContent = most;
      return number;
    });
    svg.append(label, ...numbers);
    const width = Math.max(svg.clientWidth, 100);
    const height = Math.max(svg.clientHeight, 60);
    const room = label.getComputedTextLength() + fontPx / 2;
    const halves = numbers.map((number) => number.getComputedTextLength() / 2);

    svg.setAttribute('viewBox', `0 0 ${width} ${height}`);
    const top = fontPx * 1.25; // room for a bar's number above it
    const y = (most) => height - (most / best) * (height - top);
    label.setAttribute('x', width);
    label.setAttribute('y', y(best) + fontPx * 0.35);
    const step = (width - room) / Math.max(reachable.length, 14);
    const bars = reachable.map((most, i) => svgElement('rect', { x: i * step + 1, y: y(most), width: Math.max(step - 2, 1),
      height: height - y(most), class: i === lost?.index ? 'bar lost' : 'bar' }));
    svg.insertBefore(svgElement('line', { x1: 0, x2: width - room, y1: y(best), y2: y(best), class: 'best' }), label.nextSibling);
    let clear = 0;
    numbers.forEach((number, i) => {
      number.before(bars[i]);
      const half = halves[i];
      const x = Math.max(i * step + step / 2, half);
      if (x - half < clear) {
        number.remove();
        return;
      }
      // (A figure that the best's line would strike through, its bar just
      // under the line, stands above the line instead.)
      let baseline = Math.max(y(reachable[i]) - 3, fontPx);
      if (baseline - fontPx * 0.75 - 1 < y(best) && y(best) < baseline + 1) baseline = y(best) - 3;
      number.setAttribute('x', x);
      number.setAttribute('y', baseline);
      clear = x + half + fontPx / 3;
    });
  }
}
