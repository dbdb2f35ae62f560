#!/usr/bin/env bash
# Counts the system calls of the month's calculation per employee, each pass apart, by tracing
# payroll_bench between the marks it leaves around the passes.
#   bench/payroll/count_syscalls.sh BUILD_DIR [N]      (N employees, 1,000 unless given)
set -euo pipefail
build=${1:?build folder}
n=${2:-1000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
"$build/bin/payroll_bench" --generate "$work/base" "$n" > /dev/null
strace -f -o "$work/trace" "$build/bin/payroll_bench" --calculate "$work/base"
awk -v n="$n" '
  /access\("payroll_bench: .* begins"/ { pass = $0; sub(/.*payroll_bench: /, "", pass); sub(/ begins.*/, "", pass); counting = 1; count = 0; delete kinds; next }
  /access\("payroll_bench: .* ends"/ {
    counting = 0
    printf "%s: %d system calls, %.1f per employee (", pass, count, count / n
    sep = ""
    for (k in kinds) if (kinds[k] / n >= 0.05) { printf "%s%s %.1f", sep, k, kinds[k] / n; sep = ", " }
    print ")"
    next
  }
  counting {
    line = $0; sub(/^[0-9]+ +/, "", line)
    if (line ~ /^[a-z_0-9]+\(/) { name = line; sub(/\(.*/, "", name); kinds[name]++; count++ }
  }' "$work/trace"
