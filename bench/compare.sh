#!/bin/bash
# Whole-file conversions measured in one run, on the same generated files (French-like and
# Cyrillic text):
#   orv-convert (the engine, down the road of a batch file) against uconv and iconv, against
#   icu-loop (a plain ucnv_convertEx loop over 64 KiB chunks, the baseline of what ICU alone
#   costs), and against perl -pe for search/replace rules; then a 1 GB file, for the memory.
# Prints, for each case, the wall time and peak memory of every tool and the speed ratio
# (other tool's time / orv-convert's time: above 1, orv-convert is faster), then checks
# that the outputs agree.
#
# Usage: bench/compare.sh [BUILD_DIR] [SIZE_MB] [RULES_MB] [RULE_COUNT] [WORK_DIR] [BIG_MB]
#   defaults: build 100 10 1000 (a fresh temporary folder) 1024; RULES_MB 0 leaves the rules
#   out (perl -pe takes minutes), BIG_MB 0 the big file (made of whole copies of the first).
# The figures in the README come from a folder on tmpfs (/dev/shm), where the disk is no part
# of the times.
set -euo pipefail

build=${1:-build}
size_mb=${2:-100}
rules_mb=${3:-10}
rule_count=${4:-1000}
work=${5:-$(mktemp -d)}
big_mb=${6:-1024}
orv="$build/bench/orv-convert"
icu="$build/bench/icu-loop"
[ -x "$orv" ] || { echo "orv-convert not found under $build/bench" >&2; exit 2; }
[ -x "$icu" ] || { echo "icu-loop not found under $build/bench" >&2; exit 2; }
for tool in uconv iconv perl /usr/bin/time cmp; do
  command -v "$tool" >/dev/null || { echo "$tool not found" >&2; exit 2; }
done
mkdir -p "$work"
trap 'rm -f "$work"/*.txt "$work"/*.out "$work"/*.tsv "$work"/*.pl "$work"/time.log' EXIT

# ---- Generated files ----------------------------------------------------------------------
# The words of the generated text and of the rules.
export ORV_WORDS="le la les de des du un une et en dans pour que qui sur avec par plus pas ce cette
  il elle ils nous vous on se sa son ses leur mais ou donc car ne au aux tout tous
  fichier texte ligne encodage conversion page mot chose temps jour monde vie main
  homme femme enfant pays ville maison porte table livre lettre nom point part fois
  grand petit bon beau nouveau premier dernier long autre seul jeune vieux blanc noir
  faire dire voir savoir pouvoir vouloir venir prendre donner parler trouver passer
  été déjà où très après même être année français garçon Noël naïve œuvre"
# Russian words, for Cyrillic text: two-byte characters in UTF-8 between spaces and line ends.
export ORV_WORDS_CYR="и в не на я быть он с что а по это она этот к но они мы как из у который то за
  свой весь год от так о для ты же все тот мочь вы человек такой его сказать только или ещё бы
  себя один уже до время если сам когда другой вот говорить наш мой знать стать при чтобы дело
  жизнь кто первый очень два день её новый рука даже во со раз где там под можно ну какой после
  их работа без самый потом надо хотеть ли слово идти большой должен место иметь ничто файл
  текст строка кодировка преобразование страница"
# French-like prose, lines of about 70 characters, LF endings; about 3 % of the bytes are
# not ASCII (accented letters, œ), as in real French text. gen_cyrillic: the same with the
# Russian words (about 46 % of the characters, 85 % of the bytes, are not ASCII).
gen_latin() {  # bytes of UTF-8 text
  ORV_GEN_WORDS=$ORV_WORDS gen_words "$1"
}
gen_cyrillic() {  # bytes of UTF-8 text
  ORV_GEN_WORDS=$ORV_WORDS_CYR gen_words "$1"
}
gen_words() {
  perl -CO -e '
    use utf8;
    my $ws = $ENV{ORV_GEN_WORDS}; utf8::decode($ws); my @w = split " ", $ws;
    my ($n, $len, $line) = (shift, 0, "");
    srand(11);
    while ($len < $n) {
      $line .= $w[int(rand(@w))] . " ";
      if (length($line) > 68) { $line =~ s/ $/\n/; print $line; utf8::encode(my $b = $line); $len += length($b); $line = ""; }
    }' "$1"
}

echo "Generating files in $work ..."
gen_latin $((size_mb * 1024 * 1024)) > "$work/latin-utf8.txt"
iconv -f UTF-8 -t WINDOWS-1252 "$work/latin-utf8.txt" > "$work/latin-1252.txt"
# The same text with one invalid byte (0xFF) every 1,000 bytes.
perl -e 'local $/ = \1000; while (<STDIN>) { substr($_, -1, 1) = "\xFF" if length($_) == 1000; print }' \
  < "$work/latin-utf8.txt" > "$work/latin-utf8-bad.txt"
