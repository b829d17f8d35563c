// The page's own words, in Polish: what it says around the game, which
// itself speaks plain ASCII and is never translated.
import { mostChoices } from './game.js';

// "N won fights" in Polish: as the object of a verb, or as the subject.
export const fights = (n, subject = false) =>
  n === 1 ? (subject ? 'wygrana walka' : 'wygraną walkę')
  : n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 10 || n % 100 >= 20) ? 'wygrane walki' : 'wygranych walk';

export const say = {
  loading: 'Wczytywanie gry…',
  givenBack: 'Wróciła przerwana gra. ',
  notPlayed: 'Twój ruch nie został zagrany.',
  // What to do now, in the words of the hand in use.
  prompt(touching, rebuked) {
    const how = touching ? 'Dotknij 1, 2 albo 3' : 'Wpisz numer oprycha (1, 2 albo 3) i naciśnij Enter';
    return rebuked ? `Nie ma takiego oprycha. ${how}.` : `${how}, żeby z nim walczyć.`;
  },
  // The end in words, the exit status beside them.
  over(code, wins, best) {
    const how = { 0: 'padłeś', 1: 'gra nie dostała numeru oprycha' }[code] ?? 'gra skończyła się błędem';
    return `Koniec gry: ${how}. Wygrane walki: ${wins}, rekord: ${best} (kod wyjścia: ${code}).`;
  },
  confirm: (touch) => (touch ? 'Na pewno? Dotknij jeszcze raz' : 'Na pewno? Jeszcze raz'),
  thisVisit: 'tej wizyty',
  cut: (kept, gone) =>
    `[Tu ucięto zapis gry: strona pokazuje ostatnie ${kept.toLocaleString('pl-PL')} znaków, ` +
    `wcześniejszych ${gone.toLocaleString('pl-PL')} już tu nie ma.]\n`,
  errorWord: 'Błąd: ',
};

// The words of a run's link and its replay: apart, so that they come with
// the replay (replay.js), only with such a link.
export const sayReplay = {
  badLink: () => `Link nie niesie poprawnych ruchów (od 1 do ${mostChoices} cyfr 1, 2 albo 3): zaczyna się zwykła gra.`,
  offer: (moves) => `Link z ruchami ${moves}: „Odtwórz” pokaże tę grę.`,
  playing: (at, all) => `Odtwarzanie: ruch ${at} z ${all}.`,
};

// The words of the end of a fallen run, of sharing it and of the hints:
// apart, so that they come with the table of games (fallen.js), not before
// the game.
export const sayFallen = {
  // The hint on a key, after the key's own name.
  hintName: (name, most) => `${name} (najwięcej ${most} ${fights(most)})`,

  // After the fall.
  best: (most) => `Najlepszy możliwy wynik od początku gry: ${most} wygranych walk.`,
  noLoss: 'Żaden wybór nie stracił: ta gra wygrała tyle, ile się w niej dało.',
  lost({ index, digit, fatal, kept, better, betterMost }) {
    const which = index === 0 ? 'Już pierwszy wybór' : `Wybór nr ${index + 1}`;
    const left = `zostawiał najwyżej ${kept} ${fights(kept)}`;
    return fatal
      ? `${which}, ostatni, był śmiertelny: ${left}, a ${better} zostawiało ${betterMost}.`
      : `${which}, ${digit}, ${left}, a ${better} zostawiało ${betterMost}.`;
  },
  chartTitle: (reachable, best) =>
    `Najwięcej wygranych walk możliwych po każdym wyborze: ${reachable.join(', ')}; najlepszy wynik gry: ${best}.`,
  chartBest: (best) => `najlepszy ${best}`,

  // Sharing.
  shareText: (wins, best, moves) =>
    `Oprychy: ${wins} ${fights(wins, true)} z ${best} możliwych. Moje ruchy: ${moves}.`,
  copied: 'Skopiowano do schowka: opis gry i link do niej.',
  selectToCopy: 'Zaznaczone poniżej: skopiuj i wyślij, komu chcesz.',
};
