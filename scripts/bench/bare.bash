# Sourced by the benchmarks whose reference is the bare WinINet read loop
# (zuldl bare; not a benchmark itself). That loop stands for the platform's
# ceiling, so it reads in whichever of a few block sizes is fastest on this
# machine, not in the client's: over 1 GiB on loopback, 32 KiB blocks took
# twice as long as 256 KiB ones, and a ratio against them measured the block
# size more than the client. Needs env.sh (zul_wine_run) and nginx.bash (winpath).
#   bench_bare_block ZULDL URL FILE EXPECTED LIMIT
#       runs the loop into FILE twice for each block size, each run under
#       LIMIT seconds and compared with EXPECTED; prints "BLOCK_KIB SAME": the
#       block size of the fastest run, and yes when every run's file equalled
#       EXPECTED. Prints nothing when a run failed. The benchmark then times
#       the loop with that size as often as the program it compares with it,
#       so that neither side has more tries at a lucky time.
bench_bare_blocks_kib="32 256 1024 4096"

bench_bare_block() {
  local zuldl=$1 url=$2 file=$3 expected=$4 limit=$5
  local kib line t best="" best_kib="" same=yes
  for kib in $bench_bare_blocks_kib $bench_bare_blocks_kib; do
    # Each run starts without the previous run's pages still being written out.
    rm -f "$file"
    sync
    line=$(zul_wine_run "$limit" "$zuldl" bare "$url" "$(winpath "$file")" "$kib" | tr -d '\r')
    echo "bench: $line" >&2
    case "$line" in *ok=1*) ;; *) echo "bench: the bare read loop failed" >&2; return 1 ;; esac
    cmp -s "$expected" "$file" || same=no
    t=$(sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' <<<"$line")
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best=$t
      best_kib=$kib
    fi
  done
  rm -f "$file"
  echo "bench: the bare read loop is fastest here with blocks of $best_kib KiB" >&2
  echo "$best_kib $same"
}
