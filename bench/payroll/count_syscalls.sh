#!/usr/bin/env bash
# Counts the system calls per employee, by kind: of the month's calculation (its first pass and
# the recalculation, tracing payroll_bench), of the same calculation as a user starts it (the
# report "Расчетная ведомость" calculating first, on a base of its own; its rows must be those
# of the month's calculation) and of month closing (tracing closing_bench on the
# base just calculated), between the marks the benchmarks leave around them; and those of
# opening the employee list window of that base, per window (tracing list_model_bench). On a
# base in a shared folder every one of them is a round trip to the file server.
#   bench/payroll/count_syscalls.sh BUILD_DIR [N]      (N employees, 1,000 unless given)
set -euo pipefail
build=${1:?build folder}
n=${2:-1000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# Prints each marked pass of a trace: its calls in all and per unit, by kind. Passes may nest
# (the stages of month closing inside the whole closing): a call counts in every open pass.
# Given a folder (count N UNIT TRACE FOLDER), only the calls on the files below it: naming one,
# or on a descriptor opened on one (this wants a trace of one thread, whose opens are never cut
# in two).
count() {
  awk -v n="$1" -v unit="$2" -v files="${4:-}" '
    function ours(line, name,   args, fd, r) {
      if (files == "") return 1
      args = substr(line, length(name) + 2)
      fd = args; sub(/[,)].*/, "", fd)
      if (index(args, "\"" files "/") > 0 || index(args, "\"" files "\"") > 0) {
        if (name ~ /^open/) { r = line; sub(/.*= /, "", r); if (r ~ /^[0-9]+$/) opened[r] = 1 }
        return 1
      }
      if (!(fd in opened)) return 0
      if (name == "close") delete opened[fd]
      return 1
    }
    function passOf(line) { sub(/.*access\("[a-z_]+: /, "", line); sub(/ (begins|ends)".*/, "", line); return line }
    /access\("[a-z_]+: .* begins"/ { p = passOf($0); open[p] = 1; count[p] = 0; for (k in kinds) if (index(k, p SUBSEP) == 1) delete kinds[k]; next }
    /access\("[a-z_]+: .* ends"/ {
      p = passOf($0); delete open[p]
      printf "%s%s: %d system calls, %.1f per %s (", p, files != "" ? " on the base'"'"'s files" : "", count[p], count[p] / n, unit
      sep = ""
      for (k in kinds) {
        split(k, part, SUBSEP)
        if (part[1] == p && kinds[k] / n >= 0.05) { printf "%s%s %.1f", sep, part[2], kinds[k] / n; sep = ", " }
      }
      print ")"
      next
    }
    {
      line = $0; sub(/^[0-9]+ +/, "", line)
      if (line !~ /^[a-z_0-9]+\(/) next
      name = line; sub(/\(.*/, "", name)
      if (!ours(line, name)) next
      for (p in open) { kinds[p, name]++; count[p]++ }
    }' "$3"
}

"$build/bin/payroll_bench" --generate "$work/base" "$n" > /dev/null
strace -f -o "$work/trace" "$build/bin/payroll_bench" --calculate "$work/base"
count "$n" employee "$work/trace"
"$build/bin/payroll_bench" --generate "$work/report" "$n" > /dev/null
strace -f -o "$work/report.trace" "$build/bin/payroll_bench" --calculate-as-report "$work/report" \
  2> /dev/null
count "$n" employee "$work/report.trace"
cmp -s "$work/base/bench_totals.txt" "$work/report/bench_totals.txt" ||
  { echo "the report's calculation wrote other rows than the month's calculation" >&2; exit 1; }
if [ -x "$build/bin/closing_bench" ]; then
  strace -f -o "$work/closing" "$build/bin/closing_bench" --close "$work/base" "$n"
  count "$n" employee "$work/closing"
fi
if [ -x "$build/bin/list_model_bench" ]; then
  # The window's own thread: Qt's helper threads touch no file of the base.
  strace -o "$work/list" "$build/bin/list_model_bench" --open-list "$work/base" > /dev/null \
    2> "$work/list.err" || { cat "$work/list.err" >&2; exit 1; }
  count 1 window "$work/list"
  count 1 window "$work/list" "$work/base"
fi
