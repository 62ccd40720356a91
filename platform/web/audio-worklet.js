// The show's sound in the browser: plays the 16-bit stereo blocks the page
// posts, in order and once each, and reports how many frames it has played.
// With nothing left to play it plays silence and the count stands still, so
// the pictures, which follow the count, wait for the sound.
class InviteSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.blocks = [];  // Int16Array each, interleaved left/right
    this.offset = 0;   // samples of blocks[0] already played
    this.played = 0;   // frames since the last reset
    this.generation = 0;
    this.quanta = 0;
    this.port.onmessage = (event) => {
      const message = event.data;
      if (message.type === "reset") {
        this.blocks = [];
        this.offset = 0;
        this.played = 0;
        this.generation = message.generation;
        this.report();
      } else if (message.type === "pcm") {
        this.blocks.push(message.samples);
      }
    };
  }

  report() {
    this.port.postMessage({generation: this.generation, played: this.played});
  }

  process(inputs, outputs) {
    const left = outputs[0][0];
    const right = outputs[0][1] || left;
    let frame = 0;
    while (frame < left.length && this.blocks.length > 0) {
      const block = this.blocks[0];
      while (frame < left.length && this.offset < block.length) {
        left[frame] = block[this.offset] / 32768;
        right[frame] = block[this.offset + 1] / 32768;
        this.offset += 2;
        ++frame;
      }
      if (this.offset >= block.length) {
        this.blocks.shift();
        this.offset = 0;
      }
    }
    const played = frame;
    for (; frame < left.length; ++frame) left[frame] = right[frame] = 0;
    if (played > 0) {
      this.played += played;
      // About every 12 ms at 44.1 kHz: often enough for 20 ms blocks.
      if (++this.quanta % 4 === 0) this.report();
    }
    return true;
  }
}

registerProcessor("invite-sound", InviteSound);
