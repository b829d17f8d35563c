// The page's own words, in Polish: what it says around the game, which
// itself speaks plain ASCII and is never translated.
import { mostChoices } from './game.js';

// "N won fights" in Polish: as the object of a verb, or as the subject.
export const fights = (n, subject = false) =>
  n === 1 ? (subject ? 'wygrana walka' : 'wygraną walkę')
  : n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 10 || n % 100 >= 20) ? 'wygrane walki' : 'wygranych walk';

// (One sentence in two places, index.html's notice and the page's words:
// a plain string, so that a bundle that needs neither keeps neither.)
const noRoom = 'Przeglądarka nie ma miejsca na zapis tej gry: po przeładowaniu strony zacznie się nowa.';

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
  // Why a reload would lose the game (resume.js): as the storage said.
  unkept: {
    full: noRoom,
    denied: 'Przeglądarka nie pozwala tej stronie niczego zapisać: po przeładowaniu strony zacznie się nowa gra.',
    long: 'Ta gra jest za długa, żeby ją zapisać: po przeładowaniu strony zacznie się nowa.',
  },
};

// The faults that keep the game from running (load.js); and the one the
// early script of index.html says, when the page's own script cannot run.
export const sayFault = {
  noWasm: 'Ta przeglądarka nie uruchamia WebAssembly, a bez niego gra tu nie ruszy.',
  fetch: 'Nie udało się pobrać gry. Sprawdź połączenie z siecią i spróbuj ponownie.',
  dropped: 'Połączenie zerwało się w trakcie pobierania gry. Sprawdź połączenie z siecią i spróbuj ponownie.',
  stalled: 'Serwer przestał przysyłać grę. Sprawdź połączenie z siecią i spróbuj ponownie.',
  missing: (code) =>
    `Na serwerze nie ma pliku gry (błąd ${code}). Spróbuj później albo daj znać temu, kto prowadzi tę stronę.`,
  server: (code) => `Serwer nie oddał pliku gry (błąd ${code}). Spróbuj ponownie za chwilę.`,
  compile: 'Pobrany plik gry jest uszkodzony. Spróbuj ponownie.',
  wrong: 'Serwer oddał zły plik gry (nie ten, który należy do tej strony). Spróbuj ponownie za chwilę.',
  wrongPage: 'Strona przyszła z serwera niepełna. Spróbuj ponownie.',
  abort: 'Gra przerwała działanie z błędem. Spróbuj ponownie.',
};

// The words of index.html, which the build writes into it (stamp.mjs), each
// where the page names it ({{name}}).
export const sayPage = {
  title: 'Oprychy: uciekaj przed oprychami',
  description: 'Mała gra tekstowa po polsku: trzech oprychów, jeden wybór na turę, walka na śmierć i życie.',
  noPageScript: 'Strona nie zdołała uruchomić gry: serwer nie oddał jej pliku albo ta przeglądarka jest na nią za stara. ' +
    'Spróbuj ponownie albo otwórz stronę w nowszej przeglądarce.',
  // The score: "Wygrane walki: 3 · rekord w tej przeglądarce: 6", shorter
  // where the screen is short.
  won: 'Wygrane',
  wonLong: ' walki',
  best: 'rekord',
  bestWhere: 'w tej przeglądarce',
  hint: 'Podpowiedź',
  styleNotice: 'Strona przyszła bez swojego wyglądu (serwer ją zmienił): wygląda skromniej, ale gra się tak samo.',
  resumeNotice: 'Wróciła przerwana gra, tak jak ją zostawiłeś.',
  newGame: 'Nowa gra',
  transcript: 'Przebieg gry',
  analysisTitle: 'Jak daleko mogła zajść ta gra',
  share: 'Udostępnij',
  shareText: 'Opis gry i link do niej',
  firstPrompt: 'Wybierz oprycha: 1, 2 albo 3.',
  replay: 'Odtwórz',
  retry: 'Spróbuj ponownie',
  update: 'Nowa wersja gry czeka: wczyta się przy nowej grze.',
  unkept: noRoom,
  line: 'Twoja odpowiedź',
  send: 'Wyślij',
  keys: 'Przyciski gry',
  key1: '1, walcz z pierwszym',
  key2: '2, walcz z drugim',
  key3: '3, walcz z trzecim',
  endInput: 'Walcz do końca',
  endInputTitle: 'Ostatnio wybrany oprych, aż do końca gry (Ctrl-D)',
  skip: 'Pomiń',
  noScript: 'Gra działa w przeglądarce z włączonym JavaScriptem.',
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
