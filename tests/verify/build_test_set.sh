#!/usr/bin/env bash
# Builds a test set for the airing check with Debian's tools: spots (espeak-ng Spanish speech over music
# beds made with sox), an air-logger archive whose recordings went through a broadcast chain (ffmpeg:
# level, multiband compression, EQ, 15 kHz low-pass, resampling, light noise, AAC 64 kbps mono, its
# index first as an air logger that rewrites it every minute leaves it), and a
# manifest of the cases with what the check should find.
#
#   build_test_set.sh OUT_FOLDER CASES [SEED [SPOT_SECONDS [day HOURS]]]
#
# With "day" it builds a day of airings instead (for the speed benchmark): CASES airings of 18 spots in
# HOURS hour-long recordings, in breaks of four spots one minute apart; every airing is of kind aired,
# logged where it starts (true offset 0 within the few hundredths of a second the joins of the minutes
# move it). The minutes are made once through the broadcast chain and joined into hours without
# re-encoding, so that a day builds in minutes.
#
# OUT_FOLDER/spots/*.wav       the references, as the automation plays them
# OUT_FOLDER/grabaciones/      the archive: "YYYY MM"/Grabex_YYYYMMDD_HHNNSS.m4a
# OUT_FOLDER/manifest.tsv      one case a line, tab-separated:
#   case kind reference logged_moment duration expected true_offset aired_fraction other_version tempo
# kinds: aired (at logged + offset, -5..+8 s), hour (the window crosses the hour: two recordings),
# midnight (crosses midnight and the month), partial (cut off after a part), silence, other (other program
# at the logged time), twin (another spot with the same bed and voice), cutdown (a shorter version of the
# spot: the aired audio is the first part of its script read again, not the reference's own audio),
# norecording (no recording for that hour); from the 17th case on also compressed (aired 2-4 % faster,
# tempo in the last column), masked (talk over its first 3-5 s), wrongversion (the other version of the
# campaign aired: same bed and words but for a last sentence of 4.5 s, other_version), rightversion (the
# reference's own version aired, the other one in other_version), truncated (the recording's file is
# cut off 10 s after the spot: its index lists packets it no longer holds) and damaged (garbage instead
# of the recording's audio from 5 s after the spot on). Fields without a value hold "-".
set -euo pipefail
out=${1:?output folder}
cases=${2:?number of cases}
RANDOM=${3:-18}
spotSeconds=${4:-20}

mkdir -p "$out"
out=$(cd "$out" && pwd)
work="$out/work"
rm -rf "$work" "$out/spots" "$out/grabaciones"
mkdir -p "$work" "$out/spots" "$out/grabaciones"
rate=22050

# Music: a pool of plucked chords, half a second each; a bed is a random walk over them.
notes=(A2 C3 D3 E3 G3 A3 C4 D4 E4 G4 A4 C5)
for i in $(seq 0 15); do
  sox -n -r $rate -c 3 "$work/chord$i.wav" synth 0.5 \
    pluck "${notes[$((RANDOM % 4))]}" pluck "${notes[$((4 + RANDOM % 4))]}" pluck "${notes[$((8 + RANDOM % 4))]}" \
    fade 0 0.5 0.05
done
make_bed() {  # make_bed FILE SECONDS
  local parts=()
  for _ in $(seq 1 $((2 * $2 + 2))); do parts+=("$work/chord$((RANDOM % 16)).wav"); done
  sox "${parts[@]}" -c 1 "$1" trim 0 "$2" gain -n -18
}

