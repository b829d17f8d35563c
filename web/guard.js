// Runs once the page's own script has run, or has failed to: a script
// missing on the server or not the build's (its digest differs), or a
// browser too old to run it.  Then the page would stand on "Wczytywanie
// gry…" for good; instead it says so, with a way to try again.
(function () {
  if (window.oprychy) return; // the page's script runs the game
  var status = document.getElementById('status');
  var retry = document.getElementById('retry');
  document.body.setAttribute('data-state', 'failed');
  status.textContent =
    'Strona nie zdołała uruchomić gry: serwer nie oddał jej pliku albo ta przeglądarka jest na nią za stara. ' +
    'Spróbuj ponownie albo otwórz stronę w nowszej przeglądarce.';
  retry.hidden = false;
  retry.addEventListener('click', function () {
    location.reload();
  });
  retry.focus();
})();
