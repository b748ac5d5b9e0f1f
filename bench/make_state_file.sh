#!/usr/bin/env bash
# Writes a state file of about BYTES bytes of realistic client lines (CR LF ended) to PATH.
# Usage: make_state_file.sh BYTES PATH
set -euo pipefail
awk -v size="$1" 'BEGIN {
  srand(7)
  n = split("ncfft cr fl cpu prog potfreq potactivity outfilepos bs_power bs_score bs_bin bs_fft_ind " \
            "bs_chirp_rate bs_fft_len bg_score bg_power bg_chisq bg_bin bg_fft_ind bg_chirp_rate " \
            "bg_fft_len bp_score bp_power bp_period bp_bin bp_chirp_rate bp_fft_len", keys, " ")
  bytes = 0; cpu = 0; prog = 0
  while (bytes < size) {
    for (i = 1; i <= n && bytes < size; i++) {
      if (keys[i] == "cpu") { cpu += rand() * 60; line = sprintf("cpu=%.6f", cpu) }
      else if (keys[i] == "prog") { prog += rand() / 100000; if (prog > 1) prog = 0; line = sprintf("prog=%.6f", prog) }
      else if (keys[i] ~ /bin|ind|len|ncfft|fl|pos/) line = sprintf("%s=%d", keys[i], int(rand() * 500000))
      else line = sprintf("%s=%.6f", keys[i], (rand() - 0.3) * 40)
      printf "%s\r\n", line
      bytes += length(line) + 2
    }
  }
}' >"$2"
