#!/bin/bash
# The shipped levels played headless by their scripts, each in its own process with a fresh data
# folder, as a tester or CI plays them: how many times faster than real time the whole set plays.
#
#   bash bench/headless_levels.sh [BINARY] [ROUNDS]    (from the repository root)
#
# BINARY defaults to build/default/eracrowd, ROUNDS to 5. Each round plays the 18 level scripts once;
# a round's wall and CPU times are the sums over its 18 processes (start-up included). Printed: every
# round, then the fastest and the median round, with the speed against the simulated play time the
# scripts ask for (their waits, taps and drags, counted in frames of 1/60 s as the runner does), and
# the largest peak memory of any one process.
set -euo pipefail
BIN=${1:-build/default/eracrowd}
ROUNDS=${2:-5}
[ -x "$BIN" ] || { echo "no runner at $BIN (build the default preset first)" >&2; exit 1; }
scripts=(tests/e2e/scripts/levels/[0-9][0-9].txt)
frames=$(awk '$1=="wait"{f+=int($2*60+0.5)} $1=="tap"{f+=2} $1=="drag"{f+=int($3*60+0.5)+1} END{print f}' "${scripts[@]}")
play=$(awk -v f="$frames" 'BEGIN{printf "%.1f", f/60}')
timer=""
[ -x /usr/bin/time ] && timer=/usr/bin/time
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "${#scripts[@]} level scripts, ${play} s of play each round, ${ROUNDS} rounds, $BIN"
printf "%6s %9s %9s %8s %8s\n" round "wall s" "cpu s" speed "peak KB"
for r in $(seq "$ROUNDS"); do
    wall=0 cpu=0 peak=0
    for f in "${scripts[@]}"; do
        n=$(basename "$f" .txt)
        dir="$work/$r-$n"
        start=$(date +%s%N)
        if [ -n "$timer" ]; then
            $timer -f "%U %S %M" -o "$work/t" "$BIN" play --headless --data-dir "$dir" --script "$f" \
                --level "assets/levels/$n.json" >/dev/null 2>&1
            read -r u s m <"$work/t"
        else
            "$BIN" play --headless --data-dir "$dir" --script "$f" --level "assets/levels/$n.json" >/dev/null 2>&1
            u=0 s=0 m=0
        fi
        end=$(date +%s%N)
        rm -rf "$dir"
        wall=$(awk -v a="$wall" -v b="$start" -v c="$end" 'BEGIN{printf "%.6f", a+(c-b)/1e9}')
        cpu=$(awk -v a="$cpu" -v u="$u" -v s="$s" 'BEGIN{printf "%.6f", a+u+s}')
        [ "$m" -gt "$peak" ] && peak=$m
    done
    printf "%6s %9.3f %9.3f %7.0fx %8s\n" "$r" "$wall" "$cpu" "$(awk -v p="$play" -v w="$wall" 'BEGIN{print p/w}')" "$peak"
    echo "$wall $cpu $peak" >>"$work/rounds"
done
sort -n "$work/rounds" | awk -v p="$play" '
    {w[NR]=$1; c[NR]=$2; if ($3>m) m=$3}
    END {
        med = (NR % 2) ? w[(NR+1)/2] : (w[NR/2]+w[NR/2+1])/2
        printf "fastest round %.3f s wall (%.0fx), median %.3f s (%.0fx); peak memory %d KB\n", w[1], p/w[1], med, p/med, m
    }'