gen_cyrillic $((size_mb * 1024 * 1024)) > "$work/cyrillic-utf8.txt"
iconv -f UTF-8 -t UTF-16LE "$work/cyrillic-utf8.txt" > "$work/cyrillic-utf16le.txt"
[ "$rules_mb" -eq 0 ] || gen_latin $((rules_mb * 1024 * 1024)) > "$work/rules-in.txt"
# Rules, as a user writes them: a word of the text (four letters or more), in any letter
# case, replaced by a spelling with digits, which no other rule searches; every third rule
# searches two words run together, mostly absent from the text.
perl -CO -e '
  use utf8;
  my $ws = $ENV{ORV_WORDS}; utf8::decode($ws); my @w = grep { length($_) >= 4 } split " ", $ws;
  srand(5);
  for my $i (1 .. shift) {
    my $s = $w[int(rand(@w))];
    $s = $s . $w[int(rand(@w))] if $i % 3 == 0;
    $s = uc($s) if $i % 2;
    (my $r = lc $s) =~ tr/aeio/4310/;
    print "$s\t$r\n";
  }' "$rule_count" > "$work/rules.tsv"
perl -CS -ne 'chomp; my ($s, $r) = split /\t/; print "s/\\Q$s\\E/$r/gi;\n"' < "$work/rules.tsv" \
  | { echo 'use utf8;'; cat; } > "$work/rules.pl"

