// wake_and_update.js -- the screen kept on only while it matters, and a new build offered between games
//
// The page's body says which wait the game is in (data-wait: startPause,
// framePause, flashFill, keyWait, ended) and whether the machine is paused
// (data-paused), and the document hears "snake40" when either changes.
'use strict';

(function () {
  const body = () => document.body;
  const game = () => window.Module && Module.snake40Page;
  const waitIs = (kind) => body().dataset.wait === kind;

  // The screen is kept on while the snake moves, and for 30 s at the question
  // (counted again from each key typed there); never while paused, out of
  // sight or after the end.
  const questionAwakeMs = 30000;
  let questionTimer = 0;
  let questionOver = false;
  let lock = null;  // the sentinel, 'asking' while it is asked for, or null
  const wanted = () => document.visibilityState === 'visible' && Boolean(game()) &&
                       Boolean(body().dataset.wait) && !waitIs('ended') && body().dataset.paused !== 'yes' &&
                       !(waitIs('keyWait') && questionOver);
  const settleAwake = () => {
    if (!navigator.wakeLock) return;
    if (wanted()) {
      if (lock) return;
      lock = 'asking';
      navigator.wakeLock.request('screen').then((sentinel) => {
        lock = sentinel;
        sentinel.addEventListener('release', () => {
          if (lock === sentinel) lock = null;
        });
        settleAwake();
      }, () => { lock = null; });
    } else if (lock && lock !== 'asking') {
      const sentinel = lock;
      lock = null;
      Promise.resolve(sentinel.release()).catch(() => {});
    }
  };
  const questionBegins = () => {
    clearTimeout(questionTimer);
    questionOver = false;
    questionTimer = setTimeout(() => {
      questionOver = true;
      settleAwake();
    }, questionAwakeMs);
  };
  let lastWait = '';
  document.addEventListener('snake40', () => {
    const wait = body().dataset.wait || '';
    if (wait === 'keyWait' && lastWait !== 'keyWait') questionBegins();
    if (wait !== 'keyWait') {
      clearTimeout(questionTimer);
      questionOver = false;
    }
    lastWait = wait;
    settleAwake();
    showOffer();
  });
  const keyAtQuestion = () => {
    if (!waitIs('keyWait')) return;
    questionBegins();
    settleAwake();
  };
  window.addEventListener('keydown', keyAtQuestion, true);
  window.addEventListener('pointerdown', keyAtQuestion, true);
  // The browser lets the lock go when the page is hidden; the page pauses then.
  document.addEventListener('visibilitychange', settleAwake);

  // The worker that keeps the page for the next start with no network. It is
  // registered once the game has started, when the page's files have come:
  // its install then finds them in the browser's cache and downloads
  // nothing twice. A new build's worker stores it and takes over; this page
  // keeps the build it loaded, and between games, at the question or after
  // the end, offers the new one, which a tap loads.
  const offer = document.getElementById('update');
  let newBuild = false;
  const betweenGames = () => waitIs('keyWait') || waitIs('ended');
  function showOffer() {
    if (offer) offer.hidden = !(newBuild && betweenGames());
  }
  if (offer) {
    offer.addEventListener('click', () => {
      if (newBuild && betweenGames()) location.reload();
    });
  }
  if (!navigator.serviceWorker || location.protocol === 'file:') return;
  const hadWorker = Boolean(navigator.serviceWorker.controller);
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (!hadWorker) return;  // the first visit's worker: the page is this build
    newBuild = true;
    showOffer();
  });
  let registration = null;
  // The browser asks for the page's icon on its own, after the page has
  // loaded and outside its cache's reach: the worker waits a moment more, so
  // that its install does not fetch the icon beside it.
  const iconMs = 1500;
  const register = () => {
    document.removeEventListener('snake40', register);
    const now = () =>
      navigator.serviceWorker.register('sw.js').then((found) => { registration = found; }, () => {});
    const later = () => setTimeout(now, iconMs);
    if (document.readyState === 'complete') later();
    else window.addEventListener('load', later, {once: true});
  };
  document.addEventListener('snake40', register);
  // A page left open for long asks for a new build at each question.
  let askedAtQuestion = false;
  document.addEventListener('snake40', () => {
    if (!waitIs('keyWait')) {
      askedAtQuestion = false;
    } else if (registration && !askedAtQuestion) {
      askedAtQuestion = true;
      registration.update().catch(() => {});
    }
  });
})();
