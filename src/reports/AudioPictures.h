#pragma once
// The three small pictures of the report grid's kind-of-audio column, drawn by the program itself:
// 0 commercial, 1 music and other audio, 2 voice.

#include <QPixmap>

// The picture index of a kind of audio (TipoAudio): 2 and 7 → 0; 1, 3, 5, 8 → 1; 4, 6, -1 → 2;
// -1 for an unknown kind.
int IndiceImagenTipoAudio(int TipoAudio);

// The picture for an index 0..2 (16 × 16); a null pixmap for any other index.
QPixmap ImagenTipoAudio(int Indice);
