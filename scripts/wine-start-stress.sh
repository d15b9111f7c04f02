#!/usr/bin/env bash
# Starts many short Windows programs, 64-bit and 32-bit, in one prefix where
# the i686 suite runs (inside scripts/wine32-ns.sh) and fails when any of them
# could not lay out its memory: Wine then ends the program at once with
# "failed to map the shared user data". A loader that lets the kernel place
# the process's heap first meets that about once in 10,000 starts
# (scripts/setup-wine32.sh says why), so the default of 30,000 64-bit starts
# catches it 19 times in 20, where a run of the i686 suite, with about 500
# (nine 64-bit programs in each test's world), meets it once in some 20 runs
# and fails only when the program that ended mattered to the test. Too slow
# for CI (about 10 minutes on 8 cores): run it after changing Wine, qemu or
# the 32-bit Wine root.
#   scripts/wine-start-stress.sh [STARTS64 [STARTS32]]   (defaults 30000, 1000)
# ZUL_JOBS sets how many programs run at once (default: one per core).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

# In the world: COUNT starts of PROGRAM with LOADER, JOBS at a time; the
# output of every start that failed goes to FAILED.
if [ "${1:-}" = --in-world ]; then
  loader=$2 program=$3 count=$4 jobs=$5 failed=$6
  for job in $(seq "$jobs"); do
    (
      for _ in $(seq $((count / jobs + (job <= count % jobs)))); do
        out=$("$loader" "$program" 2>&1) && status=0 || status=$?
        case "$status:$out" in 0:*"shared user data"*) ;; 0:*) continue ;; esac
        printf 'exit status %s: %s\n---\n' "$status" "$out" >>"$failed.$job"
      done
    ) &
  done
  wait
  cat "$failed".* >"$failed" 2>/dev/null || : >"$failed"
  rm -f "$failed".*
  exit 0
fi

source "$here/env.sh"
why=$(zul_wine32_why)
[ -z "$why" ] || { echo "wine-start-stress: $why" >&2; exit 1; }
starts64=${1:-30000}
starts32=${2:-1000}
jobs=${ZUL_JOBS:-$(nproc)}

# The programs do nothing: what is measured is the start.
dir="$ZUL_ROOT/build/wine-start-stress"
mkdir -p "$dir"
printf 'int main(void) { return 0; }\n' >"$dir/nothing.c"
x86_64-w64-mingw32-gcc -o "$dir/nothing64.exe" "$dir/nothing.c"
i686-w64-mingw32-gcc -o "$dir/nothing32.exe" "$dir/nothing.c"
rm -f "$dir"/failed*

self="$here/$(basename "$0")"
started=$SECONDS
zul_wine32 "zul_env_start i686 || exit 1
  bash '$self' --in-world /usr/lib/wine/wine64 '$dir/nothing64.exe' $starts64 $jobs '$dir/failed64'
  bash '$self' --in-world /usr/lib/wine/wine '$dir/nothing32.exe' $starts32 $jobs '$dir/failed32'
  zul_env_stop"

status=0
for bits in 64 32; do
  starts=$starts64
  [ "$bits" = 32 ] && starts=$starts32
  failed="$dir/failed$bits"
  [ -f "$failed" ] || { echo "wine-start-stress: the $bits-bit starts did not run" >&2; status=1; continue; }
  mapping=$(grep -c 'failed to map the shared user data' "$failed" || true)
  others=$(( $(grep -c '^---$' "$failed" || true) - mapping ))
  echo "$bits-bit: $starts starts, $mapping failed to map the shared user data, $others failed otherwise"
  if [ -s "$failed" ]; then
    head -n 20 "$failed" >&2
    status=1
  fi
done
echo "wine-start-stress: $((SECONDS - started)) s"
exit "$status"
