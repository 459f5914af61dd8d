// recordings.js -- the page's recordings: every game written down as `snake40 --record` writes
// it, offered after the game as a file and as a link; a recording shown again as `--play` shows it
//
// The program writes the game into a file of the page's memory (/snake40.script). After a game
// (at the question, and once the game has ended) the page offers it:
//   «Сохранить запись»  downloads the script;
//   «Поделиться»        a link that holds the recording itself: deflate-raw (the browser's
//                       CompressionStream), base64url, in the address's fragment (#play=...), so no
//                       server keeps anything and an installed page opens it offline. A link is at
//                       most linkRoom characters; a longer recording is offered as a file only.
// A link opened, a file dropped on the page or chosen with «Открыть запись» is shown again: the
// file is put into the page's memory before the program starts, and the program plays it. A file
// or a link that is not a script the game can play is refused with one line.
'use strict';

window.snake40Recordings = (function () {
  const linkRoom = 8192;          // characters of a whole link
  const fileRoom = 4 * 1024 * 1024;  // bytes of a recording the page takes
  const playKey = 'snake40-play';    // a file to show after the reload, in sessionStorage
  const recordingPath = '/snake40.script';
  const canCompress = typeof CompressionStream === 'function' &&
                      typeof DecompressionStream === 'function';

  const element = (id) => document.getElementById(id);
  let playing = null;  // {name, text} of the recording being shown

  // One line that says what became of a recording: refused, too long for a link, playing.
  function say(text, refused) {
    const line = element('recordLine');
    if (!line) return;
    line.textContent = text;
    line.dataset.refused = refused ? 'yes' : 'no';
    element('records').hidden = false;
  }

  function toBase64Url(bytes) {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  function fromBase64Url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text)) throw new Error('not base64url');
    const padded = text.replace(/-/g, '+').replace(/_/g, '/') + '==='.slice((text.length + 3) % 4);
    const binary = atob(padded);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  async function through(stream, bytes) {
    const piped = new Blob([bytes]).stream().pipeThrough(stream);
    return new Uint8Array(await new Response(piped).arrayBuffer());
  }

  // The link that holds a recording, or null when it would be longer than linkRoom.
  async function linkOf(bytes) {
    const packed = await through(new CompressionStream('deflate-raw'), bytes);
    const link = location.href.split('#')[0] + '#play=' + toBase64Url(packed);
    return link.length <= linkRoom ? link : null;
  }

  async function bytesOfLink(fragment) {
    const packed = fromBase64Url(fragment);
    if (!canCompress) throw new Error('this browser cannot unpack a recording');
    const bytes = await through(new DecompressionStream('deflate-raw'), packed);
    if (bytes.length > fileRoom) throw new Error('the recording is too large');
    return bytes;
  }

  // The recording so far, as the program has written it.
  function recordingBytes() {
    if (!window.Module || !Module.FS || !Module._snake40_flushRecording) return null;
    Module._snake40_flushRecording();
    try {
      return Module.FS.readFile(recordingPath);
    } catch (error) {
      return null;
    }
  }

  function fileName(now) {
    const two = (n) => String(n).padStart(2, '0');
    return `snake40-${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}-` +
           `${two(now.getHours())}${two(now.getMinutes())}${two(now.getSeconds())}.script`;
  }

  function save() {
    const bytes = recordingBytes();
    if (!bytes) return;
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], {type: 'text/plain'}));
    link.download = fileName(new Date());
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  async function share() {
    const bytes = recordingBytes();
    if (!bytes) return;
    const link = await linkOf(bytes);
    const shown = element('recordLink');
    if (!link) {
      shown.hidden = true;
      say('Запись слишком длинна для ссылки: сохраните её файлом.', false);
      return;
    }
    shown.value = link;
    shown.hidden = false;
    shown.select();
    say('Ссылка на запись:', false);
    if (navigator.share) {
      navigator.share({title: 'snake40', url: link}).catch(() => {});
    } else if (navigator.clipboard) {
      navigator.clipboard.writeText(link).then(() => say('Ссылка на запись скопирована:', false),
                                               () => {});
    }
  }

  // A file to show: kept for the reload that starts the program afresh on it.
  function open(file) {
    if (file.size > fileRoom) {
      say(`snake40: cannot play ${file.name}: it is too large to read`, true);
      return;
    }
    file.text().then((text) => {
      try {
        sessionStorage.setItem(playKey, JSON.stringify({name: file.name, text}));
      } catch (error) {
        say(`snake40: cannot play ${file.name}: it is too large to read`, true);
        return;
      }
      location.replace(location.href.split('#')[0]);
    }, () => say(`snake40: cannot read ${file.name}`, true));
  }

  // The file's name in the page's memory: its own name, never a path.
  function memoryName(name) {
    const plain = String(name).replace(/[\/\\\x00-\x1f]/g, '_').slice(0, 100);
    return plain && plain !== '.' && plain !== '..' ? plain : 'recording.script';
  }

  // Before the program starts: the recording the address or the last page asked to show.
  async function wanted() {
    const fragment = location.hash.match(/^#play=(.*)$/);
    if (fragment) {
      history.replaceState(null, '', location.href.split('#')[0]);
      return {name: 'link.script', link: true, bytes: await bytesOfLink(fragment[1])};
    }
    const kept = sessionStorage.getItem(playKey);
    if (!kept) return null;
    sessionStorage.removeItem(playKey);
    const {name, text} = JSON.parse(kept);
    return {name: memoryName(name), link: false, bytes: new TextEncoder().encode(text)};
  }

  function prepare(module) {
    module.snake40LastError = '';
    module.printErr = (line) => {
      module.snake40LastError = line;
      console.warn(line);
    };
    module.snake40Refused = (line) => {
      const notice = element('notice');
      if (notice) notice.hidden = true;
      const again = element('again');
      if (again) again.hidden = false;
      say(line, true);
    };
    module.preRun = (module.preRun || []).concat([() => {
      module.addRunDependency('snake40-recording');
      wanted().then((recording) => {
        if (recording) {
          module.FS.writeFile('/' + recording.name, recording.bytes);
          module.snake40PlayPath = '/' + recording.name;
          playing = recording;
          document.body.dataset.playing = 'yes';
          say(recording.link ? 'Показ записи по ссылке. Esc — конец.'
                             : `Показ записи ${recording.name}. Esc — конец.`, false);
        }
      }, (error) => {
        say(`snake40: cannot play the link: ${error.message}`, true);
      }).then(() => module.removeRunDependency('snake40-recording'));
    }]);
  }

  function attach() {
    const records = element('records');
    if (!records) return;
    if (!canCompress) element('recordShare').hidden = true;
    element('recordSave').addEventListener('click', save);
    element('recordShare').addEventListener('click', () => { share(); });
    const chooser = element('recordFile');
    element('recordOpen').addEventListener('click', () => chooser.click());
    chooser.addEventListener('change', () => {
      if (chooser.files.length) open(chooser.files[0]);
    });
    document.addEventListener('dragover', (event) => event.preventDefault());
    document.addEventListener('drop', (event) => {
      event.preventDefault();
      const files = event.dataTransfer && event.dataTransfer.files;
      if (files && files.length) open(files[0]);
    });
    // After a game the recording is offered; while one is shown, only what is shown is said.
    document.addEventListener('snake40', () => {
      const after = document.body.dataset.wait === 'keyWait' || document.body.dataset.wait === 'ended';
      const offer = after && !playing;
      element('recordSave').hidden = !offer;
      element('recordShare').hidden = !offer || !canCompress;
      element('recordPrivacy').hidden = !offer;
      if (offer || playing || element('recordLine').dataset.refused === 'yes') records.hidden = false;
      else if (!after) records.hidden = true;
    });
  }

  return {prepare, attach, linkOf, fromBase64Url, linkRoom};
})();
