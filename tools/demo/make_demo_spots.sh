#!/usr/bin/env bash
# Makes the demo's spots: each advertiser's key read by espeak-ng over a music bed of its own made by
# ffmpeg, exactly as long as the key's spots, as OUT/<key>.wav; and the earlier version of one campaign
# (another price) as OUT/CM-0215 anterior.wav. CM-0901 gets none: the demo shows a key without audio.
#   make_demo_spots.sh OUT
set -euo pipefail
out=${1:?output folder}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
spot() {  # spot FILE SECONDS ROOT_HZ VOICE TEXT
  espeak-ng -v "$4" -s 165 -w "$work/voz.wav" "$5"
  ffmpeg -hide_banner -loglevel error -y -i "$work/voz.wav" -f lavfi \
    -i "aevalsrc=0.10*sin($3*2*PI*t)*(0.6+0.4*sin(2*PI*t*1.5))+0.07*sin($3*1.5*2*PI*t)+0.05*sin($3*2.52*2*PI*t)*gt(mod(t\,1)\,0.5):s=16000:d=$2" \
    -filter_complex "[0:a]aresample=16000,adelay=400|400,volume=1.6[v];[v][1:a]amix=inputs=2:duration=longest:normalize=0,apad,atrim=0:$2" \
    -ac 1 -ar 16000 "$1"
}
spot "$out/CM-0101.wav" 30 196 es "Farmacias del Centro. Sus medicinas a domicilio, las veinticuatro horas. Llame ya al cinco cinco, doce, treinta y cuatro. Farmacias del Centro, su salud primero."
spot "$out/CM-0102.wav" 20 220 es+f2 "Farmacias del Centro. Este fin de semana, vitaminas al dos por uno. Farmacias del Centro."
spot "$out/CM-0215.wav" 30 247 es-419 "Mueblería La Económica. Salas, comedores y recámaras. Ahora la sala de tres piezas a solo cuatro mil novecientos pesos. Mueblería La Económica, en la avenida Juárez."
spot "$out/CM-0215 anterior.wav" 30 247 es-419 "Mueblería La Económica. Salas, comedores y recámaras. Este mes la sala de tres piezas a solo cinco mil quinientos pesos. Mueblería La Económica, en la avenida Juárez."
spot "$out/CM-0342.wav" 20 262 es+m3 "Refaccionaria El Pistón. Frenos, aceite y bujías para su auto. El Pistón, lo que su motor necesita."
spot "$out/CM-0408.wav" 60 175 es "Banco Regional. Traiga su nómina y reciba su tarjeta sin anualidad el primer año. Adelantos de nómina en minutos, desde su teléfono. Banco Regional, en cada municipio del estado, cerca de usted. Pregunte por nuestros créditos para vivienda y para su negocio. Banco Regional, crecemos juntos."
spot "$out/CM-0513.wav" 20 294 es-419+f4 "Taquería Los Compadres. Tacos al pastor, de suadero y campechanos. Los Compadres, abierto hasta la medianoche."
spot "$out/CM-0620.wav" 30 330 es+f2 "Óptica Visión Clara. Examen de la vista sin costo y lentes desde seiscientos pesos. Óptica Visión Clara, vea la vida con claridad."
spot "$out/CM-0777.wav" 60 147 es "El Gobierno Municipal le recuerda: pague su impuesto predial antes del último día del mes y obtenga un descuento del diez por ciento. Hágalo en línea o en las cajas del palacio municipal. Con su pago tenemos calles iluminadas, parques limpios y agua para todos. Gobierno Municipal, trabajando por ti."
spot "$out/CM-0856.wav" 30 349 es-419+m3 "Ferretería Martínez. Herramientas, pinturas y material eléctrico. Pida su presupuesto sin compromiso. Ferretería Martínez, todo para construir."
touch "$out/.hecho"
