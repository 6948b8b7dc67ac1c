#!/usr/bin/env bash
# Writes the clips of the IMC codec benchmark into a directory (default build/bench/clips), all
# 16 kHz mono 16-bit WAV: two speech clips (espeak-ng), notes and chords (sox), silence and a
# full-scale sine sweep. Needs espeak-ng and sox (scripts/setup.sh installs them).
set -euo pipefail
out=${1:-build/bench/clips}
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

to16k() { sox "$1" -r 16000 -c 1 -b 16 "$2"; }

espeak-ng -v en-us -s 150 -w "$tmp/a.wav" \
  "The quick brown fox jumps over the lazy dog. Welcome to the music hall, tonight we sing together."
to16k "$tmp/a.wav" "$out/speech_en.wav"
espeak-ng -v en+f3 -p 70 -s 140 -w "$tmp/b.wav" \
  "Please hold the microphone closer. Can everyone in the room hear me clearly now?"
to16k "$tmp/b.wav" "$out/speech_en_f.wav"

# Plucked notes, then two sustained three-note chords (sawtooth and triangle voices).
notes=()
for n in C4 E4 G4 C5 G4 E4 A3 C4; do
  sox -n -r 16000 -b 16 -c 1 "$tmp/note_$n.wav" synth 0.35 pluck "$n" fade 0 0.35 0.05
  notes+=("$tmp/note_$n.wav")
done
sox -n -r 16000 -b 16 -c 1 "$tmp/chord1.wav" synth 1.2 sawtooth C3 sawtooth E3 sawtooth G3 \
  vol 0.5 lowpass 3000 fade 0.05 1.2 0.3 vol 0.6
sox -n -r 16000 -b 16 -c 1 "$tmp/chord2.wav" synth 1.2 triangle F3 triangle A3 triangle C4 \
  fade 0.05 1.2 0.3 vol 0.6
sox "${notes[@]}" "$tmp/chord1.wav" "$tmp/chord2.wav" "$out/music.wav" norm -1

sox -D -n -r 16000 -b 16 -c 1 "$out/silence.wav" trim 0 3  # -D: digital silence, no dither
sox -n -r 16000 -b 16 -c 1 "$out/sweep.wav" synth 5 sine 20-7900 vol 0.999
for f in "$out"/*.wav; do printf '%s: ' "$(basename "$f")"; soxi -D "$f"; done
