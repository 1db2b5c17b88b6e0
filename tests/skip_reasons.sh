#!/usr/bin/env bash
# Each skipped test with the reason it gave (GoogleTest's GTEST_SKIP() message), from the
# result files that the tests of one ctest run wrote; ctest runs this after its tests.
#   tests/skip_reasons.sh <folder of GoogleTest XML results>
folder=${1:?usage: tests/skip_reasons.sh <folder of GoogleTest XML results>}
shopt -s nullglob
files=("$folder"/*.xml)
[ ${#files[@]} -gt 0 ] || exit 0
# A skipped test: <testcase name=... classname=...> and then <skipped message="<file>:<line>
# &#x0A;<the reason>">.
awk '
  function attribute(line, key) {
    if (!match(line, " " key "=\"[^\"]*\"")) return ""
    return substr(line, RSTART + length(key) + 3, RLENGTH - length(key) - 4)
  }
  function text(s) {
    gsub(/&#x0A;/, " ", s); gsub(/&quot;/, "\"", s); gsub(/&apos;/, "\047", s)
    gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&amp;/, "\\&", s)
    return s
  }
  /<testcase / { name = attribute($0, "classname") "." attribute($0, "name") }
  /<skipped / {
    why = text(attribute($0, "message"))
    sub(/^[^ ]*:[0-9]+ /, "", why)
    if (!shown++) print "\nWhy they were skipped:"
    printf "\t%s: %s\n", name, why == "" ? "(it gave no reason)" : why
  }' "${files[@]}"
exit 0
