// The program's tones: square waves, one oscillator a tone, scheduled on the program's
// clock. The audio stays awake while a game runs, so that a tone starts when its screen
// changes; on the fixed screens it sleeps after a second of silence, which costs the
// machine nothing while the page only waits for a key.
function createSound() {
  let audio = null, output = null;
  let awake = false;   // a game runs: the audio does not sleep
  let hidden = false;  // the page is hidden: the program's clock and its tones stand still
  let sleepTimer = null;
  let sleeping = false;  // the page suspended the audio, not the browser's autoplay rule
  let playing = 0;       // oscillators not yet ended
  let burstEnd = -1;     // audio time at which the last scheduled tone ends
  let offset = 0;        // audio time minus program time, for the current burst
  const IdleSeconds = 1;

  // Browsers let a page make sound only after a key or a click.
  function start() {
    if (audio !== null) return;
    const AudioContext = window.AudioContext || window.webkitAudioContext;
    if (!AudioContext) return;
    try {
      audio = new AudioContext();
    } catch (error) {
      return;
    }
    output = new GainNode(audio, {gain: 0.08});
    output.connect(audio.destination);
    sleepWhenIdle();
  }

  function wakeUp() {
    clearTimeout(sleepTimer);
    if (audio !== null && audio.state === "suspended" && !hidden) resume();
  }

  function suspend() {
    sleeping = true;
    audio.suspend();
  }
  function resume() {
    audio.resume().then(() => {
      sleeping = false;
    });
  }

  function sleepWhenIdle() {
    clearTimeout(sleepTimer);
    if (awake || audio === null) return;
    sleepTimer = setTimeout(() => {
      if (playing === 0 && !awake && audio.state === "running") suspend();
    }, IdleSeconds * 1000);
  }

  // The first tone of a burst starts two render quanta ahead of the audio clock, which the
  // audio thread has moved on from by at most that much; the rest follow it back to back.
  function tone(frequency, startAt, seconds, now) {
    if (audio === null || audio.state === "closed") return;
    wakeUp();
    const lead = 256 / audio.sampleRate;
    if (burstEnd < audio.currentTime) offset = audio.currentTime + lead - now;
    const at = startAt + offset;
    const oscillator = new OscillatorNode(audio, {type: "square", frequency});
    oscillator.connect(output);
    oscillator.onended = () => {
      oscillator.disconnect();
      if (--playing === 0) sleepWhenIdle();
    };
    playing++;
    oscillator.start(at);
    oscillator.stop(at + seconds);
    burstEnd = Math.max(burstEnd, at + seconds);
  }

  // Whether a tone would be heard (or will be, once the page shows again): a bell need
  // not flash the screen then.
  function audible() {
    return audio !== null && (audio.state === "running" || sleeping);
  }

  return {
    start,
    tone,
    audible,
    // While a game runs the audio stays awake.
    keepAwake(on) {
      awake = on;
      if (on)
        wakeUp();
      else
        sleepWhenIdle();
    },
    hide() {
      hidden = true;
      clearTimeout(sleepTimer);
      if (audio !== null && audio.state === "running") suspend();
    },
    show() {
      hidden = false;
      if (audio === null || audio.state === "closed") return;
      if (awake || playing > 0)
        resume();
      else
        sleepWhenIdle();
    },
    close() {
      if (audio !== null) audio.close();
    },
    state: () => (audio === null ? "none" : audio.state),
  };
}