words1=(Mueblerías Ferretería Farmacia Zapatería Panadería Óptica Librería Mercería Tortillería Papelería)
words2=(López Hidalgo Morelos Guadalupe "La Estrella" "El Sol" Juárez Reforma Aurora Victoria)
words3=(muebles herramientas medicinas zapatos pasteles lentes libros telas tortillas cuadernos)
words4=(lunes martes miércoles jueves viernes sábado domingo)
script() {  # a spot's text from a number
  local n=$1
  echo "¡Atención! ${words1[$((n % 10))]} ${words2[$(((n / 10) % 10))]} tiene los mejores ${words3[$(((n / 3) % 10))]} \
de la ciudad. Este ${words4[$((n % 7))]} llévese dos por el precio de uno. Estamos en la calle $((n * 7 % 90 + 3)) \
número $((n * 13 % 900 + 100)). Precios desde $((n * 37 % 500 + 20)) pesos. Llame al $((n * 4111 % 9000 + 1000)) \
$((n * 733 % 9000 + 1000)). ${words1[$(((n + 3) % 10))]} ${words2[$(((n + 7) % 10))]}, siempre cerca de usted."
}
voices=(es-419 es es-419+m3 es+f2 es-419+f4)
make_spot() {  # make_spot FILE NUMBER VOICE BED SECONDS [WORDS]: speech over a bed, exactly SECONDS long
  local text; text=$(script "$2")
  [ $# -ge 6 ] && text=$(echo "$text" | cut -d' ' -f1-"$6")
  espeak-ng -v "$3" -s 170 -w "$work/voz.wav" "$text"
  sox "$work/voz.wav" -r $rate -c 1 "$work/voz2.wav" pad 0.4 0 gain -n -3
  sox -m "$work/voz2.wav" "$4" "$1" trim 0 "$5" gain -n -1
  local got; got=$(soxi -D "$1")
  if [ "$(echo "$got < $5" | bc)" = 1 ]; then sox "$1" "$work/pad.wav" pad 0 "$(echo "$5 - $got" | bc)"; mv "$work/pad.wav" "$1"; fi
}

# Other program: talk in other voices over other beds, and songs, long enough for every case.
progSeconds=$((cases * 4 + 400))
parts=()
k=0
total=0
while [ $total -lt $progSeconds ]; do
  make_bed "$work/pbed$k.wav" 25
  espeak-ng -v "${voices[$((k % 5))]}" -s 150 -w "$work/ptalk.wav" \
    "Buenas tardes, son las $((k % 12 + 1)) con $((k * 7 % 60)) minutos. Seguimos con la música de siempre \
y las noticias del tráfico en la ciudad. El clima para hoy: $((k % 15 + 15)) grados y cielo despejado."
  sox -m "$work/ptalk.wav" "$work/pbed$k.wav" -r $rate -c 1 "$work/prog$k.wav" trim 0 25
  parts+=("$work/prog$k.wav")
  make_bed "$work/psong$k.wav" 20
  parts+=("$work/psong$k.wav")
  k=$((k + 1)); total=$((total + 45))
done
sox "${parts[@]}" "$work/programa.wav"

# The broadcast chain, a little different on every recording.
chain() {  # chain IN OUT_M4A START_SECONDS LENGTH_SECONDS [RATE]
  local rates=(44100 48000 32000 44100)
  local eq_bass=$((RANDOM % 9 - 3)) eq_treble=$((RANDOM % 9 - 5)) gain=$((RANDOM % 13 - 6))
  local noise; noise=$(echo "scale=4; 0.002 + $((RANDOM % 6)) / 1000" | bc)
  ffmpeg -nostdin -hide_banner -loglevel error -y -ss "$3" -t "$4" -i "$1" \
    -f lavfi -t "$4" -i "anoisesrc=c=pink:r=44100:a=$noise:seed=$RANDOM" -filter_complex \
    "[0:a]aresample=44100,volume=${gain}dB,mcompand,acompressor=threshold=-18dB:ratio=4:attack=5:release=120,\
equalizer=f=120:t=q:w=1:g=$eq_bass,equalizer=f=3500:t=q:w=1:g=$eq_treble,lowpass=f=15000[p];\
[p][1:a]amix=inputs=2:normalize=0,aresample=${5:-${rates[$((RANDOM % 4))]}}[o]" \
    -map "[o]" -ac 1 -c:a aac -b:a 64k -movflags +faststart "$2"
}

# On air: the program with the aired audio laid over it from second AT (the program is ducked there).
on_air() {  # on_air OUT_WAV PROGRAM_START LENGTH AIRED_WAV AT
  sox "$work/programa.wav" "$work/slice.wav" trim "$2" "$3"
  if [ -n "$4" ]; then
    local d; d=$(soxi -D "$4")
    local before=$5 after; after=$(echo "$3 - $5 - $d" | bc)
    sox "$work/slice.wav" "$work/a.wav" trim 0 "$before"
    sox "$work/slice.wav" "$work/c.wav" trim "$(echo "$before + $d" | bc)" "$after"
    sox "$work/a.wav" "$4" "$work/c.wav" "$1"
  else
    cp "$work/slice.wav" "$1"
  fi
}

recording_name() {  # recording_name EPOCH -> path below grabaciones
  echo "$(date -u -d "@$1" '+%Y %m')/Grabex_$(date -u -d "@$1" '+%Y%m%d_%H%M%S').m4a"
}

if [ "${5:-}" = day ]; then
  hours=${6:?hours}
  printf 'case\tkind\treference\tlogged\tduration\texpected\ttrue_offset\taired_fraction\tother_version\ttempo\n' \
    > "$out/manifest.tsv"
  spots=$(( cases < 18 ? cases : 18 ))
  for k in $(seq 0 $((spots - 1))); do
    make_bed "$work/bed.wav" "$spotSeconds"
    make_spot "$out/spots/spot$k.wav" "$k" "${voices[$((k % 5))]}" "$work/bed.wav" "$spotSeconds"
  done
  # Minutes with a spot (spot k at second at_k) and minutes of program alone.
  withSpot=$(( cases < 40 ? cases : 40 )); alone=$(( cases < 20 ? 4 : 20 ))
  at=()
  for c in $(seq 0 $((withSpot + alone - 1))); do
    if [ "$c" -lt "$withSpot" ]; then
      at[c]=$((2 + RANDOM % (58 - spotSeconds)))
      on_air "$work/air.wav" $((c * 13)) 60 "$out/spots/spot$((c % spots)).wav" "${at[c]}"
    else
      on_air "$work/air.wav" $((c * 13)) 60 "" 0
    fi
    chain "$work/air.wav" "$work/minute$c.m4a" 0 60 44100  # one rate: the minutes are joined
  done
  base=$(date -u -d '2026-03-02 00:00:00' +%s)
  aired=0
  for h in $(seq 0 $((hours - 1))); do
    perHour=$(( (cases - aired) / (hours - h) ))
    : > "$work/hour.list"
    first=$(( perHour - perHour / 2 )); second=$(( perHour / 2 ))  # breaks at minutes 10 and 40
    for m in $(seq 0 59); do
      if { [ "$m" -ge 10 ] && [ "$m" -lt $(( 10 + first )) ]; } || { [ "$m" -ge 40 ] && [ "$m" -lt $(( 40 + second )) ]; }; then
        c=$(( (aired + h) % withSpot ))
        echo "file '$work/minute$c.m4a'" >> "$work/hour.list"
        logged=$((base + h * 3600 + m * 60 + at[c]))
        printf '%s\taired\tspots/spot%s.wav\t%s\t%s\tverified\t0\t1\t-\t-\n' "$aired" "$((c % spots))" \
          "$(date -u -d "@$logged" '+%Y-%m-%d %H:%M:%S')" "$spotSeconds" >> "$out/manifest.tsv"
        aired=$((aired + 1))
      else
        echo "file '$work/minute$((withSpot + m % alone)).m4a'" >> "$work/hour.list"
      fi
    done
    name=$(recording_name $((base + h * 3600))); mkdir -p "$out/grabaciones/$(dirname "$name")"
    ffmpeg -nostdin -v error -y -f concat -safe 0 -i "$work/hour.list" -c copy "$out/grabaciones/$name"
  done
  rm -rf "$work"
  exit 0
fi

kinds=(aired aired aired aired aired hour partial partial silence other twin cutdown aired norecording aired partial
  compressed masked wrongversion rightversion truncated compressed damaged masked)

# Two versions of one campaign: the same bed and words, but for the last sentence (4.5 s).
make_version() {  # make_version FILE NUMBER VOICE BED SECONDS SENTENCE
  local body; body=$(echo "$5 - 4.5" | bc)
  espeak-ng -v "$3" -s 170 -w "$work/voz.wav" "$(script "$2")"
  sox "$work/voz.wav" -r $rate -c 1 "$work/body.wav" pad 0.4 0 trim 0 "$body" gain -n -3
  espeak-ng -v "$3" -s 170 -w "$work/frase.wav" "$6"
  sox "$work/frase.wav" -r $rate -c 1 "$work/tail.wav" pad 0.2 4.5 trim 0 4.5 gain -n -3
  sox "$work/body.wav" "$work/tail.wav" "$work/vozv.wav"
  sox -m "$work/vozv.wav" "$4" "$1" trim 0 "$5" gain -n -1
}
base=$(date -u -d '2026-01-05 00:00:00' +%s)
printf 'case\tkind\treference\tlogged\tduration\texpected\ttrue_offset\taired_fraction\tother_version\ttempo\n' \
  > "$out/manifest.tsv"
progAt=0
for i in $(seq 0 $((cases - 1))); do
  kind=${kinds[$((i % ${#kinds[@]}))]}
  [ "$i" -eq 14 ] && kind=midnight
  voice=${voices[$((i % 5))]}
  bedfile="$work/bed$i.wav"
  make_bed "$bedfile" "$spotSeconds"
  ref="$out/spots/spot$i.wav"
  make_spot "$ref" "$i" "$voice" "$bedfile" "$spotSeconds"
  offset=$(echo "scale=3; ($((RANDOM % 1301)) - 500) / 100" | bc)
  fraction=1
  aired="$ref"
  expected=verified
  other=-
  tempo=-
  case $kind in
    partial)
      fraction=$(echo "scale=2; (30 + $((RANDOM % 51))) / 100" | bc)
      sox "$ref" "$work/cut.wav" trim 0 "$(echo "$spotSeconds * $fraction" | bc)"
      aired="$work/cut.wav"; expected=partial ;;
    silence)
      sox -n -r $rate -c 1 "$work/sil.wav" trim 0 "$spotSeconds"; aired="$work/sil.wav"; expected=not_found ;;
    other) aired=""; expected=not_found ;;
    twin)
      make_spot "$work/twin.wav" $((i + 1000)) "$voice" "$bedfile" "$spotSeconds"; aired="$work/twin.wav"; expected=not_found ;;
    cutdown)
      make_spot "$work/short.wav" "$i" "$voice" "$bedfile" $((spotSeconds * 2 / 3)) 12
      aired="$work/short.wav"; expected=not_verified ;;
    norecording) expected=no_recording ;;
    compressed)
      tempo=$(echo "scale=3; (1020 + $((RANDOM % 21))) / 1000" | bc)
      ffmpeg -nostdin -v error -y -i "$ref" -af "atempo=$tempo" "$work/fast.wav"; aired="$work/fast.wav" ;;
    masked)
      espeak-ng -v "${voices[$(((i + 2) % 5))]}" -s 160 -w "$work/talk.wav" \
        "Y ahora unos mensajes, no se vaya que enseguida volvemos con más música para usted."
      sox "$work/talk.wav" -r $rate -c 1 "$work/talk2.wav" trim 0 "$((3 + RANDOM % 3))" gain -n 0
      sox -m -v 0.6 "$ref" "$work/talk2.wav" "$work/masked.wav"; aired="$work/masked.wav" ;;
    wrongversion | rightversion)
      make_version "$ref" "$i" "$voice" "$bedfile" "$spotSeconds" "Oferta válida hasta el domingo en todas las tiendas."
      other="spots/spot${i}b.wav"
      make_version "$out/$other" "$i" "$voice" "$bedfile" "$spotSeconds" "Ahora también a domicilio, llame hoy mismo."
      if [ "$kind" = wrongversion ]; then aired="$out/$other"; expected=not_verified; fi ;;
  esac
  [ "$kind" = midnight ] && hourStart=$(date -u -d '2026-01-31 23:00:00' +%s) || hourStart=$((base + i * 3600 * 5))
  if [ "$kind" = hour ] || [ "$kind" = midnight ]; then
    logged=$((hourStart + 3600 - 15))
    fileStart=$((hourStart + 3600 - 120))
  else
    logged=$((hourStart + 600))
    fileStart=$((hourStart + 540))
  fi
  length=$((spotSeconds + 150))
  at=$(echo "$logged - $fileStart + $offset" | bc)
  on_air "$work/air.wav" "$progAt" "$length" "$aired" "$at"
  progAt=$(( (progAt + 97) % (progSeconds - length - 10) ))
  if [ "$kind" = norecording ]; then
    # The archive holds that day's month folder with another hour only.
    name=$(recording_name $((fileStart - 7200)))
    mkdir -p "$out/grabaciones/$(dirname "$name")"
    chain "$work/air.wav" "$out/grabaciones/$name" 0 "$length"
  elif [ "$kind" = hour ] || [ "$kind" = midnight ]; then
    first=$((hourStart + 3600 - fileStart))
    name=$(recording_name "$fileStart"); mkdir -p "$out/grabaciones/$(dirname "$name")"
    chain "$work/air.wav" "$out/grabaciones/$name" 0 "$first"
    name=$(recording_name $((hourStart + 3600))); mkdir -p "$out/grabaciones/$(dirname "$name")"
    chain "$work/air.wav" "$out/grabaciones/$name" "$first" $((length - first))
  else
    name=$(recording_name "$fileStart"); mkdir -p "$out/grabaciones/$(dirname "$name")"
    chain "$work/air.wav" "$out/grabaciones/$name" 0 "$length"
  fi
  if [ "$kind" = truncated ] || [ "$kind" = damaged ]; then
    # The byte where the packets of that moment start: the file is cut there, or garbage written from there.
    [ "$kind" = truncated ] && at_s=$(echo "$at + $spotSeconds + 10" | bc) || at_s=$(echo "$at + $spotSeconds + 5" | bc)
    ffprobe -v error -select_streams a -show_entries packet=pts_time,pos -of csv=p=0 "$out/grabaciones/$name" \
      > "$work/packets.csv"
    pos=$(awk -F, -v t="$at_s" '$1 != "" && $1 >= t { print $2; exit }' "$work/packets.csv")
    if [ "$kind" = truncated ]; then
      truncate -s "$((pos + 100))" "$out/grabaciones/$name"
    else
      size=$(stat -c %s "$out/grabaciones/$name")
      head -c "$((size - pos))" /dev/urandom | dd of="$out/grabaciones/$name" bs=4096 oflag=seek_bytes seek="$pos" \
        conv=notrunc status=none
    fi
  fi
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$i" "$kind" "spots/spot$i.wav" \
    "$(date -u -d "@$logged" '+%Y-%m-%d %H:%M:%S')" "$spotSeconds" "$expected" "$offset" "$fraction" "$other" \
    "$tempo" >> "$out/manifest.tsv"
done
rm -rf "$work"