# ---- Measuring --------------------------------------------------------------------------------
# cmd NAME COMMAND: a shell command to measure under NAME. measure NAME...: runs the commands
# in turns, $RUNS rounds (default 5), and keeps for each the best wall time in seconds in
# T[NAME] and the largest peak memory (MB) in M[NAME]. Turns and best times keep the figures
# steady on a busy machine, and the first run of a tool, which also pays for memory the
# system has not handed out before (dear on a virtual machine), does not count.
declare -A C T M
cmd() { C[$1]=$2; unset "T[$1]"; M[$1]=0; }
measure() {
  local name t kb
  for _ in $(seq "${RUNS:-5}"); do
    for name in "$@"; do
      sync
      if ! /usr/bin/time -f "%e %M" -o "$work/time.log" bash -c "${C[$name]}" > /dev/null; then
        echo "  $name failed: ${C[$name]}" >&2
        exit 1
      fi
      read -r t kb < <(tail -n 1 "$work/time.log")
      T[$name]=$(awk -v a="$t" -v b="${T[$name]:-}" 'BEGIN { print (b == "" || a < b) ? a : b }')
      if [ $((kb / 1024)) -gt "${M[$name]}" ]; then M[$name]=$((kb / 1024)); fi
    done
  done
}
ratio() { awk -v a="${T[$1]}" -v b="${T[$2]}" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
line() { printf '  %-34s %8s s %7s MB\n' "$1" "${T[$2]}" "${M[$2]}"; }
same() { cmp -s "$1" "$2" && echo "  outputs agree" || echo "  OUTPUTS DIFFER: $1 $2"; }
times_file() { awk -v m="${M[$1]}" -v s="$2" 'BEGIN { printf "%.1f", m * 1048576 / s }'; }

in=$(stat -c %s "$work/latin-utf8.txt")
echo
echo "1. UTF-8 to windows-1252, $((in / 1048576)) MB"
cmd orv "'$orv' --from UTF8 --to WindowsANSI '$work/latin-utf8.txt' '$work/1.orv.out'"
cmd uconv "uconv -f utf-8 -t windows-1252 '$work/latin-utf8.txt' > '$work/1.uconv.out'"
cmd iconv "iconv -f UTF-8 -t WINDOWS-1252 '$work/latin-utf8.txt' > '$work/1.iconv.out'"
cmd icu "'$icu' UTF-8 windows-1252 '$work/latin-utf8.txt' '$work/1.icu.out'"
measure orv uconv iconv icu
line orv-convert orv; line uconv uconv; line iconv iconv; line "icu-loop (plain ICU, 64 KiB)" icu
echo "  speed vs uconv x$(ratio uconv orv), vs iconv x$(ratio iconv orv), vs the plain ICU loop x$(ratio icu orv) (target 0.85); memory $(times_file orv "$in") x the file"
same "$work/1.orv.out" "$work/1.uconv.out"
same "$work/1.orv.out" "$work/1.icu.out"

in=$(stat -c %s "$work/latin-1252.txt")
echo
echo "2. windows-1252 to UTF-8, $((in / 1048576)) MB"
cmd orv "'$orv' --from WindowsANSI --to UTF8 '$work/latin-1252.txt' '$work/2.orv.out'"
cmd uconv "uconv -f windows-1252 -t utf-8 '$work/latin-1252.txt' > '$work/2.uconv.out'"
cmd iconv "iconv -f WINDOWS-1252 -t UTF-8 '$work/latin-1252.txt' > '$work/2.iconv.out'"
cmd icu "'$icu' windows-1252 UTF-8 '$work/latin-1252.txt' '$work/2.icu.out'"
measure orv uconv iconv icu
line orv-convert orv; line uconv uconv; line iconv iconv; line "icu-loop (plain ICU, 64 KiB)" icu
echo "  speed vs uconv x$(ratio uconv orv), vs iconv x$(ratio iconv orv), vs the plain ICU loop x$(ratio icu orv); memory $(times_file orv "$in") x the file"
same "$work/2.orv.out" "$work/2.uconv.out"

echo
echo "3. windows-1252 to UTF-8 with CR LF endings (uconv and iconv alone leave the endings; sed adds the CR)"
cmd orv "'$orv' --from WindowsANSI --to UTF8 --eol crlf '$work/latin-1252.txt' '$work/3.orv.out'"
cmd uconv "uconv -f windows-1252 -t utf-8 '$work/latin-1252.txt' > '$work/3.uconv.out'"
cmd iconv "iconv -f WINDOWS-1252 -t UTF-8 '$work/latin-1252.txt' > '$work/3.iconv.out'"
cmd sed "uconv -f windows-1252 -t utf-8 '$work/latin-1252.txt' | sed 's/\$/\\r/' > '$work/3.sed.out'"
measure orv uconv iconv sed
line orv-convert orv; line "uconv (endings left)" uconv; line "iconv (endings left)" iconv; line "uconv | sed" sed
echo "  speed vs uconv x$(ratio uconv orv), vs iconv x$(ratio iconv orv), vs uconv | sed x$(ratio sed orv); memory $(times_file orv "$in") x the file"
same "$work/3.orv.out" "$work/3.sed.out"

in=$(stat -c %s "$work/latin-utf8-bad.txt")
echo
echo "4. Cleaning: UTF-8 with an invalid byte every 1,000 bytes, to windows-1252 (--force)"
cmd valid "'$orv' --from UTF8 --to WindowsANSI '$work/latin-utf8.txt' '$work/4.valid.out'"
cmd orv "'$orv' --force --from UTF8 --to WindowsANSI '$work/latin-utf8-bad.txt' '$work/4.orv.out'"
cmd uconv "uconv --from-callback skip -f utf-8 -t windows-1252 '$work/latin-utf8-bad.txt' > '$work/4.uconv.out'"
measure valid orv uconv
line "orv-convert, valid file" valid; line "orv-convert, cleaning" orv; line "uconv, skipping" uconv
echo "  cleaning costs x$(ratio orv valid) the valid conversion; speed vs uconv x$(ratio uconv orv); memory $(times_file orv "$in") x the file"
same "$work/4.orv.out" "$work/4.uconv.out"

in=$(stat -c %s "$work/cyrillic-utf8.txt")
echo
echo "5. Cyrillic text, UTF-8 to KOI8-R, $((in / 1048576)) MB"
cmd orv "'$orv' --from UTF8 --to KOI8_R '$work/cyrillic-utf8.txt' '$work/5.orv.out'"
cmd uconv "uconv -f utf-8 -t koi8-r '$work/cyrillic-utf8.txt' > '$work/5.uconv.out'"
cmd iconv "iconv -f UTF-8 -t KOI8-R '$work/cyrillic-utf8.txt' > '$work/5.iconv.out'"
cmd icu "'$icu' UTF-8 KOI8-R '$work/cyrillic-utf8.txt' '$work/5.icu.out'"
measure orv uconv iconv icu
line orv-convert orv; line uconv uconv; line iconv iconv; line "icu-loop (plain ICU, 64 KiB)" icu
echo "  speed vs uconv x$(ratio uconv orv), vs iconv x$(ratio iconv orv), vs the plain ICU loop x$(ratio icu orv) (target 1); memory $(times_file orv "$in") x the file"
same "$work/5.orv.out" "$work/5.uconv.out"
same "$work/5.orv.out" "$work/5.icu.out"

in=$(stat -c %s "$work/cyrillic-utf16le.txt")
echo
echo "6. UTF-16LE to UTF-8, the same Cyrillic text, $((in / 1048576)) MB"
cmd orv "'$orv' --from UTF16LE --to UTF8 '$work/cyrillic-utf16le.txt' '$work/6.orv.out'"
cmd uconv "uconv -f utf-16le -t utf-8 '$work/cyrillic-utf16le.txt' > '$work/6.uconv.out'"
cmd iconv "iconv -f UTF-16LE -t UTF-8 '$work/cyrillic-utf16le.txt' > '$work/6.iconv.out'"
cmd icu "'$icu' UTF-16LE UTF-8 '$work/cyrillic-utf16le.txt' '$work/6.icu.out'"
measure orv uconv iconv icu
line orv-convert orv; line uconv uconv; line iconv iconv; line "icu-loop (plain ICU, 64 KiB)" icu
echo "  speed vs uconv x$(ratio uconv orv), vs iconv x$(ratio iconv orv), vs the plain ICU loop x$(ratio icu orv) (target 1); memory $(times_file orv "$in") x the file"
same "$work/6.orv.out" "$work/cyrillic-utf8.txt"
same "$work/6.orv.out" "$work/6.icu.out"

in=$(stat -c %s "$work/latin-utf8.txt")
echo
echo "7. UTF-8 to UTF-16LE, the French text, $((in / 1048576)) MB"
cmd orv "'$orv' --from UTF8 --to UTF16LE '$work/latin-utf8.txt' '$work/7.orv.out'"
cmd uconv "uconv -f utf-8 -t utf-16le '$work/latin-utf8.txt' > '$work/7.uconv.out'"
cmd iconv "iconv -f UTF-8 -t UTF-16LE '$work/latin-utf8.txt' > '$work/7.iconv.out'"
cmd icu "'$icu' UTF-8 UTF-16LE '$work/latin-utf8.txt' '$work/7.icu.out'"
measure orv uconv iconv icu
line orv-convert orv; line uconv uconv; line iconv iconv; line "icu-loop (plain ICU, 64 KiB)" icu
echo "  speed vs uconv x$(ratio uconv orv), vs iconv x$(ratio iconv orv), vs the plain ICU loop x$(ratio icu orv) (target 1); memory $(times_file orv "$in") x the file"
same "$work/7.orv.out" "$work/7.uconv.out"
same "$work/7.orv.out" "$work/7.icu.out"
rm -f "$work"/7.*.out  # twice the text each: room for the big file

if [ "$rules_mb" -gt 0 ]; then
in=$(stat -c %s "$work/rules-in.txt")
echo
echo "8. $rule_count case-insensitive rules on $((in / 1048576)) MB of UTF-8"
cmd orv "'$orv' --from UTF8 --to UTF8 --rules '$work/rules.tsv' '$work/rules-in.txt' '$work/8.orv.out'"
cmd perl "perl -CSD -p '$work/rules.pl' '$work/rules-in.txt' > '$work/8.perl.out'"
measure orv
RUNS=1 measure perl  # minutes: once
line orv-convert orv; line "perl -pe" perl
echo "  speed vs perl x$(ratio perl orv)"
same "$work/8.orv.out" "$work/8.perl.out"
fi

[ "$big_mb" -gt 0 ] || exit 0
# The 100 MB file over and over: the text need not be new, only long.
rm -f "$work"/*.out "$work"/rules-in.txt "$work"/latin-1252.txt "$work"/latin-utf8-bad.txt "$work"/cyrillic-*.txt
copies=$(((big_mb + size_mb / 2) / size_mb)); [ "$copies" -gt 0 ] || copies=1
for _ in $(seq "$copies"); do cat "$work/latin-utf8.txt"; done > "$work/big-utf8.txt"
in=$(stat -c %s "$work/big-utf8.txt")
echo
echo "9. UTF-8 to windows-1252, $((in / 1048576)) MB: the memory stays the same whatever the size"
cmd orv "'$orv' --from UTF8 --to WindowsANSI '$work/big-utf8.txt' '$work/9.orv.out'"
cmd uconv "uconv -f utf-8 -t windows-1252 '$work/big-utf8.txt' > '$work/9.uconv.out'"
cmd iconv "iconv -f UTF-8 -t WINDOWS-1252 '$work/big-utf8.txt' > '$work/9.iconv.out'"
cmd icu "'$icu' UTF-8 windows-1252 '$work/big-utf8.txt' '$work/9.icu.out'"
RUNS=${BIG_RUNS:-2} measure orv uconv iconv icu
line orv-convert orv; line uconv uconv; line iconv iconv; line "icu-loop (plain ICU, 64 KiB)" icu
echo "  speed vs uconv x$(ratio uconv orv), vs iconv x$(ratio iconv orv), vs the plain ICU loop x$(ratio icu orv); peak memory ${M[orv]} MB (target 64 MB)"
same "$work/9.orv.out" "$work/9.icu.out"
